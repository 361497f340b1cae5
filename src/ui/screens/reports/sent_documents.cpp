/*
 * Fetches a sent receipt or e-invoice from the middleware and shows it over the calling page. Both
 * entry points run their request through fetchForPage, which blocks the page, tells failures and
 * returns nothing when there is no page or result to go on with. A receipt then opens as HTML, PDF
 * or image depending on its format, an e-invoice as PDF. The page is held by a QPointer and
 * checked again after the wait, as it may be gone by then.
 */
#include "ui/screens/reports/sent_documents.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_e_documents.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/html_view_page.h"
#include "ui/screens/pdf_view_page.h"
#include "ui/screens/reports/report_utils.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>

namespace sent_documents {

namespace {

// A rendering that is neither HTML nor PDF: the image on a sheet.
QWidget *imagePage(const QByteArray &bytes)
{
    // Bytes that are no readable image leave the pixmap null, so the sheet shows an empty label.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sentReceiptImage"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *label = new QLabel;
    QPixmap pixmap;
    pixmap.loadFromData(bytes);
    label->setPixmap(pixmap);
    scroll->setWidget(label);
    return scroll;
}

// The request under the blocking overlay; none when the page went, or when it failed (said
// while the page is there).
template<typename T>
QCoro::Task<std::optional<T>> fetchForPage(QPointer<QWidget> page, QCoro::Task<T> request)
{
    std::exception_ptr failure;
    std::optional<T> value;
    try {
        // Scoped to the try block, so the overlay object is destroyed before an alert opens.
        LoadingOverlay overlay = LoadingOverlay::of(page);
        value = co_await overlay.during(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the failure: when the page is gone, an error is dropped silently.
    if (!page)
        co_return std::nullopt;
    if (failure) {
        co_await report_output::alert(QStringLiteral("error"), report_output::failureText(failure));
        co_return std::nullopt;
    }
    co_return value;
}

} // namespace

QCoro::Task<> openReceipt(QWidget *context, DataService *state, QString documentNumber)
{
    if (documentNumber.isEmpty())
        co_return;
    QPointer<QWidget> page(context);
    Preferences *prefs = state ? state->prefs() : nullptr;
    PosMwUtils::TransactionQuery query;
    // Set with or without preferences, because the format fallback below dereferences it.
    query.imageFormat = prefs ? pref::kImageFormatPreview.value(*prefs) : pref::kImageFormatPreview.absent();
    const std::optional<QString> layout = prefs ? pref::kReceiptLayoutPreview.get(*prefs) : std::nullopt;
    query.receiptLayout = layout;
    // Orientation and layout only matter to the invoice layout.
    if (layout == u"Invoice" && prefs) {
        query.orientation = pref::kOrientationPreview.get(*prefs);
        query.layout = pref::kInvoiceLayoutPreview.value(*prefs);
    }
    QCoro::Task<TransactionResponse> request = PosMwUtils::getTransaction(documentNumber, query);
    const std::optional<TransactionResponse> entry = co_await fetchForPage(page, std::move(request));
    if (!entry || !page)
        co_return;
    // A reply that names no format is taken to be in the requested one: after asking for Pdf, an
    // empty format leads to the PDF viewer.
    const QString format = entry->receiptImageFormat.isEmpty() ? *query.imageFormat : entry->receiptImageFormat;
    DocumentViewOptions options;
    options.title = documentNumber;
    if (format.compare(QLatin1String("Html"), Qt::CaseInsensitive) == 0) {
        // The HTML page gets the Base64 text as it came; the bytes decoded below serve the PDF and
        // image displays.
        AdaptiveLayoutRoute::push(page, new HtmlViewPage(entry->receiptImageBase64, options), true);
        co_return;
    }
    const QByteArray bytes = QByteArray::fromBase64(entry->receiptImageBase64.toLatin1());
    if (format.compare(QLatin1String("Pdf"), Qt::CaseInsensitive) == 0) {
        AdaptiveLayoutRoute::push(page, new PdfViewPage(bytes, options), true);
        co_return;
    }
    MyModalOptions modal;
    modal.backgroundColor = Qt::white;
    modal.isScrollable = false;
    co_await myModal(page, imagePage(bytes), modal);
}

QCoro::Task<> openEInvoicePdf(QWidget *context, qint64 documentId, QString documentNumber)
{
    QPointer<QWidget> page(context);
    QCoro::Task<std::optional<QByteArray>> request
        = PosMwUtils::getETransactionPdf(documentId, QStringLiteral("sales"));
    // Two layers: the outer optional is empty when the request failed or the page went, the inner
    // one when the reply held no document. The latter and an empty document end here without a
    // message.
    const std::optional<std::optional<QByteArray>> answer = co_await fetchForPage(page, std::move(request));
    if (!answer || !*answer || (*answer)->isEmpty() || !page)
        co_return;
    // Refers into answer, which stays alive in the coroutine until the viewer is built.
    const QByteArray &pdf = **answer;
    DocumentViewOptions options;
    options.title = l10n::tr(QStringLiteral("emailLogTypeEInvoice")) + u' ' + documentNumber;
    auto *viewer = new PdfViewPage(pdf, options);
    viewer->setObjectName(QStringLiteral("einvoice-") + QString::number(documentId));
    AdaptiveLayoutRoute::push(page, viewer, true);
}

} // namespace sent_documents
