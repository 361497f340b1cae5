/*
 * Carries out the actions on a report (print, share, save, e-mail) and the cash actions of the
 * reports screen. A report action typically has a rule prepare the body, sends it to the
 * middleware, takes the document as text from the reply and passes it to a printer, a share call
 * or a file. Exceptions are stored in a local and shown after the handler, because a coroutine
 * cannot wait inside a catch block. The calling page may close during a wait, so what is needed
 * later is held as copies, guarded pointers or a shared body.
 */
#include "ui/screens/reports/report_utils.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/platform/share_utils.h"
#include "core/rules/report_rules.h"
#include "core/services/data_service.h"
#include "core/services/device_state.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/email_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/reports/financial_params.h"
#include "ui/screens/reports/total_details.h"
#include "ui/utils/pdf_print.h"
#include "ui/utils/platform_stubs.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReports, "esir.reports")

namespace report_output {

// The failure must not be null, since rethrowing a null pointer is undefined. Anything that is not
// a std::exception gets the generic text.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return l10n::tr(QStringLiteral("genericError"));
    }
}

// The title is a key and is translated here; the message is shown as passed, so callers translate
// it first. Both are taken by value because the coroutine can outlive the caller's strings.
// Without a UI bridge nothing is shown.
QCoro::Task<> alert(QString titleKey, QString message)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return;
    UiBridge::Alert request;
    request.title = l10n::tr(titleKey);
    request.message = message;
    co_await ui->alert(request);
}

// Decodes strictly: one character outside Base64 raises an error. Lenient decoding would skip it
// and hand a damaged document to the printer or the file.
QByteArray decodeDocument(const QString &base64)
{
    const auto decoded
        = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw JsonReadError("the report is not Base64");
    return *decoded;
}

// The modal layer is tried first and ends the search; a pane is popped only when no layer encloses
// the page, and a page in neither stays as it is. Null is accepted, so a guarded pointer that has
// been cleared can be passed directly.
void closeHolder(QWidget *page)
{
    if (!page)
        return;
    if (ModalLayer *layer = ModalLayer::enclosing(page)) {
        layer->dismiss();
        return;
    }
    if (AdaptiveLayoutRoute::isInsidePane(page))
        AdaptiveLayoutRoute::pop(page);
}

} // namespace report_output

namespace {

using report_output::alert;
using report_output::failureText;

void toast(const QString &key, UiBridge::ToastKind kind = UiBridge::ToastKind::Error)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key), kind);
}

// The decoded document under the reply key.
QCoro::Task<QByteArray> fetchDocument(QString name, report_rules::ActionRequest request)
{
    // The request is a by-value parameter because its reply key is still needed after this wait.
    const Json reply = co_await PosMwUtils::getReport(name, request.body);
    co_return report_output::decodeDocument(report_rules::replyText(reply, request.replyKey));
}

} // namespace

ReportUtils::ReportUtils(DataService *state, std::weak_ptr<const ScreenCatalog> screens)
    : m_state(state)
    , m_screens(std::move(screens))
{
}

// Returns pairs of action key and translated label, in the order the rule gives the keys for this
// device model and the cashier's right. A key added to the rule needs an entry in labels here and
// a branch in onMenuOptionSelected.
QList<QPair<QString, QString>> ReportUtils::getPreviewOptions() const
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("print"), QStringLiteral("printPos")},
        {QStringLiteral("printSystem"), QStringLiteral("printSystem")},
        {QStringLiteral("save"), QStringLiteral("save")},
        {QStringLiteral("email"), QStringLiteral("email")},
    };
    const QString model = m_state ? m_state->device()->model() : QString();
    const bool toEmail = m_state && report_rules::hasInvoiceToEmailRight(m_state->cashier());
    QList<QPair<QString, QString>> out;
    for (const QString &key : report_rules::previewOptionKeys(model, toEmail))
        out.append({key, l10n::tr(labels.value(key))});
    return out;
}

QCoro::Task<> ReportUtils::onMenuOptionSelected(QWidget *context, QString key, SharedBody body,
                                                QString name) const
{
    // The member coroutines called below refer to the object they run on. This copy lives until
    // they finish, even if the page that owned the original is closed meanwhile.
    const ReportUtils utils = *this;
    // Printing and sharing get a copy of the body; save and e-mail get the shared one, in which
    // they set their keys. An unknown key does nothing.
    if (key == u"print")
        co_await utils.printReport(context, *body, name, std::nullopt);
    else if (key == u"printSystem")
        co_await utils.printSystem(context, *body, name);
    else if (key == u"share")
        co_await utils.share(context, *body, name);
    else if (key == u"save")
        co_await utils.save(context, body, name);
    else if (key == u"email")
        utils.email(context, body, name);
}

// Takes the first way that fits: a document for a cloud USB printer, a PDF for a cloud PDF
// printer, the middleware's own printing when there is no PNG, or else the given PNG. The menu
// passes no PNG and ReportPreview does, yet with a cloud USB printer both fetch the same kind of
// document. Any exception on the way ends in the one alert at the bottom.
QCoro::Task<> ReportUtils::printReport(QWidget *context, Json body, QString name,
                                       std::optional<QString> png) const
{
    QPointer<QWidget> display(context);
    DeviceState *device = m_state ? m_state->device() : nullptr;
    // Read together with the printer type before the first wait, so a change of the device
    // settings cannot switch the way in the middle of a print.
    const bool usb = device && DataService::isCloud() && device->isCloudUsbPrinter();
    const bool cloudPdf = device && DataService::isCloud() && device->isCloudPdfPrinter();
    const QString printerType = device ? device->cloudUsbPrinterType() : QString();
    std::exception_ptr failure;
    try {
        if (usb) {
            const report_rules::ActionRequest request = report_rules::cloudUsbPrintRequest(body, printerType);
            const QByteArray data = co_await fetchDocument(name, request);
            // The page was closed while the document was being fetched, so nothing is printed and
            // no alert appears.
            if (!display)
                co_return;
            const bool printed = co_await UsbPrinterUtils::instance().printData(data);
            // Thrown so that a refusal by the printer reaches the same alert as a failed request.
            // The text is stored as UTF-8, which failureText reads back.
            if (!printed)
                throw std::runtime_error(l10n::tr(QStringLiteral("printError")).toStdString());
        } else if (cloudPdf) {
            const report_rules::ActionRequest request = report_rules::cloudPdfPrintRequest(body);
            const QByteArray pdf = co_await fetchDocument(name, request);
            if (!display)
                co_return;
            co_await pdf_print::printPdfOrWarn(display, pdf);
        } else if (!png) {
            const Json printBody = report_rules::middlewarePrintBody(body);
            // The reply is not used: on this way the request itself is the print order.
            co_await PosMwUtils::getReport(name, printBody);
        } else {
            co_await PosMwUtils::printImage(*png);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_await alert(QStringLiteral("error"), failureText(failure));
}

QCoro::Task<> ReportUtils::printSystem(QWidget *context, Json body, QString name) const
{
    QPointer<QWidget> display(context);
    std::exception_ptr failure;
    QByteArray pdf;
    try {
        const report_rules::ActionRequest request = report_rules::pdfRequest(body);
        pdf = co_await fetchDocument(name, request);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is shown even when the page is gone, since the alert goes through the bridge and
    // needs no widget.
    if (failure) {
        co_await alert(QStringLiteral("error"), failureText(failure));
        co_return;
    }
    // Printing is given the page as its widget, so it is skipped when the page has been closed.
    if (display)
        co_await pdf_print::printPdfOrWarn(display, pdf);
}

QCoro::Task<> ReportUtils::share(QWidget *context, Json body, QString name) const
{
    QPointer<QWidget> display(context);
    std::exception_ptr failure;
    // Keeps this value unless shareImage answers. Only Success leads to a message below; any other
    // status without an exception ends silently.
    ShareResultStatus status = ShareResultStatus::Unavailable;
    try {
        const report_rules::ActionRequest request = report_rules::pngRequest(body);
        const Json reply = co_await PosMwUtils::getReport(name, request.body);
        if (!display)
            co_return;
        const QString png = report_rules::replyText(reply, request.replyKey);
        const QString fileName = report_rules::sharedReportFileName(body);
        const QString message = l10n::tr(QStringLiteral("shareText"));
        status = co_await shareImage(fileName, png, message);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_await alert(QStringLiteral("error"), failureText(failure));
    else if (status == ShareResultStatus::Success && display)
        co_await alert(QStringLiteral("success"), l10n::tr(QStringLiteral("reportShared")));
}

// An exception while decoding or writing gives Failed, with a log entry and an alert. A false from
// the dialog gives Cancelled without a message. Otherwise the result is Written, even if the page
// has closed and the success alert is left out.
QCoro::Task<SaveOutcome> ReportUtils::saveSpreadsheet(QPointer<QWidget> context, Json reply)
{
    std::exception_ptr failure;
    bool written = false;
    try {
        const QByteArray bytes = report_output::decodeDocument(report_rules::replyText(reply, QStringLiteral("reportXlsxBase64")));
        written = co_await saveDialog(bytes, report_rules::savedReportFileName(reply));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcReports).noquote() << "Report not saved:" << failureText(failure);
        // The translated headline comes first, the reason on a second line.
        const QString message = l10n::tr(QStringLiteral("reportSaveFailed")) + u'\n' + failureText(failure);
        co_await alert(QStringLiteral("error"), message);
        co_return SaveOutcome::Failed;
    }
    if (!written)
        co_return SaveOutcome::Cancelled;
    if (context)
        co_await alert(QStringLiteral("success"), l10n::tr(QStringLiteral("reportSaved")));
    co_return SaveOutcome::Written;
}

QCoro::Task<> ReportUtils::save(QWidget *context, SharedBody body, QString name) const
{
    QPointer<QWidget> display(context);
    // Changes the shared body, so the keys are still set when the same preview runs its next
    // action.
    report_rules::setSaveKeys(*body);
    std::exception_ptr failure;
    Json reply;
    try {
        // A copy of the body as it is now: another action may change the shared one while this
        // request is under way.
        const Json sent = *body;
        reply = co_await PosMwUtils::getReport(name, sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await alert(QStringLiteral("error"), failureText(failure));
        co_return;
    }
    // No file dialog is opened for a page that is gone; the fetched reply is dropped.
    if (!display)
        co_return;
    co_await saveSpreadsheet(display, reply);
}

namespace {

// A free coroutine with all its parameters by value, so it depends on neither the page nor the
// ReportUtils that started it. The address and format are set in the shared body before the copy
// for the request is taken.
QCoro::Task<> sendByEmail(SharedBody body, QString name, QString address, QString format)
{
    report_rules::setEmailKeys(*body, format, address);
    // The preview that asked may be gone by now: the answer goes to the window.
    LoadingOverlay overlay = LoadingOverlay::of(ModalLayer::rootWindow());
    std::exception_ptr failure;
    try {
        const Json sent = *body;
        QCoro::Task<Json> request = PosMwUtils::getReport(name, sent);
        co_await overlay.during(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_await alert(QStringLiteral("error"), failureText(failure));
    else
        co_await alert(QStringLiteral("success"), l10n::tr(QStringLiteral("reportEmailed")));
}

} // namespace

// Only opens the dialog; the request starts when the user confirms. The callback holds the body
// through the shared pointer, so the body exists even if the preview has been closed by then.
void ReportUtils::email(QWidget *context, SharedBody body, QString name) const
{
    EmailDialog::Options options;
    options.rememberAddress = true;
    options.confirmTextKey = QStringLiteral("sendInventoryConfirm");
    options.formats = {QStringLiteral("xlsx"), QStringLiteral("pdf")};
    // The catalogue is held weakly, so this object does not keep it alive; the result is null once
    // it is gone.
    options.screens = m_screens.lock();
    options.onConfirm = [body, name](QString address, std::optional<QString> format) {
        // Without a chosen format the spreadsheet is sent.
        async::startDetached(sendByEmail(body, name, address, format.value_or(QStringLiteral("xlsx"))),
                             QStringLiteral("E-mailing a report"));
    };
    EmailDialog::open(context, std::move(options));
}

// The position of a key is the number that actionsHandler switches on: details 0, deposit 1,
// withdraw 2, reset 3, cashReset 4. Reordering the list would make a title run another action, so
// a new key belongs at the end, with a case of its own.
const QStringList &ReportUtils::actionKeys()
{
    static const QStringList keys{QStringLiteral("details"), QStringLiteral("deposit"),
                                  QStringLiteral("withdraw"), QStringLiteral("reset"),
                                  QStringLiteral("cashReset")};
    return keys;
}

// The body is built exactly as in withdraw; only the middleware call tells the direction, so the
// amount is passed without a sign for it.
QCoro::Task<bool> ReportUtils::deposit(double amount) const
{
    const Json body = report_rules::cashMovementBody(m_state ? m_state->cashier() : std::nullopt, amount);
    co_return co_await PosMwUtils::postDeposit(body);
}

QCoro::Task<bool> ReportUtils::withdraw(double amount) const
{
    const Json body = report_rules::cashMovementBody(m_state ? m_state->cashier() : std::nullopt, amount);
    co_return co_await PosMwUtils::postWithdraw(body);
}

// The number is a position in actionKeys; any other number does nothing.
QCoro::Task<> ReportUtils::actionsHandler(QWidget *context, int number,
                                          std::optional<SummaryStatus> summary) const
{
    // Keeps the object alive over the waits, as in onMenuOptionSelected, and is what the amount
    // form below receives for its booking.
    const ReportUtils utils = *this;
    switch (number) {
    case 0: {
        // The details have nothing to show without a summary, so the action ends silently.
        if (!summary)
            co_return;
        co_await myModal(context, new TotalDetails(*summary));
        co_return;
    }
    case 1:
    case 2: {
        // One form serves both actions. It books through deposit or withdraw of the utils it is
        // given, so nothing is left to do here once the modal closes.
        const bool isDeposit = number == 1;
        auto *form = new FinancialParams(l10n::tr(isDeposit ? QStringLiteral("deposit") : QStringLiteral("withdraw")),
                                         isDeposit, utils);
        co_await myModal(context, form);
        co_return;
    }
    case 3:
    case 4: {
        UiBridge *ui = UiBridge::instance();
        if (!ui)
            co_return;
        // Number 4 resets the cash and 3 the overview. The flag is passed to the middleware and
        // also picks the matching success message.
        const bool cash = number == 4;
        UiBridge::Question question;
        if (cash)
            question.text = l10n::tr(QStringLiteral("confirmReset"));
        const bool confirmed = co_await ui->askYesNo(question);
        // Without a yes nothing is sent; this is the only step between the menu entry and the
        // reset.
        if (!confirmed)
            co_return;
        const bool done = co_await PosMwUtils::deleteSummary(cash);
        if (done)
            toast(cash ? QStringLiteral("cashRegisterResetSuccess") : QStringLiteral("overviewReset"),
                  UiBridge::ToastKind::Success);
        else
            toast(QStringLiteral("genericError"));
        co_return;
    }
    default:
        co_return;
    }
}
