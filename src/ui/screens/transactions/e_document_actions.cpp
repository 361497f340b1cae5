/*
 * Runs the row actions of the e-document list as detached coroutines started from the two public
 * entry points. Each flow carries the kind and id by value, because a coroutine's reference
 * parameters could dangle once it suspends, and holds the list through a QPointer that is tested
 * again after waiting. Records come in through details, which puts the fetched record into the
 * list model, and open then reads that model to build the viewer and its menu. A menu choice goes
 * through onSelected to mail, print, save, comment form or import. Status changes and imports end
 * by fetching the document again, so the row shows the new state.
 */
#include "ui/screens/transactions/e_document_actions.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_e_documents.h"
#include "core/platform/async_utils.h"
#include "core/platform/share_utils.h"
#include "core/rules/e_document_rules.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/email_dialog.h"
#include "ui/dialogs/file_format_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/pdf_view_page.h"
#include "ui/screens/transactions/e_document_comment.h"
#include "ui/screens/transactions/e_document_import.h"
#include "ui/screens/transactions/e_document_list.h"
#include "ui/utils/pdf_print.h"
#include "ui/utils/toasts.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace e_document_actions {

namespace {

using Guard = QPointer<EDocumentList>;

QString txt(const QString &key, std::initializer_list<QPair<QString, QString>> params = {})
{
    return l10n::tr(key, params);
}

// Splits the flows in two: every kind other than "despatch" is handled as an invoice. Despatch ids
// travel as text, while invoice ids go through toLongLong, so "417" becomes 417 and text that is
// not a number becomes 0.
bool isDespatch(const QString &kind)
{
    return kind == u"despatch";
}

// The null result of get_if selects the despatch branch. There std::get expects an EDespatchAdvice
// and would throw for any other content.
QString numberOf(const EDocument &document)
{
    if (const auto *invoice = std::get_if<EInvoice>(&document))
        return invoice->invoiceNumber;
    return std::get<EDespatchAdvice>(document).documentNumber;
}

QString titleOf(const EDocument &document)
{
    if (const auto *invoice = std::get_if<EInvoice>(&document))
        return txt(invoice->titleKey());
    return txt(QStringLiteral("eDespatch"));
}

// The title is a translation key and is looked up here, but the message is shown as passed, so
// callers translate it first.
QCoro::Task<> alert(QWidget *context, QString message, QString title = QStringLiteral("error"))
{
    AlertOptions options;
    options.context = context;
    options.title = txt(title);
    co_await showAlertDialog(std::move(message), std::move(options));
}

// For callers that are plain functions and cannot await: the alert runs on its own and the caller
// returns at once.
void alertLater(QWidget *context, const QString &message, const QString &title = QStringLiteral("error"))
{
    async::startDetached(alert(context, message, title), QStringLiteral("e-document alert"));
}

QString failureOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Wraps either record in the common EDocument, so callers need not know which request was made.
// Failures leave as exceptions, which details catches.
QCoro::Task<EDocument> fetch(QString kind, QString id, bool refresh)
{
    if (isDespatch(kind)) {
        EDespatchAdvice advice = co_await PosMwUtils::getEDespatchAdvice(id, refresh);
        co_return EDocument(std::move(advice));
    }
    EInvoice invoice = co_await PosMwUtils::getETransaction(id.toLongLong(), kind, refresh);
    co_return EDocument(std::move(invoice));
}

// The document fetched; the list takes the new record. False after the failure was shown.
QCoro::Task<bool> details(Guard list, QString kind, QString id, bool refresh)
{
    // The failure is kept in a variable because C++ does not allow co_await inside a catch
    // handler. The alert can therefore only be awaited after the try block.
    QString failure;
    std::optional<EDocument> answer;
    try {
        answer = co_await fetch(kind, id, refresh);
    } catch (const std::exception &error) {
        failure = failureOf(error);
    }
    // The list may have been destroyed during the request. The caller then gets false, without an
    // alert, as there is nothing left to show it on.
    if (!list)
        co_return false;
    if (!answer) {
        co_await alert(list, failure);
        co_return false;
    }
    // The model must be updated before true is returned: open reads the record back from the
    // model, not from this function.
    list->model()->replace(*answer);
    co_return true;
}

// The optional passes through unchanged. open treats a missing value and an empty array alike, as
// "no PDF".
QCoro::Task<std::optional<QByteArray>> pdfOf(QString kind, QString id)
{
    if (isDespatch(kind))
        co_return co_await PosMwUtils::getEDespatchAdvicePdf(id);
    co_return co_await PosMwUtils::getETransactionPdf(id.toLongLong(), kind);
}

QCoro::Task<QByteArray> xmlOf(QString kind, QString id)
{
    if (isDespatch(kind))
        co_return co_await PosMwUtils::getEDespatchAdviceXml(id);
    co_return co_await PosMwUtils::getETransactionXml(id.toLongLong(), kind);
}

// The order of the tests matters: a despatch never reaches the storno branch. The second text, the
// storno number, is sent only for an invoice storno; the other actions drop it. A storno uses the
// sales invoice request, other invoice answers use the purchase invoice request.
QCoro::Task<> sendStatus(QString kind, QString id, QString action, QString comment, QString second)
{
    if (isDespatch(kind))
        co_await PosMwUtils::changeEDespatchAdviceStatus(id, action, comment);
    else if (action == u"storno")
        co_await PosMwUtils::changeSalesInvoiceStatus(id.toLongLong(), action, comment, second);
    else
        co_await PosMwUtils::changePurchaseInvoiceStatus(id.toLongLong(), action, comment);
}

// With dryRun true the answer is the preview shown in the import form; with false it is the result
// of the import itself.
QCoro::Task<PosMwUtils::ImportAnswer> importOf(QString kind, QString id, bool dryRun)
{
    if (isDespatch(kind))
        co_return co_await PosMwUtils::getImportFromEDespatchAdvice(id, dryRun);
    co_return co_await PosMwUtils::getImportFromEInvoice(id.toLongLong(), dryRun);
}

// ---- the menu ----

QCoro::Task<> mail(Guard list, QString kind, QString id, QString address, QString formats)
{
    // This runs from a dialog callback, so the list may already be gone before the first request.
    if (!list)
        co_return;
    QString failure;
    try {
        // The overlay lives only inside the try block, so it goes out of scope before a failure
        // alert is shown.
        LoadingOverlay overlay = LoadingOverlay::of(list);
        if (isDespatch(kind))
            co_await overlay.during(PosMwUtils::emailEDespatchAdvice(id, address, formats));
        else
            co_await overlay.during(PosMwUtils::emailEInvoice(id.toLongLong(), kind, address, formats));
    } catch (const std::exception &error) {
        failure = failureOf(error);
    }
    if (!failure.isEmpty())
        co_await alert(list, txt(failure));
}

void sendMail(EDocumentList *list, const QString &kind, const QString &id)
{
    EmailDialog::Options options;
    options.rememberAddress = true;
    options.attachments = {QStringLiteral("pdf"), QStringLiteral("xml")};
    const JournalParts parts = list->parts();
    // The screens callback may be unset, and calling an empty std::function would throw. An empty
    // catalogue pointer is passed instead.
    options.screens = parts.screens ? parts.screens() : ScreenCatalogPtr();
    Guard guard(list);
    // Captures the guard instead of the raw pointer, since the dialog may confirm after the list
    // is gone. Without a chosen attachment format, "pdf" is sent.
    options.onConfirm = [guard, kind, id](QString address, std::optional<QString> choice) {
        async::startDetached(mail(guard, kind, id, address, choice.value_or(QStringLiteral("pdf"))),
                             QStringLiteral("e-document e-mail"));
    };
    EmailDialog::open(list, std::move(options));
}

// Works on the viewer page, not on the list, so saving depends only on that page staying open. The
// steps are format question, XML request if needed, file dialog, then the notice.
QCoro::Task<> save(QPointer<QWidget> page, QString kind, QString id, QString title, QString number, QByteArray pdf)
{
    const std::optional<QString> format = co_await showFileFormatDialog(page);
    if (!format || !page)
        co_return;
    // The PDF bytes already shown are reused, so only "xml" costs another request. After a failed
    // XML request the function returns early; otherwise the PDF bytes would be written under an
    // XML name.
    QByteArray bytes = pdf;
    if (*format == u"xml") {
        QString failure;
        try {
            LoadingOverlay overlay = LoadingOverlay::of(page);
            bytes = co_await overlay.during(xmlOf(kind, id));
        } catch (const std::exception &error) {
            failure = failureOf(error);
        }
        if (!page)
            co_return;
        if (!failure.isEmpty()) {
            co_await alert(page, failure);
            co_return;
        }
    }
    const QString name = e_documents::savedFileName(title, number, *format);
    QString failure;
    bool written = false;
    try {
        written = co_await saveDialog(bytes, name);
    } catch (const std::exception &error) {
        failure = failureOf(error);
    }
    if (!page)
        co_return;
    // There are three outcomes: a written file gives a toast, an exception gives an alert with its
    // text as details, and false without an exception ends silently.
    if (written) {
        showToast(txt(QStringLiteral("saveSuccess")), {page, std::nullopt, ToastType::Success});
    } else if (!failure.isEmpty()) {
        AlertOptions options;
        options.context = page;
        options.details = failure;
        co_await showAlertDialog(txt(QStringLiteral("saveFailed")), std::move(options));
    }
}

// Sent once the cashier confirmed; the dialog and the comment form close on success, the
// dialog alone on a failure (the form stays for another try).
QCoro::Task<> sendChange(Guard list, QString kind, QString id, QString action, QString comment, QString second,
                         QPointer<QWidget> form, std::shared_ptr<QPointer<YesNoDialog>> dialog)
{
    QString failure;
    try {
        // The question dialog is still open over the list while the request runs, so the overlay
        // goes on the dialog when it exists. The casts give both branches of the conditional the
        // same pointer type.
        QWidget *context = *dialog ? static_cast<QWidget *>(*dialog) : static_cast<QWidget *>(list);
        LoadingOverlay overlay = LoadingOverlay::of(context);
        co_await overlay.during(sendStatus(kind, id, action, comment, second));
    } catch (const std::exception &error) {
        failure = failureOf(error);
    }
    if (!failure.isEmpty()) {
        // The context is chosen again because the dialog or the list may have disappeared while
        // the request was running.
        QWidget *context = *dialog ? static_cast<QWidget *>(*dialog) : static_cast<QWidget *>(list);
        if (context)
            co_await alert(context, txt(failure));
        // The dialog is tested once more after the alert, which may have been open for a long
        // time. Only then is it closed as rejected.
        if (*dialog)
            (*dialog)->done(QDialog::Rejected);
        co_return;
    }
    // Fetches with refresh so the row takes the new status. The result is ignored on purpose:
    // details reports its own failure, and closing goes on either way.
    if (list)
        co_await details(list, kind, id, true);
    // Whatever the fetch said, the change was made: nothing stays open with used buttons.
    if (*dialog)
        (*dialog)->done(QDialog::Accepted);
    if (form)
        closeJournalPage(form);
}

// Asks before anything is sent. Confirming starts sendChange and leaves the dialog open until that
// finishes; cancelling closes the comment form too, so its text is not kept.
QCoro::Task<> confirmChange(Guard list, QString kind, QString id, QString number, QString action, QString comment,
                            QString second, QPointer<QWidget> form)
{
    if (!list)
        co_return;
    // A shared cell, because onConfirm has to be built before the dialog it refers to exists. The
    // cell is filled after construction, and the QPointer inside it turns null if the dialog is
    // destroyed.
    auto dialog = std::make_shared<QPointer<YesNoDialog>>();
    YesNoDialog::Options options;
    // The question's key is prefix plus action: "storno" on an invoice gives "eInvoice_storno",
    // with the document number filled in for "p".
    const QString prefix = isDespatch(kind) ? QStringLiteral("eDespatch_") : QStringLiteral("eInvoice_");
    options.text = txt(prefix + action, {{QStringLiteral("p"), number}});
    options.keepOpenOnConfirm = true;
    options.onConfirm = [list, kind, id, action, comment, second, form, dialog] {
        async::startDetached(sendChange(list, kind, id, action, comment, second, form, dialog),
                             QStringLiteral("e-document status change"));
    };
    options.onCancel = [form] {
        if (form)
            closeJournalPage(form);
    };
    *dialog = new YesNoDialog(std::move(options));
    co_await kit::openDialog(list, *dialog);
}

// Chooses the labels and the rule for the comment, then hands the submitted texts to
// confirmChange. The form stays open behind the question, so a failed request leaves the typed
// text in place.
void openCommentForm(EDocumentList *list, const QString &kind, const QString &id, const QString &number,
                     const QString &action)
{
    QString label;
    std::optional<QString> second;
    // formAction only steers the form's checks, while the callback keeps the real action. A
    // despatch "confirm-delivery" opens the form as "accept", so the comment is optional, yet the
    // question and the request still use "confirm-delivery".
    QString formAction = action;
    if (isDespatch(kind)) {
        label = action == u"reject" ? QStringLiteral("eDespatch_rejected_comment") : QStringLiteral("eDespatch_comment");
        formAction = action == u"reject" ? QStringLiteral("reject") : QStringLiteral("accept");
    } else if (action == u"storno") {
        label = QStringLiteral("eInvoice_storno_comment");
        second = txt(QStringLiteral("eInvoice_storno_number"));
    } else {
        label = action == u"accept" ? QStringLiteral("eInvoice_accepted_comment") : QStringLiteral("eInvoice_rejected_comment");
    }
    // The callback is needed to construct the page and also needs the page, so it reads this cell,
    // filled right after construction. As the cell holds a QPointer, the page does not keep itself
    // alive through its own callback.
    auto form = std::make_shared<QPointer<QWidget>>();
    Guard guard(list);
    EInvoiceComment::OnSubmit onSubmit = [guard, kind, id, number, action, form](QString comment, QString secondValue) {
        async::startDetached(confirmChange(guard, kind, id, number, action, comment, secondValue, *form),
                             QStringLiteral("e-document status question"));
    };
    auto *page = new EInvoiceComment(txt(label), second, std::move(onSubmit), formAction);
    *form = page;
    async::startDetached(myModal(list, page), QStringLiteral("e-document comment form"));
}

// A named coroutine so that kind and id are copied into its own frame. In a coroutine lambda the
// captures would stay in the lambda object and could be gone when it resumes.
QCoro::Task<PosMwUtils::ImportAnswer> importFetch(QString kind, QString id, bool dryRun)
{
    co_return co_await importOf(std::move(kind), std::move(id), dryRun);
}

// Gives the import form a fetch function for both dry run and import, a callback for success and
// the text keys. The form itself knows nothing of the document's kind or id.
void openImport(EDocumentList *list, const QString &kind, const QString &id)
{
    Guard guard(list);
    EInvoiceImport::Fetch fetcher = [kind, id](bool dryRun) { return importFetch(kind, id, dryRun); };
    // Schedules a fresh fetch of the document, so that its imported mark, and with it the menu of
    // the next opening, are up to date.
    std::function<void()> onImported = [guard, kind, id] {
        if (!guard)
            return;
        // The middleware needs a moment before the document reads as imported.
        QTimer::singleShot(500, guard, [guard, kind, id] {
            // The list is also the timer's context object, so Qt drops the call if the list is
            // destroyed within the 500 ms.
            if (guard)
                async::startDetached(details(guard, kind, id, true), QStringLiteral("e-document after import"));
        });
    };
    const EInvoiceImport::Keys keys = isDespatch(kind)
        ? EInvoiceImport::Keys{QStringLiteral("importEDespatchData"), QStringLiteral("importDespatchSuccess"),
                               QStringLiteral("importDespatchFailed")}
        : EInvoiceImport::Keys{QStringLiteral("importEInvoiceData"), QStringLiteral("importSuccess"),
                               QStringLiteral("importFailed")};
    async::startDetached(myModal(list, new EInvoiceImport(std::move(fetcher), std::move(onImported), keys)),
                         QStringLiteral("e-document import"));
}

// Mail, status changes and import are tied to the list, while print and save use the viewer page
// and the bytes it already shows. The document is the copy taken when the viewer opened, so a
// later reload of the list does not change what is acted on.
void onSelected(Guard list, const QString &kind, const EDocument &document, const QString &key,
                const QByteArray &pdf, QWidget *page)
{
    if (!list)
        return;
    const QString id = EDocumentListModel::idOf(document);
    const QString number = numberOf(document);
    if (key == u"email") {
        sendMail(list, kind, id);
    } else if (key == u"printSystem") {
        async::startDetached(pdf_print::printPdfOrWarn(page, pdf), QStringLiteral("e-document print"));
    } else if (key == u"saveToFile") {
        async::startDetached(save(page, kind, id, titleOf(document), number, pdf), QStringLiteral("e-document save"));
    } else if (key == u"accept" || key == u"reject" || key == u"storno" || key == u"confirm-delivery") {
        openCommentForm(list, kind, id, number, key);
    } else if (key == u"import") {
        openImport(list, kind, id);
    } else {
        alertLater(list, QString());
    }
}

// The position is the attachment's index in the invoice, which is also what the request takes.
// Failed and empty answers both leave the array empty and end in the same toast.
QCoro::Task<> openAttachment(Guard list, QString kind, QString id, int position, QString label)
{
    QByteArray bytes;
    QString failure;
    try {
        bytes = co_await PosMwUtils::getETransactionAttachmentPdf(id.toLongLong(), kind, position);
    } catch (const std::exception &error) {
        failure = failureOf(error);
    }
    if (!list)
        co_return;
    if (bytes.isEmpty()) {
        showToast(txt(QStringLiteral("eInvoice_noAttachment")), {list, std::nullopt, ToastType::Error});
        co_return;
    }
    DocumentViewOptions options;
    options.title = label;
    options.options = {{QStringLiteral("printSystem"), txt(QStringLiteral("printSystem"))}};
    // The menu has a single entry, so the key is not examined. The bytes are captured by value
    // because the local array is gone by the time the option is tapped.
    options.onOptionSelected = [bytes](const QString &, QWidget *page) {
        async::startDetached(pdf_print::printPdfOrWarn(page, bytes), QStringLiteral("e-document attachment print"));
    };
    auto *page = new PdfViewPage(bytes, std::move(options));
    page->setObjectName(QStringLiteral("eDocumentAttachment"));
    AdaptiveLayoutRoute::push(list, page, true, true);
}

// Loads the record first and the PDF second, since the menu and title depend on the record that
// details stored in the model.
QCoro::Task<> open(Guard list, QString kind, QString id)
{
    const bool fetched = co_await details(list, kind, id, false);
    if (!fetched || !list)
        co_return;
    // Declared outside the block so that the overlay ends with the block while the PDF remains
    // available below.
    std::optional<QByteArray> pdf;
    {
        LoadingOverlay overlay = LoadingOverlay::of(list);
        pdf = co_await overlay.during(pdfOf(kind, id));
    }
    if (!list)
        co_return;
    if (!pdf || pdf->isEmpty()) {
        co_await alert(list, txt(isDespatch(kind) ? QStringLiteral("eDespatch_noPdf") : QStringLiteral("eInvoice_noPdf")));
        co_return;
    }
    // The row is looked up by id again because the list may have been reloaded during the two
    // requests, which makes an earlier row number unreliable.
    const int row = list->model()->rowOf(id);
    if (row < 0)
        co_return; // reloaded meanwhile
    // A copy, not a reference: the viewer's callbacks use it long after the model may have
    // changed.
    const EDocument document = list->model()->documents().at(row);
    QStringList menu;
    DocumentViewOptions options;
    options.title = titleOf(document) + u' ' + numberOf(document);
    if (const auto *invoice = std::get_if<EInvoice>(&document)) {
        menu = e_documents::eInvoiceMenu(kind, invoice->status, invoice->imported.value_or(false), true);
        // Every attachment is added, even one without an id, so that an index here stays equal to
        // the position requested. Of three attachments, the last is always position 2.
        QList<std::optional<QString>> attachments;
        for (const Attachments &attachment : invoice->attachments)
            attachments.append(attachment.id);
        options.attachments = attachments;
        options.onAttachmentSelected = [list, kind, id, attachments](int position) {
            // Guards the at() call below, which requires a valid index. An attachment without an
            // id is titled with the general word for a document.
            if (position < 0 || position >= attachments.size())
                return;
            const QString label = attachments.at(position).value_or(txt(QStringLiteral("document")));
            async::startDetached(openAttachment(list, kind, id, position, label), QStringLiteral("e-document attachment"));
        };
    } else {
        const auto &advice = std::get<EDespatchAdvice>(document);
        menu = e_documents::despatchMenu(advice.status, advice.receiptAdviceStatus, advice.imported.value_or(false), true);
    }
    // The rules return bare keys in display order. Each is paired with its translated label, and
    // the key is what comes back to onSelected.
    for (const QString &key : menu)
        options.options.append({key, txt(e_documents::menuLabelKey(kind, key))});
    const QByteArray bytes = *pdf;
    options.onOptionSelected = [list, kind, document, bytes](const QString &key, QWidget *page) {
        onSelected(list, kind, document, key, bytes, page);
    };
    auto *page = new PdfViewPage(bytes, std::move(options));
    page->setObjectName(QStringLiteral("eDocumentViewer"));
    AdaptiveLayoutRoute::push(list, page, true);
}

// Only success is announced here, because details has already shown the alert for a failure.
QCoro::Task<> refreshWithNotice(Guard list, QString kind, QString id)
{
    const bool refreshed = co_await details(list, kind, id, true);
    if (refreshed && list)
        co_await alert(list, txt(QStringLiteral("eInvoice_statusRefreshed")), QStringLiteral("success"));
}

} // namespace

void openRow(EDocumentList *list, int row)
{
    // Valid rows run from 0 to rowCount() - 1, so with 5 rows, row 5 is ignored like -1 is.
    if (!list || row < 0 || row >= list->model()->rowCount())
        return;
    const QString id = EDocumentListModel::idOf(list->model()->documents().at(row));
    if (id.isEmpty()) {
        alertLater(list, txt(QStringLiteral("eDocumentNoId")));
        return;
    }
    // The id and kind are read now and passed by value, so the flow keeps its document even if the
    // rows move while it waits.
    async::startDetached(open(Guard(list), list->kind(), id), QStringLiteral("e-document row"));
}

void refreshRow(EDocumentList *list, const QString &id)
{
    if (!list)
        return;
    // Without an id there is nothing to request, so the user gets the same notice as in openRow.
    if (id.isEmpty()) {
        alertLater(list, txt(QStringLiteral("eDocumentNoId")));
        return;
    }
    async::startDetached(refreshWithNotice(Guard(list), list->kind(), id), QStringLiteral("e-document refresh"));
}

} // namespace e_document_actions
