#include "ui/screens/bill/print_flow.h"

#include "core/localization/localization.h"
#include "core/services/article_sale.h"
#include "core/services/bill_issuing.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/rules/date_time_alert.h"
#include "core/text/money.h"
#include "core/middleware/pos_mw_gateway.h"
#include "core/middleware/ws_utils.h"
#include "core/services/order_utils.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/bill/print_flow_dialogs.h"

#include <QWidget>

namespace mw = PosMwUtils;

namespace {

QString trKey(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

void toast(const QString &text, UiBridge::ToastKind kind = UiBridge::ToastKind::Error)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(text, kind);
}

bool hasEmail(const Invoice &bill)
{
    return bill.email && !bill.email->isEmpty();
}

// The overlay over the payment step and the fiscal call, hidden on every way out.
class OverlayShown
{
public:
    explicit OverlayShown(LoadingOverlay overlay) : m_overlay(std::move(overlay)) { m_overlay.show(); }
    ~OverlayShown() { m_overlay.hide(); }
    OverlayShown(const OverlayShown &) = delete;
    OverlayShown &operator=(const OverlayShown &) = delete;
    void hide() { m_overlay.hide(); }

private:
    LoadingOverlay m_overlay;
};

} // namespace

// Counts a running step of the flow for as long as it lives.
class PrintFlow::Running
{
public:
    explicit Running(PrintFlow *flow) : m_flow(flow) { flow->setRunning(true); }
    ~Running()
    {
        if (m_flow)
            m_flow->setRunning(false);
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    QPointer<PrintFlow> m_flow;
};

PrintFlow::PrintFlow(QWidget *panel, bool embedded, Parts parts)
    : BillActions(panel), m_panel(panel), m_embedded(embedded), m_parts(std::move(parts))
{
}

void PrintFlow::setRunning(bool entering)
{
    const bool was = isRunning();
    m_running += entering ? 1 : -1;
    if (was != isRunning())
        Q_EMIT runningChanged(isRunning());
}

void PrintFlow::continueWith(QCoro::Task<> task, QString what)
{
    async::startDetached(std::move(task), std::move(what));
}

void PrintFlow::printPressed(bool printMode)
{
    // A second press while the flow runs does nothing.
    if (isRunning() || !m_panel)
        return;
    continueWith(pressed(printMode), QStringLiteral("print flow"));
}

void PrintFlow::sendAsEmail()
{
    if (isRunning() || !m_panel)
        return;
    // The request already sent goes as it was, to the printer or the address it named.
    if (m_parts.issuing && m_parts.issuing->hasUnconfirmed()) {
        continueWith(settleUnconfirmed(), QStringLiteral("print flow: settle"));
        return;
    }
    if (DataService::instance()->currentInvoice().items.isEmpty()) {
        toast(trKey("emptyInvoice"));
        return;
    }
    askEmail();
}

QCoro::Task<> PrintFlow::pressed(bool printMode)
{
    DataService *data = DataService::instance();
    // A receipt of this bill may have been signed: no question, no payment, nothing new;
    // the issuing settles the request it holds.
    if (m_parts.issuing && m_parts.issuing->hasUnconfirmed()) {
        co_await settleUnconfirmed();
        co_return;
    }
    if (data->currentInvoice().items.isEmpty()) {
        toast(trKey("emptyInvoice"));
        co_return;
    }
    data->bill()->setEmail(std::nullopt);
    if (printMode)
        co_await checkAndIssue();
    else
        askEmail();
}

void PrintFlow::askEmail()
{
    const QPointer<PrintFlow> self(this);
    m_emailDialog = nullptr;
    const PrintFlowDialogs::EmailQuestion question
        = m_parts.dialogs->askEmail(m_panel, [self](QString address) {
              if (self && self->m_panel)
                  self->continueWith(self->emailConfirmed(std::move(address)),
                                     QStringLiteral("print flow: e-mail"));
          });
    if (!question.opened) {
        toast(trKey("error"));
        return;
    }
    m_emailDialog = question.dialog;
}

QCoro::Task<> PrintFlow::emailConfirmed(QString address)
{
    const QPointer<PrintFlow> self(this);
    if (isRunning())
        co_return;
    DataService::instance()->bill()->setEmail(address);
    co_await checkAndIssue();
    if (!self || !m_panel)
        co_return;
    // In the large layout the e-mail dialog's own confirmation closes the secondary pane and
    // not its sheet.
    if (m_parts.dialogs->isLargeLayout())
        m_parts.dialogs->closeDialog(m_emailDialog);
}

QCoro::Task<> PrintFlow::checkAndIssue()
{
    const Running running(this);
    const QPointer<PrintFlow> self(this);
    DataService *data = DataService::instance();
    if (data->currentSum() > data->getMaxInvoiceAmount()) {
        toast(trKey("maxInvoiceAmountOverLimit"));
        co_return;
    }
    const std::shared_ptr<PrintFlowDialogs> dialogs = m_parts.dialogs;
    const bool current = co_await dialogs->passesVersionGate(m_panel);
    if (!self || !m_panel || !current)
        co_return;
    const bool goOn = co_await confirmDateTimeMismatchOrFiscalize();
    if (!self || !m_panel || !goOn)
        co_return;

    data = DataService::instance();
    if (data->currentInvoice().invoiceType == InvoiceType::Advance) {
        // The advance split runs the rest after it closed; the change rule does not apply.
        dialogs->openAdvanceDialog(m_panel, [self] {
            if (self && self->m_panel)
                self->continueWith(self->choosePayment(), QStringLiteral("print flow: advance"));
        });
        co_return;
    }
    // Paying too little is the next step's question, not a broken change rule.
    const sale_rules::RestCheck rest = article_sale::validateRest(*data);
    if (rest == sale_rules::RestCheck::ChangeNotInCash || rest == sale_rules::RestCheck::ChangeWithoutCash) {
        toast(trKey("strictChangeControlError"));
        co_return;
    }
    co_await choosePayment();
}

QCoro::Task<bool> PrintFlow::confirmDateTimeMismatchOrFiscalize()
{
    if (!date_time_alert::isActive(WsUtils::instance()->lastWsMessage()))
        co_return true;
    const std::shared_ptr<PrintFlowDialogs> dialogs = m_parts.dialogs;
    const bool confirmed = co_await dialogs->confirmDateTimeMismatch(m_panel);
    co_return confirmed;
}

QCoro::Task<> PrintFlow::choosePayment()
{
    const Running running(this);
    const QPointer<PrintFlow> self(this);
    const std::shared_ptr<PrintFlowDialogs> dialogs = m_parts.dialogs;
    const QPointer<BillIssuing> issuing = m_parts.issuing;
    if (!issuing)
        co_return;
    const issuing::Plan plan = co_await issuing->plan();
    if (!self || !m_panel)
        co_return;
    if (plan.paidTooLittle) {
        toast(trKey("paymentLtSum"), UiBridge::ToastKind::Info);
        dialogs->openPaymentDialog(m_panel, DataService::instance()->currentSum());
        co_return;
    }
    switch (plan.route) {
    case issuing::PaymentRoute::Plain:
    case issuing::PaymentRoute::CardTerminal:
        co_await payAndIssue(plan, std::nullopt);
        co_return;
    case issuing::PaymentRoute::NoIpsMethod:
        if (UiBridge *ui = UiBridge::instance()) {
            UiBridge::Alert alert;
            alert.title = trKey("error");
            alert.message = trKey("ipsNoPaymentMethodAllowed");
            co_await ui->alert(std::move(alert));
        }
        co_return;
    case issuing::PaymentRoute::Gateway:
        break;
    }
    if (plan.ipsScan && plan.ipsShow) {
        const IpsMethod method = co_await dialogs->chooseIpsMethod(m_panel);
        if (!self || !m_panel)
            co_return;
        if (method == IpsMethod::Skeniraj)
            co_await payAndIssue(plan, std::nullopt);
        else if (method == IpsMethod::Pokazi)
            scanBuyersCode(plan);
    } else if (plan.ipsScan) {
        co_await payAndIssue(plan, std::nullopt);
    } else {
        scanBuyersCode(plan);
    }
}

void PrintFlow::scanBuyersCode(issuing::Plan plan)
{
    const QPointer<PrintFlow> self(this);
    const QString title = trKey("amount") + QStringLiteral(": ")
        + getDoubleInPriceFormat(DataService::instance()->instantPaymentAmount()) + QStringLiteral(" RSD");
    const std::optional<QString> failure = m_parts.dialogs->openScanner(m_panel, title, [self, plan](QString code) {
        if (self && self->m_panel)
            self->continueWith(self->payAndIssue(plan, std::move(code)),
                               QStringLiteral("print flow: IPS Pokaži"));
    });
    if (failure)
        toast(trKey("errorBarcode") + QLatin1Char(' ') + *failure);
}

QCoro::Task<> PrintFlow::payAndIssue(issuing::Plan plan, std::optional<QString> ipsPokaziData)
{
    const Running running(this);
    const QPointer<PrintFlow> self(this);
    if (!m_panel)
        co_return;
    const std::shared_ptr<PrintFlowDialogs> dialogs = m_parts.dialogs;
    const QPointer<BillIssuing> issuing = m_parts.issuing;
    OverlayShown overlay(LoadingOverlay::of(m_panel));
    DataService *data = DataService::instance();

    std::optional<QString> transactionId;
    QPointer<QObject> waiting;
    if (plan.route != issuing::PaymentRoute::Gateway) {
        if (plan.route == issuing::PaymentRoute::CardTerminal && plan.showCardWaiting)
            waiting = dialogs->openCardWaiting(m_panel);
    } else {
        // No payment is started for a bill that could not be sent.
        if (!issuing)
            co_return;
        const issuing::Result checked = co_await issuing->checkBeforeIssuing();
        if (!self || !m_panel || checked != issuing::Result::Issued)
            co_return;
        const IpsGatewayResult reply
            = co_await mw::ipsGatewayPayment(ipsPokaziData, data->instantPaymentAmount());
        const std::optional<QString> startedId
            = reply.started() ? reply.transactionPublic->id : std::nullopt;
        if (!self || !m_panel) {
            // Nobody will send the receipt of this payment.
            if (startedId && !startedId->isEmpty())
                async::startDetached(mw::ipsGatewayCancel(*startedId), QStringLiteral("instant payment cancel"));
            co_return;
        }
        if (!reply.started()) {
            overlay.hide();
            const std::optional<QString> message
                = reply.errorResponse ? reply.errorResponse->message : std::nullopt;
            // No answer even to the same request asked again: the buyer may still pay it.
            const bool unknown = reply.outcome != HttpOutcome::answered;
            QString text = trKey("error") + QStringLiteral(":\n\n")
                + (unknown ? trKey("ipsStartUnknown")
                           : message && !message->isEmpty() ? *message : trKey("genericError"));
            co_await dialogs->showGatewayError(m_panel, std::move(text));
            co_return;
        }
        transactionId = startedId;
        waiting = dialogs->openIpsWaiting(m_panel, reply, ipsPokaziData.has_value());
    }

    // What the outcome depends on, before the issuing clears the bill.
    const bool closedAdvance = data->bill()->finalInvoice();
    const bool emailed = hasEmail(data->currentInvoice());
    const issuing::Result code = co_await issueWhileWaiting(transactionId, waiting);

    // The gateway holds a payment for a receipt that was not issued and is not waiting for
    // its outcome (refused, never sent, or found issued earlier in the journal): it is
    // released, and the cashier hears when it could not be, before paying another way.
    const bool receiptHoldsIt = code == issuing::Result::Issued || code == issuing::Result::NotCompleted
        || (issuing && issuing->hasUnconfirmed());
    if (transactionId && !transactionId->isEmpty() && !receiptHoldsIt) {
        const IpsGatewayResult cancelled = co_await mw::ipsGatewayCancel(*transactionId);
        if (cancelled.outcome != HttpOutcome::answered)
            toast(trKey("ipsPaymentNotStopped"), UiBridge::ToastKind::Warning);
    }
    if (!self || !m_panel)
        co_return;
    overlay.hide();
    handleOutcome(code, closedAdvance, emailed);
}

QCoro::Task<> PrintFlow::settleUnconfirmed()
{
    const Running running(this);
    const QPointer<PrintFlow> self(this);
    if (!m_panel || !m_parts.issuing)
        co_return;
    OverlayShown overlay(LoadingOverlay::of(m_panel));
    DataService *data = DataService::instance();
    const std::optional<UnconfirmedReceipt> held = data->unconfirmed()->receipt();
    // The same request again may drive the card terminal again.
    QPointer<QObject> waiting;
    const Preferences *prefs = data->prefs();
    if (held && held->hold == UnconfirmedReceipt::Hold::Card && prefs && pref::kPrefPtEnabled.isOn(*prefs))
        waiting = m_parts.dialogs->openCardWaiting(m_panel);
    const bool closedAdvance = held && held->path == u"invoices/final";
    const bool emailed = held && hasEmail(held->sent.request);
    const issuing::Result code = co_await issueWhileWaiting(std::nullopt, waiting);
    if (!self || !m_panel)
        co_return;
    overlay.hide();
    handleOutcome(code, closedAdvance, emailed);
}

QCoro::Task<issuing::Result> PrintFlow::issueWhileWaiting(std::optional<QString> zelpTransactionId,
                                                          QPointer<QObject> waiting)
{
    const QPointer<PrintFlow> self(this);
    const QPointer<BillIssuing> issuing = m_parts.issuing;
    const QPointer<OrderUtils> orders = m_parts.orders;
    const std::shared_ptr<PrintFlowDialogs> dialogs = m_parts.dialogs;
    if (!issuing)
        co_return issuing::Result::NotIssued;
    // The waiting dialog goes as soon as the request is answered, so that the issuing's own
    // alert about a declined payment is not shown under it.
    const auto shown = std::make_shared<QPointer<QObject>>(waiting);
    QMetaObject::Connection answered;
    if (waiting) {
        answered = connect(issuing, &BillIssuing::requestAnswered, this, [dialogs, shown] {
            if (*shown)
                dialogs->closeWaiting(*shown);
            *shown = nullptr;
        });
    }
    const issuing::Result code = co_await issuing->issueCurrentBill(std::nullopt, std::move(zelpTransactionId), orders);
    QObject::disconnect(answered);
    if (self && *shown)
        dialogs->closeWaiting(*shown);
    co_return code;
}

void PrintFlow::handleOutcome(issuing::Result code, bool closedAdvance, bool emailed)
{
    DataService *data = DataService::instance();
    PrintFlowDialogs &dialogs = *m_parts.dialogs;
    // A sheet is a layer of the window, not a route: the sign-in screen would open under it.
    const auto closeSheet = [this, &dialogs] {
        if (!m_embedded)
            dialogs.closePanelSheet(m_panel);
    };
    switch (code) {
    case issuing::Result::Issued: {
        closeSheet();
        if (data->postPrintLogout()) {
            dialogs.showLogin();
            return;
        }
        const std::optional<QString> pdf = data->device()->isCloudPdfPrinter() ? data->lastReceiptPdf() : std::nullopt;
        if (!pdf || pdf->isEmpty())
            return;
        const auto bytes = QByteArray::fromBase64Encoding(pdf->toLatin1());
        if (!bytes) {
            toast(trKey("genericError"));
            return;
        }
        dialogs.printPdf(m_panel, *bytes);
        return;
    }
    case issuing::Result::NotCompleted:
        if (closedAdvance && data->postPrintLogout()) {
            closeSheet();
            dialogs.showLogin();
            return;
        }
        if (dialogs.isNarrow(m_panel))
            closeSheet();
        if (!closedAdvance)
            dialogs.showIssueErrorNotice(m_panel, trKey(emailed ? "emailErrorDialog" : "printErrorDialog"));
        return;
    case issuing::Result::NeedsPin:
        // The PIN entry is a route; a sheet would stay above it.
        closeSheet();
        dialogs.showCardPin();
        return;
    case issuing::Result::Invalid:
    case issuing::Result::NotIssued:
    case issuing::Result::Busy:
        // The bill stays as it was, for correction or another attempt.
        return;
    }
}
