/*
 * Fetches a receipt's rendering and builds the widget that shows it. A preview constructed with a
 * receipt builds at once; otherwise load() fetches first, and both ways end in build(), which
 * replaces m_content and emits shown(). A change of orientation or layout goes through
 * changeView(), which fetches again and swaps m_rendering and m_receipt together, so the two keep
 * matching what is on screen. The static open() fetches before a preview exists and passes the
 * result to show(), which picks a page or a sheet. The fetches suspend, so code after a wait
 * checks that its widget still exists.
 */
#include "ui/widgets/transactions/receipt_preview.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_backup.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/html_view_page.h"
#include "ui/screens/pdf_view_page.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/transactions/invoice_view_options.h"
#include "ui/widgets/transactions/sent_emails_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every other format, an empty one included, counts as an image. build() and show() both decide by
// this, so the content and the container around it agree.
bool isDocumentFormat(const QString &format)
{
    return format.compare(u"Html", Qt::CaseInsensitive) == 0 || format.compare(u"Pdf", Qt::CaseInsensitive) == 0;
}

} // namespace

ReceiptPreview::ReceiptPreview(JournalParts parts, Source source, std::optional<TransactionResponse> receipt,
                               std::optional<journal_prefs::Rendering> rendering, std::function<void()> refresh,
                               QWidget *parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_source(std::move(source))
    , m_receipt(std::move(receipt))
    , m_rendering(rendering ? *rendering : journal_prefs::rendering(parts.state))
    , m_refresh(std::move(refresh))
    , m_utils(parts)
{
    setObjectName(QStringLiteral("receiptPreview"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // With a receipt at hand build() runs inside the constructor, so shown() is emitted before a
    // caller can connect to it.
    if (m_receipt) {
        build();
        return;
    }
    auto *spinner = new CircularProgress(44, this);
    m_column->addWidget(spinner, 0, Qt::AlignCenter);
    // The spinner is held as the current content so that build(), or the error branch of load(),
    // removes it like any other content.
    m_content = spinner;
    async::startDetached(load(), QStringLiteral("receipt preview"));
}

// The parameters are taken by value because the coroutine goes on after its caller's arguments may
// be gone; changeView() and open() rely on the same.
QCoro::Task<std::optional<TransactionResponse>> ReceiptPreview::fetch(Source source, journal_prefs::Rendering rendering)
{
    // Orientation and layout belong to the page layout only.
    const bool invoiceLayout = rendering.receiptLayout == u"Invoice";
    const std::optional<QString> orientation = invoiceLayout ? rendering.orientation : std::nullopt;
    // A page layout without a chosen number asks for layout 1; with any other receipt layout
    // neither value is sent, even if the settings hold one.
    const std::optional<qint64> layout = invoiceLayout ? std::optional<qint64>(rendering.layout.value_or(1)) : std::nullopt;
    // Only the remote branch can come back empty. A receipt of this register is either returned or
    // ends in an exception, so "not found" without an error arises for remote sources alone.
    if (source.remote) {
        std::optional<TransactionResponse> found = co_await PosMwUtils::findRemoteInvoice(
            source.number, rendering.format, layout, orientation, rendering.receiptLayout);
        co_return found;
    }
    PosMwUtils::TransactionQuery query;
    query.receiptLayout = rendering.receiptLayout;
    query.imageFormat = rendering.format;
    query.orientation = orientation;
    query.layout = layout;
    TransactionResponse receipt = co_await PosMwUtils::getTransaction(source.number, query);
    co_return receipt;
}

QCoro::Task<> ReceiptPreview::load()
{
    // The preview can be closed while the fetch runs, which destroys this object; no member may be
    // touched after the wait until self has been checked.
    QPointer<ReceiptPreview> self(this);
    std::optional<TransactionResponse> receipt;
    QString failure;
    try {
        receipt = co_await fetch(m_source, m_rendering);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Without a receipt the message takes the spinner's place in the column: the error's text if
    // the fetch threw, otherwise the plain "not found" text.
    if (!receipt) {
        delete m_content;
        auto *message = new QLabel(failure.isEmpty()
                                       ? l10n::tr(QStringLiteral("invoiceNotFound"))
                                       : failure, this);
        message->setObjectName(QStringLiteral("receiptPreviewError"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        m_column->addWidget(message);
        m_content = message;
        co_return;
    }
    m_receipt = std::move(receipt);
    build();
}

QList<QPair<QString, QString>> ReceiptPreview::menu() const
{
    // Empty until a receipt has arrived, since the entries depend on it.
    return m_receipt ? m_utils.previewOptions(*m_receipt, m_source.remote) : QList<QPair<QString, QString>>();
}

void ReceiptPreview::select(const QString &key)
{
    if (!m_receipt)
        return;
    // The action gets copies of the receipt, the helper and the callback, so a view change that
    // replaces m_receipt meanwhile does not alter what it works on.
    async::startDetached(PreviewUtils::run(m_utils, this, key, *m_receipt, m_refresh),
                         QStringLiteral("receipt action ") + key);
}

void ReceiptPreview::build()
{
    // On the first build from the constructor m_content is still null, which delete accepts. Later
    // it is the spinner or the previous rendering, and the QPointer clears itself once that is
    // deleted.
    delete m_content;
    const TransactionResponse &receipt = *m_receipt;
    // The number that was asked for stands in when the response carries none.
    const QString number = receipt.invoiceResponse.invoiceNumber.value_or(m_source.number);
    const bool invoiceLayout = m_rendering.receiptLayout == u"Invoice";
    InvoiceViewOptions *viewOptions = nullptr;
    if (invoiceLayout) {
        QPointer<ReceiptPreview> self(this);
        viewOptions = new InvoiceViewOptions(
            m_parts.state, m_rendering.orientation == u"landscape", m_rendering.layout.value_or(1),
            [self](const QString &change) {
                if (self)
                    async::startDetached(self->changeView(change), QStringLiteral("receipt view option"));
            });
    }
    // The format the response reports wins over the requested one: if "Pdf" comes back while the
    // settings name an image format, the PDF page is built.
    const QString format = receipt.receiptImageFormat.isEmpty() ? m_rendering.format : receipt.receiptImageFormat;
    if (isDocumentFormat(format)) {
        DocumentViewOptions options;
        options.title = l10n::tr(QStringLiteral("invoice")) + QStringLiteral(": ") + number;
        options.options = menu();
        QPointer<ReceiptPreview> self(this);
        // The widget passed by the page is ignored; select() uses the preview itself as the
        // context for the action.
        options.onOptionSelected = [self](const QString &key, QWidget *) {
            if (self)
                self->select(key);
        };
        options.sentEmailsSection = new SentEmailsSection(receipt.invoiceResponse.invoiceNumber.value_or(QString()));
        options.action = viewOptions;
        QWidget *page = nullptr;
        // HTML content is handed on as received, while the PDF page gets the bytes decoded from
        // Base64.
        if (format.compare(u"Html", Qt::CaseInsensitive) == 0)
            page = new HtmlViewPage(receipt.receiptImageBase64, std::move(options), this);
        else
            page = new PdfViewPage(QByteArray::fromBase64(receipt.receiptImageBase64.toLatin1()), std::move(options), this);
        page->setObjectName(QStringLiteral("receiptDocument"));
        m_column->addWidget(page);
        m_content = page;
        Q_EMIT shown();
        return;
    }

    // An image on the sheet: the menu at the top end, then the sent e-mails and the image.
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 20, 0);
    top->addStretch();
    if (viewOptions)
        top->addWidget(viewOptions);
    auto *menuButton = new QToolButton(content);
    menuButton->setObjectName(QStringLiteral("previewMenu"));
    menuButton->setIcon(theme::icon(QStringLiteral("menu"), theme::onSurface()));
    menuButton->setMinimumSize(48, 48);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("menu"));
    // The qualified call is needed because the local QMenu named menu hides the method.
    for (const auto &[key, label] : this->menu()) {
        QAction *entry = menu->addAction(label);
        entry->setObjectName(key);
        // A named copy for the lambda to capture: key refers into the temporary list, which is
        // gone when the loop ends, while the entry can be triggered much later.
        const QString chosen = key;
        connect(entry, &QAction::triggered, this, [this, chosen] { select(chosen); });
    }
    menuButton->setMenu(menu);
    top->addWidget(menuButton);
    column->addLayout(top);

    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(25, 0, 25, 45);
    innerColumn->addWidget(new SentEmailsSection(receipt.invoiceResponse.invoiceNumber.value_or(QString()), inner));
    auto *image = new QLabel(inner);
    image->setObjectName(QStringLiteral("receiptImage"));
    image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QImage decoded;
    // No format is passed, so Qt detects it from the data. Data it cannot decode leaves a null
    // image and the label stays blank.
    decoded.loadFromData(QByteArray::fromBase64(receipt.receiptImageBase64.toLatin1()));
    image->setPixmap(QPixmap::fromImage(decoded));
    innerColumn->addWidget(image, 1);
    // The scroll area takes ownership here; inner was created without a parent.
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    m_column->addWidget(content);
    m_content = content;
    Q_EMIT shown();
}

QCoro::Task<> ReceiptPreview::changeView(QString change)
{
    QPointer<ReceiptPreview> self(this);
    // The change is made on a copy, so a failed or empty fetch leaves m_rendering describing the
    // receipt still shown.
    journal_prefs::Rendering next = m_rendering;
    // The text after the prefix is the value: "orientation:landscape" cut at 12 gives "landscape",
    // and "layout:2" cut at 7 gives 2. Any other text fetches the current rendering again.
    if (change.startsWith(u"orientation:"))
        next.orientation = change.mid(12);
    else if (change.startsWith(u"layout:"))
        next.layout = change.mid(7).toLongLong();
    std::optional<TransactionResponse> receipt;
    QString failure;
    try {
        LoadingOverlay overlay = LoadingOverlay::of(this);
        receipt = co_await overlay.during(fetch(m_source, next));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        co_await journalAlert(this, failure);
        // Checked a second time, because the preview can also be closed while the alert is open.
        if (self)
            Q_EMIT self->changeFailed();
        co_return;
    }
    if (!receipt)
        co_return; // nothing found this time: the page stays
    // Both are replaced before build(), which reads them together; it then deletes the old content
    // along with the view controls that asked for the change.
    m_rendering = next;
    m_receipt = std::move(receipt);
    build();
}

void ReceiptPreview::show(QWidget *context, JournalParts parts, Source source, TransactionResponse receipt,
                          journal_prefs::Rendering rendering, std::function<void()> refresh)
{
    // Must follow the same choice as build(), or a document page would land on a sheet, or an
    // image on a route.
    const QString format = receipt.receiptImageFormat.isEmpty() ? rendering.format : receipt.receiptImageFormat;
    const bool document = isDocumentFormat(format);
    // A copy refreshes the journal it came from also where the preview shares the window
    // with it (the pane, where no sheet closes).
    auto *page = new ReceiptPreview(std::move(parts), std::move(source), std::move(receipt), rendering, refresh);
    if (document) {
        AdaptiveLayoutRoute::push(context, page, true);
        return;
    }
    MyModalOptions options;
    options.backgroundColor = QColor(Qt::white);
    // The image content brings its own scroll area, so the sheet does not add one.
    options.isScrollable = false;
    // Closing the sheet runs refresh. The document route above gets no such callback; there
    // refresh runs only through the preview's actions.
    options.onClose = std::move(refresh);
    async::startDetached(myModal(context, page, std::move(options)), QStringLiteral("receipt preview sheet"));
}

QCoro::Task<ReceiptPreview::Opened> ReceiptPreview::open(QWidget *context, JournalParts parts, Source source,
                                                         std::function<void()> refresh)
{
    QPointer<QWidget> guard(context);
    // Read once and used for both the fetch and the preview, so settings changed during the wait
    // cannot make the two disagree.
    const journal_prefs::Rendering rendering = journal_prefs::rendering(parts.state);
    std::optional<TransactionResponse> receipt;
    QString failure;
    try {
        LoadingOverlay overlay = LoadingOverlay::of(context);
        receipt = co_await overlay.during(fetch(source, rendering));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A context that has gone also counts as Failed, with no alert, as there is no widget left to
    // show one on.
    if (!guard)
        co_return Opened::Failed;
    if (!failure.isEmpty()) {
        co_await journalAlert(guard, failure);
        co_return Opened::Failed;
    }
    if (!receipt)
        co_return Opened::NotFound;
    show(guard, std::move(parts), std::move(source), std::move(*receipt), rendering, std::move(refresh));
    co_return Opened::Shown;
}
