/*
 * Carries out the print flow's requests by opening dialogs and sheets, starting the PDF printing
 * and moving the navigator. Questions whose answer the flow needs at once are coroutines that it
 * awaits; the rest start a detached task or open a window and return immediately, handing later
 * input back through callbacks. Dialogs normally open over the caller's widget, but the payment
 * entry, the issue notice and the printing use the navigator's page when one exists. The only
 * state kept is a weak reference to the screen catalog, so calls don't depend on each other,
 * except that a waiting handle must come from one of the two opening calls.
 */
#include "ui/screens/bill/print_flow_dialogs.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/advance_payment_dialog.h"
#include "ui/dialogs/email_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/navigator.h"
#include "ui/utils/app_version_gate.h"
#include "ui/utils/barcode_decoding.h"
#include "ui/utils/pdf_print.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"

#include <QTimer>

namespace {

// The bound is exclusive: a window 634 wide counts as narrow, one 635 wide does not.
constexpr int kNarrowWidth = 635;

QString trKey(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// The navigator's page when there is one, so a notice outlives a sheet that closes.
QWidget *rootContext(QWidget *fallback)
{
    if (Navigator *root = Navigator::root())
        return root;
    return fallback;
}

// Drops the dialog's result, so it suits notices with a single button, where there is no choice to
// report.
QCoro::Task<> openOnly(QWidget *context, YesNoDialog *dialog)
{
    // Has to come before the await, which resumes only once the dialog has finished.
    dialog->setUserClosable(false);
    co_await kit::openDialog(context, dialog);
}

} // namespace

QCoro::Task<bool> WidgetPrintFlowDialogs::passesVersionGate(QWidget *context)
{
    const bool passes = co_await checkAppVersionGate(context);
    co_return passes;
}

QCoro::Task<bool> WidgetPrintFlowDialogs::confirmDateTimeMismatch(QWidget *context)
{
    YesNoDialog::Options options;
    options.text = trKey("dateTimeMismatchPrompt");
    options.textAlign = Qt::AlignCenter;
    auto *dialog = new YesNoDialog(std::move(options));
    dialog->setObjectName(QStringLiteral("dateTimeMismatchDialog"));
    dialog->setUserClosable(false);
    const int result = co_await kit::openDialog(context, dialog);
    // Any result other than Accepted counts as a no and stops the flow.
    co_return result == QDialog::Accepted;
}

void WidgetPrintFlowDialogs::openAdvanceDialog(QWidget *context, std::function<void()> onContinue)
{
    // Returns while the sheet is still open; the flow resumes only through onContinue, not through
    // this call.
    async::startDetached(AdvancePaymentDialog::open(context, std::move(onContinue)),
                         QStringLiteral("print flow: advance dialog"));
}

void WidgetPrintFlowDialogs::openPaymentDialog(QWidget *context, double billTotal)
{
    // After the frame, so the toast that explains it is already on screen.
    const QPointer<QWidget> target(rootContext(context));
    // A zero timer fires once control is back in the event loop. The page may be destroyed in
    // between, so the guarded pointer is tested again before opening.
    QTimer::singleShot(0, [target, billTotal] {
        if (target)
            async::startDetached(PaymentDialog::open(target, billTotal, false),
                                 QStringLiteral("print flow: payment dialog"));
    });
}

QCoro::Task<IpsMethod> WidgetPrintFlowDialogs::chooseIpsMethod(QWidget *context)
{
    const IpsMethod method = co_await payment_waiting::chooseIpsMethod(context);
    co_return method;
}

std::optional<QString> WidgetPrintFlowDialogs::openScanner(QWidget *context, QString title,
                                                           std::function<void(QString)> onCode)
{
    BarcodeScannerPage::Options options;
    options.onScan = std::move(onCode);
    options.title = std::move(title);
    options.formats = barcode::allFormats();
    // The return value reads the other way round from a success flag: a text means the scanner did
    // not open, nullopt means it did and onCode may follow later.
    if (!BarcodeScannerPage::open(context, std::move(options)))
        return trKey("genericError");
    return std::nullopt;
}

QObject *WidgetPrintFlowDialogs::openCardWaiting(QWidget *context)
{
    return PaymentWaiting::openCard(context);
}

QObject *WidgetPrintFlowDialogs::openIpsWaiting(QWidget *context, IpsGatewayResult reply, bool pokazi)
{
    return PaymentWaiting::openIps(context, std::move(reply), pokazi);
}

void WidgetPrintFlowDialogs::closeWaiting(QObject *waiting)
{
    // The cast gives null for a null handle or an object of another type, and the call then does
    // nothing.
    if (auto *payment = qobject_cast<PaymentWaiting *>(waiting))
        payment->finish();
}

PrintFlowDialogs::EmailQuestion WidgetPrintFlowDialogs::askEmail(QWidget *context,
                                                                 std::function<void(QString)> onConfirm)
{
    // The e-mailed receipt asks only for the address: no formats, no attachments.
    EmailDialog::Options options;
    // The dialog's callback has a second, optional argument that the flow has no use for, so it is
    // dropped here.
    options.onConfirm = [onConfirm = std::move(onConfirm)](QString address, std::optional<QString>) {
        onConfirm(std::move(address));
    };
    // Null when no catalog was given or it has since been destroyed; the question is still opened.
    options.screens = m_screens.lock();
    return {true, EmailDialog::open(context, std::move(options))};
}

void WidgetPrintFlowDialogs::closeDialog(QWidget *dialog)
{
    if (!dialog)
        return;
    // Dismisses the layer that holds the dialog, not the dialog widget itself; outside a layer
    // nothing happens.
    if (ModalLayer *layer = ModalLayer::enclosing(dialog))
        layer->dismiss(0);
}

QCoro::Task<> WidgetPrintFlowDialogs::showGatewayError(QWidget *context, QString text)
{
    YesNoDialog::Options options;
    options.text = std::move(text);
    options.textAlign = Qt::AlignCenter;
    // With closing by the user also disabled in openOnly, confirming is the one way left for the
    // cashier to end the dialog.
    options.hideCancel = true;
    auto *dialog = new YesNoDialog(std::move(options));
    dialog->setObjectName(QStringLiteral("ipsGatewayErrorDialog"));
    co_await openOnly(context, dialog);
}

void WidgetPrintFlowDialogs::showIssueErrorNotice(QWidget *context, QString text)
{
    YesNoDialog::Options options;
    options.text = std::move(text);
    options.confirmText = trKey("ok");
    options.hideCancel = true;
    auto *dialog = new YesNoDialog(std::move(options));
    dialog->setObjectName(QStringLiteral("issueErrorNotice"));
    // Detached, so the flow goes on without waiting for the confirmation, unlike showGatewayError.
    async::startDetached(openOnly(rootContext(context), dialog), QStringLiteral("print flow: notice"));
}

void WidgetPrintFlowDialogs::printPdf(QWidget *context, QByteArray pdf)
{
    async::startDetached(pdf_print::printPdfOrWarn(rootContext(context), std::move(pdf)),
                         QStringLiteral("print flow: receipt PDF"));
}

void WidgetPrintFlowDialogs::closePanelSheet(QWidget *panel)
{
    if (!panel)
        return;
    if (ModalLayer *layer = ModalLayer::enclosing(panel))
        layer->dismiss(0);
}

void WidgetPrintFlowDialogs::showLogin()
{
    // The sign-in screen must not run with the last cashier's rights.
    DataService::instance()->signOut();
    // Replaces every route, so there is no way back to the previous cashier's screens. The
    // sign-out above happens even without a navigator.
    if (Navigator *root = Navigator::root())
        root->pushNamedAndRemoveAll(QStringLiteral("login"));
}

void WidgetPrintFlowDialogs::showCardPin()
{
    // Pushed on top of the stack, so the screens below stay and can be returned to.
    if (Navigator *root = Navigator::root())
        root->pushNamed(QStringLiteral("cardPin"));
}

bool WidgetPrintFlowDialogs::isLargeLayout() const
{
    return AdaptiveLayoutRoute::isLarge();
}

bool WidgetPrintFlowDialogs::isNarrow(QWidget *context) const
{
    const QWidget *window = ModalLayer::windowFor(context);
    // Without a window the answer is false, so the panel is treated as having enough room.
    return window && window->width() < kNarrowWidth;
}
