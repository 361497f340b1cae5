/*
 * Has the middleware sign the current bill and keeps hold of a request whose answer got lost, so
 * that the bill is not signed twice. printInvoice takes the m_running lock and runs issue, which
 * prepares the bill, stores the request as the unconfirmed receipt and hands it to send. A known
 * outcome releases that receipt; an unknown one goes to settle, which looks for the bill in the
 * middleware's journal. While a receipt is held, the next press skips building a request and goes
 * straight to settle. Since the object or its data may go away during a wait, the coroutines check
 * both again before using them.
 */
#include "core/services/bill_issuing.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/services/order_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/rules/invoice_validation.h"
#include "core/text/number_texts.h"
#include "core/text/money.h"
#include "core/middleware/pos_mw_gateway.h"
#include "core/middleware/pos_mw_issuing.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/receipt_match.h"
#include "core/middleware/time_outs.h"

#include <QDateTime>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace mw = PosMwUtils;
using namespace issuing;

namespace {

// Seconds between the two receipts printOnUsb prints in a row; the default below applies when the
// device settings hold no value.
constexpr mw_settings::Integer kReceiptsDelay{"receiptsDelay"};
constexpr int kDefaultReceiptsDelaySeconds = 5;

QString trP(const QString &key, const QString &p)
{
    return l10n::tr(key, {{QStringLiteral("p"), p}});
}

// Makes a JSON value usable as the end of a text key: the number 5 gives "5" and a string loses
// its quotes. Anything else becomes its JSON text, so a null status leads to the key
// "printErrnull".
QString codeText(const Json &value)
{
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// The text of a status key ("printErr" and a code) with {p}; a code without a text of its
// own falls back to the general failure text, so the cashier never sees a bare key.
QString statusMessage(const QString &key, const QString &p)
{
    const QString text = trP(key, p);
    return text == key ? trP(QStringLiteral("printError"), p) : text;
}

// An address that is set but empty counts as none.
bool hasEmail(const Invoice &bill)
{
    return bill.email && !bill.email->isEmpty();
}

// The default payment type of the preference: its fiscal number, anything else Cash.
PaymentType defaultPaymentType(const Preferences *prefs)
{
    const qint64 number = prefs ? pref::kDefaultPaymentType.value(*prefs)
                                : pref::kDefaultPaymentType.absent();
    // The range is checked before the narrowing to int, so a stored number such as -1 or 7 gives
    // Cash and never reaches paymentTypeFromInt.
    return (number >= 0 && number <= 6) ? paymentTypeFromInt(int(number)) : PaymentType::Cash;
}

// A printer type other than the two named here gets the ESC/POS image. None means the reply
// carries no image of that kind, which printOnUsb answers as a failed print.
std::optional<QString> imageOf(const InvoiceResult &result, const QString &printerType)
{
    if (printerType == u"Cpcl")
        return result.invoiceImageCpclBase64;
    if (printerType == u"StarGraphic")
        return result.invoiceImageStarGraphicBase64;
    return result.invoiceImageEscPosBase64;
}

} // namespace

// ui may be null: alert then falls back to the global bridge.
BillIssuing::BillIssuing(DataService *data, UiBridge *ui, QObject *parent)
    : QObject(parent), m_data(data), m_ui(ui)
{
}

// Signals real changes only, and sets the member first, so a listener that reads it back sees the
// new state.
void BillIssuing::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

// Runs issue under the m_running lock and turns whatever it throws into a log entry, an alert and
// NotIssued. Busy comes back without touching any state.
QCoro::Task<Result> BillIssuing::printInvoice(std::optional<bool> share,
                                           std::optional<QString> zelpTransactionId)
{
    // A second press while the first request waits must not send the bill again.
    if (m_running)
        co_return Result::Busy;
    // This object can be destroyed while the coroutine is suspended. The pointer is then null, and
    // no member may be touched after a wait before it has been checked.
    const QPointer<BillIssuing> self(this);
    setRunning(true);
    // Starts each run as false and is set in issue, either when a held receipt is found or just
    // before the new request is sent. Ending at an earlier step leaves it false.
    m_requestSent = false;
    Result result = Result::NotIssued;
    // The handlers only note the text, because C++ does not allow co_await inside a catch block;
    // the alert follows after them.
    QString failure;
    try {
        result = co_await issue(share, zelpTransactionId);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return Result::NotIssued;
    if (!failure.isEmpty()) {
        HttpUtils::debugLog(QStringLiteral("printInvoice: ") + failure);
        QString text = trP(QStringLiteral("printError"), failure);
        co_await alert(std::move(text));
        if (!self)
            co_return Result::NotIssued;
        result = Result::NotIssued;
    }
    // Released only after the alert has finished, so a press while the message is still open gets
    // Busy.
    setRunning(false);
    co_return result;
}

// Issues the bill and then tidies up by result: Issued prints the order and closes the position,
// NotCompleted clears the bill, and the other results leave the bill in place for another try.
QCoro::Task<Result> BillIssuing::issueCurrentBill(std::optional<bool> share,
                                               std::optional<QString> zelpTransactionId,
                                               OrderUtils *orders)
{
    const QPointer<BillIssuing> self(this);
    // Watched separately, because the order helper may be destroyed while the bill is being
    // issued; its printing is then skipped and the position is still closed.
    const QPointer<OrderUtils> orderUtils(orders);
    const Result result = co_await printInvoice(share, zelpTransactionId);
    if (!self || !m_data || result == Result::Busy)
        co_return result;
    if (result == Result::Issued) {
        if (orderUtils)
            co_await orderUtils->autoPrintOrder();
        if (!self || !m_data)
            co_return result;
        co_await m_data->closePosition();
    } else if (result == Result::NotCompleted) {
        m_data->clearInvoice();
    }
    co_return result;
}

// Expects printInvoice to have taken the lock. Steps 1 to 6 store no request, so an early return
// there leaves nothing held; from step 7 on, a request exists whose outcome has to be followed up.
QCoro::Task<Result> BillIssuing::issue(std::optional<bool> share,
                                    std::optional<QString> zelpTransactionId)
{
    const QPointer<BillIssuing> self(this);
    if (!m_data)
        co_return Result::NotIssued;
    DataService *data = m_data;

    // An earlier request of this bill has no known outcome: nothing new is built or sent
    // before the journal has been asked again.
    if (data->unconfirmed()->isHeld()) {
        // Counts as sent, since the request of the earlier press may have reached the middleware.
        m_requestSent = true;
        const Result code = co_await settle(true);
        co_return code;
    }

    // 1. The receipt printer must be ready, unless nothing is printed here.
    const bool shared = share.value_or(false);
    // Asked before the payments are filled in, so a printer that is not ready leaves the bill as
    // it was.
    const bool ready = co_await printerReady(shared);
    if (!self || !m_data)
        co_return Result::NotIssued;
    if (!ready)
        co_return Result::NotIssued;

    // 2. A bill without payments gets its default payment; a proforma is paid by nothing.
    {
        const Invoice &bill = data->currentInvoice();
        if (bill.payment.isEmpty()) {
            Payment payment{0, defaultPaymentType(data->prefs())};
            if (bill.invoiceType == InvoiceType::Proforma) {
                payment.paymentType = PaymentType::Cash;
            } else if (bill.invoiceType == InvoiceType::Advance) {
                double sum = 0;
                // An advance bill is paid by the sum of its parts: 30 and 20 give 50, and no parts
                // give 0.
                for (const AdvancePayment &part : data->bill()->advancePayments().value_or(QList<AdvancePayment>{}))
                    sum += part.amount;
                payment.amount = sum;
            } else {
                // What was already paid in advance is taken off: a total of 100 with 40 paid gives
                // a payment of 60. A missing map or entry counts as 0.
                std::optional<double> paid;
                if (const auto &map = data->bill()->advancePaidMap())
                    paid = map->value(QStringLiteral("advancePaid"));
                payment.amount = bringToDecimals(data->currentSum() - paid.value_or(0), 2);
            }
            data->setPayments({payment});
        } else if (bill.invoiceType == InvoiceType::Proforma) {
            // Payments already entered on a proforma are replaced by a single cash payment of 0.
            data->setPayments({Payment{0, PaymentType::Cash}});
        }
    }

    // 3. The local fiscal rules.
    if (const std::optional<QString> problem = data->validateInvoice()) {
        QString text = *problem;
        co_await alert(std::move(text));
        co_return Result::Invalid;
    }

    // 4. The receipt image the middleware renders.
    std::optional<QString> format;
    // The first match wins: a cloud PDF printer, then a cloud USB printer, then an email on the
    // bill. When none applies, the format stays empty and the request is built without one.
    if (data->device()->isCloudPdfPrinter())
        format = QStringLiteral("Pdf");
    else if (data->device()->isCloudUsbPrinter())
        format = mw_settings::kPrinterType.get(data->deviceSettings());
    else if (data->currentInvoice().email) {
        const std::optional<QString> stored
            = data->prefs() ? pref::kImageFormatEmail.get(*data->prefs()) : std::nullopt;
        format = stored.value_or(QStringLiteral("Png"));
    }

    // 5. Instant-payment data belong on a proforma sale only.
    {
        const Invoice &bill = data->currentInvoice();
        const bool proformaSale = bill.invoiceType == InvoiceType::Proforma
            && bill.transactionType == TransactionType::Sale;
        // A bill that is not a proforma sale loses payment data still attached to it, for instance
        // after its type was changed. A proforma sale with the preference off keeps what it has.
        if (!proformaSale) {
            if (bill.nbsIpsQrCodeData)
                data->bill()->setNbsIpsQrCodeData(std::nullopt);
        } else if (data->prefs() && pref::kIpsQrEnabled.isOn(*data->prefs())) {
            const Json settings = pref::kIpsQrSettings.objectOrEmpty(*data->prefs());
            const NbsIpsQrCodeData fromSettings = NbsIpsQrCodeData::fromJson(settings);
            // The bill's own data are the base, and the four fields below are overwritten only
            // where the settings have a value. An account number missing from the settings
            // therefore leaves the bill's number standing.
            NbsIpsQrCodeData qr = bill.nbsIpsQrCodeData.value_or(fromSettings);
            if (fromSettings.accountNumber)
                qr.accountNumber = fromSettings.accountNumber;
            if (fromSettings.businessName)
                qr.businessName = fromSettings.businessName;
            if (fromSettings.address)
                qr.address = fromSettings.address;
            if (fromSettings.city)
                qr.city = fromSettings.city;
            data->bill()->setNbsIpsQrCodeData(qr);
        }
    }

    // 6. The request, from a copy of the bill.
    const Invoice sending = data->currentInvoice();
    std::optional<mw::AdvancePaidMap> advancePaid;
    if (const auto &map = data->bill()->advancePaidMap())
        advancePaid = *map;
    const mw::IssuingRequest request
        = mw::issuingRequest(sending, data->issuingState(), data->bill()->pendingInvoiceResult(),
                             advancePaid, shared, format, zelpTransactionId);

    // 7. The journal's newest entry before it leaves, and the request held until its
    // outcome is known (written to the store first, for a crash on the way).
    const mw::LastReceiptAnswer before = co_await mw::askLastTransaction();
    if (!self || !m_data)
        co_return Result::NotIssued;
    UnconfirmedReceipt held;
    // Created once and stored with the request. A later repeat goes out under the same id, which
    // is what lets the middleware recognise it.
    held.requestId = QString::fromLatin1(HttpUtils::newRequestId());
    held.path = request.path;
    held.body = request.body;
    held.timeoutMs = request.timeout.count();
    // Taken from the same copy the request was built from, so that the later comparison with the
    // journal describes what was really sent, even if the bill has changed meanwhile.
    held.sent = receipt_match::sentReceiptOf(sending, QDateTime::currentDateTime());
    held.journalBefore = receipt_match::markOf(before);
    // Kept because the table may no longer be the current position when the outcome becomes known,
    // above all after a restart.
    if (const std::optional<Position> &position = data->currentPosition())
        held.positionId = position->id;
    // A gateway transaction takes precedence over the card check. The kind of hold decides how
    // settleHeldPayment stops the payment later.
    if (zelpTransactionId && !zelpTransactionId->isEmpty()) {
        held.hold = UnconfirmedReceipt::Hold::Gateway;
        held.gatewayTransactionId = *zelpTransactionId;
    } else if (mw::paysOnCardTerminal(sending, data->deviceSettings())) {
        held.hold = UnconfirmedReceipt::Hold::Card;
    }
    data->holdUnconfirmedReceipt(held);
    m_requestSent = true;
    const Result code = co_await send(std::move(held));
    co_return code;
}

// Sends a request that is already held and sorts the answer: success, possibly arrived, or refused
// or never sent. Only the middle case keeps the receipt held. The request is taken by value,
// because a reference could dangle while the coroutine is suspended.
QCoro::Task<Result> BillIssuing::send(UnconfirmedReceipt request)
{
    const QPointer<BillIssuing> self(this);
    mw::IssuingRequest sending{request.path, request.body, std::chrono::milliseconds(request.timeoutMs)};
    const MwResult<InvoiceResult> answer
        = co_await mw::sendIssuingRequest(std::move(sending), request.requestId);
    if (!self || !m_data)
        co_return Result::NotIssued;
    // Emitted for failures and time-outs too, and before any dialog that follows.
    Q_EMIT requestAnswered();

    if (answer.ok()) {
        // Released before issued runs: the outcome is known, and a USB print that fails afterwards
        // must not make the next press ask about this receipt again.
        m_data->releaseUnconfirmedReceipt();
        InvoiceResult result = answer.value();
        const Result code = co_await issued(std::move(result));
        co_return code;
    }
    // A success reply that cannot be read, a time-out, a connection lost on the way: it may
    // have been signed.
    if (answer.mayHaveArrived()) {
        if (answer.outcome() == HttpOutcome::unreadableReply)
            HttpUtils::debugLog(QStringLiteral("printInvoice: ") + answer.error().message);
        // With false, settle may ask the journal but not send again. This ends the chain of send
        // and settle, so one press calls send at most once.
        const Result code = co_await settle(false);
        co_return code;
    }

    // The middleware answered, or nothing left the register: the outcome is known.
    m_data->releaseUnconfirmedReceipt();
    m_data->notifyListeners();
    const ErrorResponse &error = answer.error();
    if (error.outcome == HttpOutcome::notSent) {
        QString text = l10n::tr(QStringLiteral("issuingNoConnection"));
        // The transport's own message goes into the details, apart from the plain text for the
        // cashier.
        std::optional<QString> details = error.message;
        co_await alert(std::move(text), std::nullopt, std::move(details));
        co_return Result::NotIssued;
    }
    ErrorResponse refusal = error;
    const Result code = co_await failed(std::move(refusal));
    co_return code;
}

// Finds out what became of the held receipt, in a fixed order: stop a payment still waiting, then
// read the journal, then judge. afterPress is true when the cashier has pressed again; only then,
// and only with a readable journal, is the same request repeated. Ending with a message here
// leaves the receipt held for the next press.
QCoro::Task<Result> BillIssuing::settle(bool afterPress)
{
    const QPointer<BillIssuing> self(this);
    // A card or gateway payment still held could sign the request after the cashier was
    // told anything: it is stopped first.
    const bool settled = co_await settleHeldPayment();
    if (!self || !m_data)
        co_return Result::NotIssued;
    if (!settled) {
        m_data->notifyListeners();
        QString text = l10n::tr(QStringLiteral("issuingPaymentNotStopped"));
        co_await alert(std::move(text));
        co_return Result::NotIssued;
    }
    const std::optional<UnconfirmedReceipt> held = m_data->unconfirmed()->receipt();
    // settleHeldPayment also answers true when nothing is held, and another answer may have
    // released the receipt during the wait.
    if (!held)
        co_return Result::NotIssued;

    // No answer is no proof that nothing was signed: the journal first.
    const mw::LastReceiptAnswer now = co_await mw::askLastTransaction();
    if (!self || !m_data)
        co_return Result::NotIssued;
    const receipt_match::Verdict verdict = receipt_match::judge(held->journalBefore, held->sent, now);
    if (verdict == receipt_match::Verdict::Issued) {
        TransactionResponse entry = *now.entry;
        const Result code = co_await issuedAccordingToJournal(std::move(entry));
        co_return code;
    }
    if (!afterPress || verdict == receipt_match::Verdict::Unknown) {
        m_data->notifyListeners();
        QString text = l10n::tr(afterPress ? QStringLiteral("issuingJournalUnreadable")
                                           : QStringLiteral("issuingOutcomeUnknown"));
        co_await alert(std::move(text));
        co_return Result::NotIssued;
    }
    // Not in the journal (yet): the same request again. The middleware answers a RequestId
    // it has seen with that request's result, so this cannot sign the bill a second time.
    const Result code = co_await send(*held);
    co_return code;
}

// Answers true when no payment is left waiting: it was stopped now or earlier, or there was none.
// On false the callers do not ask the journal, since a payment still running could have the bill
// signed after the look.
QCoro::Task<bool> BillIssuing::settleHeldPayment()
{
    const QPointer<BillIssuing> self(this);
    if (!m_data)
        co_return false;
    std::optional<UnconfirmedReceipt> held = m_data->unconfirmed()->receipt();
    if (!held || held->hold == UnconfirmedReceipt::Hold::None || held->holdSettled)
        co_return true;
    bool stopped = false;
    if (held->hold == UnconfirmedReceipt::Hold::Card) {
        stopped = co_await mw::stopCardPayment();
    } else {
        // Cancelled, or already paid, refused or expired: either way no longer waiting.
        const IpsGatewayResult reply = co_await mw::ipsGatewayCancel(held->gatewayTransactionId);
        stopped = reply.outcome == HttpOutcome::answered;
    }
    if (!self || !m_data)
        co_return false;
    if (!stopped)
        co_return false;
    // The request may have been settled meanwhile by another answer.
    std::optional<UnconfirmedReceipt> still = m_data->unconfirmed()->receipt();
    // The id is compared so that the mark cannot land on a different receipt held since. Storing
    // it back lets a later attempt skip the stopping.
    if (still && still->requestId == held->requestId) {
        still->holdSettled = true;
        m_data->unconfirmed()->hold(*still);
    }
    co_return true;
}

// Takes up a receipt that an earlier run of the program left held. It uses the same lock as
// printInvoice, so a press meanwhile gets Busy, and it does nothing while a bill is being issued.
QCoro::Task<> BillIssuing::settleLeftOver()
{
    const QPointer<BillIssuing> self(this);
    if (!m_data || m_running || !m_data->unconfirmed()->leftByEarlierRun())
        co_return;
    setRunning(true);
    // Set before the work starts, so it stands even if tellLeftOver throws.
    m_data->unconfirmed()->setToldAfterRestart();
    QString failure;
    try {
        co_await tellLeftOver();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        HttpUtils::debugLog(QStringLiteral("settleLeftOver: ") + failure);
    setRunning(false);
}

// Tells the cashier what became of the left-over receipt. Unlike settle it never repeats the
// request. It expects a held receipt and valid data, which settleLeftOver has checked just before.
QCoro::Task<> BillIssuing::tellLeftOver()
{
    const QPointer<BillIssuing> self(this);
    const std::optional<UnconfirmedReceipt> held = m_data->unconfirmed()->receipt();
    double total = 0;
    // Summed from the stored lines, not from the current bill, which may be a different one by
    // now. The amount lets the cashier recognise the sale in the message.
    for (const Item &line : held->sent.request.items)
        total += line.totalAmount;
    const QString amount = getDoubleInPriceFormat(bringToDecimals(total, 2));
    const bool settled = co_await settleHeldPayment();
    if (!self || !m_data)
        co_return;
    // Stays empty when the payment could not be stopped; the verdict is then Unknown without the
    // journal being asked.
    std::optional<mw::LastReceiptAnswer> now;
    if (settled)
        now = co_await mw::askLastTransaction();
    if (!self || !m_data)
        co_return;
    const receipt_match::Verdict verdict = now ? receipt_match::judge(held->journalBefore, held->sent, *now)
                                               : receipt_match::Verdict::Unknown;
    if (verdict == receipt_match::Verdict::Issued) {
        const QString number = now->entry->invoiceResponse.invoiceNumber.value_or(QString());
        m_data->releaseUnconfirmedReceipt();
        m_data->rememberLastReceipt(number, std::nullopt);
        // The table the bill belonged to is closed as after any receipt.
        if (held->positionId && !m_data->currentPosition()) {
            // Fetched only when no position is current, so a table that is already open is not
            // replaced.
            const std::optional<Position> position = co_await mw::getPosition(*held->positionId);
            if (!self || !m_data)
                co_return;
            m_data->setCurrentPosition(position);
        }
        co_await m_data->closePosition();
        if (!self || !m_data)
            co_return;
        QString text = l10n::tr(QStringLiteral("issuingRestartIssued"),
                                {{QStringLiteral("p"), amount}, {QStringLiteral("t"), number}});
        std::optional<QString> title = l10n::tr(QStringLiteral("info"));
        co_await alert(std::move(text), std::move(title));
    } else {
        // The receipt is not released in this branch, so the next press goes through settle first.
        QString text = l10n::tr(settled ? QStringLiteral("issuingRestartUnknown")
                                        : QStringLiteral("issuingPaymentNotStopped"),
                                {{QStringLiteral("p"), amount}});
        co_await alert(std::move(text));
    }
}

bool BillIssuing::hasUnconfirmed() const
{
    return m_data && m_data->unconfirmed()->isHeld();
}

// Works out how the payment step will go, without sending the bill or changing it. If the data
// disappear during a wait, the plan comes back as far as it was filled.
QCoro::Task<Plan> BillIssuing::plan()
{
    const QPointer<BillIssuing> self(this);
    Plan plan;
    if (!m_data)
        co_return plan;
    DataService *data = m_data;
    const Invoice &bill = data->currentInvoice();
    const bool sale = bill.transactionType == TransactionType::Sale;
    // With a total of 100 and 80 paid, the difference of 20 counts as too little. Bringing it to
    // two decimals keeps a tiny floating-point remainder from counting. A bill without payments is
    // left out, because issue gives it a default payment.
    plan.paidTooLittle = !bill.payment.isEmpty()
        && (bill.invoiceType == InvoiceType::Normal || bill.invoiceType == InvoiceType::Training)
        && sale && bringToDecimals(data->currentSum() - data->currentPaymentSum(), 2) > 0;
    const Preferences *prefs = data->prefs();
    // Looked at before the card terminal: this branch returns in each case, so such a bill never
    // gets the card route.
    if (data->hasInstantPaymentForIps() && data->device()->isZelpEnabled()) {
        // Each is kept by its client after the first answer.
        const bool camera = co_await data->hasCamera();
        if (!self || !m_data)
            co_return plan;
        const bool scan = co_await mw::isIpsSkenirajAllowed();
        if (!self || !m_data)
            co_return plan;
        const bool show = co_await mw::isIpsPokaziAllowed();
        plan.ipsScan = scan;
        // Showing needs a camera besides the permission, while scanning depends on its permission
        // alone. One of the two is enough for the gateway route.
        plan.ipsShow = camera && show;
        plan.route = plan.ipsScan || plan.ipsShow ? PaymentRoute::Gateway : PaymentRoute::NoIpsMethod;
        co_return plan;
    }
    // A bill without payments is paid by the default type when it is issued.
    const bool card = data->isCardTerminalInvoice()
        || (bill.payment.isEmpty() && prefs
            && pref::kDefaultPaymentType.value(*prefs) == getInt(PaymentType::Card));
    if (card) {
        plan.route = PaymentRoute::CardTerminal;
        plan.showCardWaiting = prefs && pref::kPrefPtEnabled.isOn(*prefs);
    }
    co_return plan;
}

// Cloud operation, a bill with an email address and a shared receipt need no local printer, so
// they pass without a status request. Otherwise a printer that is not ready is reported here, and
// callers add no message of their own.
QCoro::Task<bool> BillIssuing::printerReady(bool shared)
{
    const QPointer<BillIssuing> self(this);
    if (!m_data)
        co_return false;
    if (DataService::isCloud() || hasEmail(m_data->currentInvoice()) || shared)
        co_return true;
    const Json status = co_await mw::getStatus();
    if (!self || !m_data)
        co_return false;
    // Each level is tested for being an object, because value() of the JSON library throws on
    // other types. An unexpected reply thus ends in the alert below instead of an exception.
    const Json printer = status.is_object() ? status.value("printerStatus", Json::object())
                                            : Json::object();
    const Json code = printer.is_object() ? printer.value("status", Json(nullptr)) : Json(nullptr);
    // Only the number 0 means ready. A status of 3 leads to the key "printErr3" with the
    // description as {p}, and a missing status counts as not ready.
    if (code.is_number() && code.get<double>() == 0)
        co_return true;
    HttpUtils::debugLog(HttpUtils::maskedBodyText(QString::fromStdString(status.dump())));
    const Json description = printer.is_object() ? printer.value("description", Json(""))
                                                 : Json("");
    const QString key = QStringLiteral("printErr") + codeText(code);
    const QString p = description.is_string() ? codeText(description) : QString();
    QString text = statusMessage(key, p);
    co_await alert(std::move(text));
    co_return false;
}

// Runs only the printer check and the fiscal rules, under the same lock as printInvoice. Issued
// here means that both passed; nothing has been sent, held or filled in.
QCoro::Task<Result> BillIssuing::checkBeforeIssuing(std::optional<bool> share)
{
    if (m_running)
        co_return Result::Busy;
    const QPointer<BillIssuing> self(this);
    setRunning(true);
    Result result = Result::NotIssued;
    QString failure;
    try {
        const bool ready = co_await printerReady(share.value_or(false));
        if (!self)
            co_return Result::NotIssued;
        if (ready && m_data) {
            result = Result::Issued;
            if (const std::optional<QString> problem = m_data->validateInvoice()) {
                QString text = *problem;
                co_await alert(std::move(text));
                if (!self)
                    co_return Result::Invalid;
                result = Result::Invalid;
            }
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return Result::NotIssued;
    if (!failure.isEmpty()) {
        HttpUtils::debugLog(QStringLiteral("checkBeforeIssuing: ") + failure);
        QString text = trP(QStringLiteral("printError"), failure);
        co_await alert(std::move(text));
        if (!self)
            co_return Result::NotIssued;
    }
    setRunning(false);
    co_return result;
}

// Follows a successful reply. The number is remembered and the pending result dropped before the
// USB printing, so both are settled even if the print fails.
QCoro::Task<Result> BillIssuing::issued(InvoiceResult result)
{
    const QPointer<BillIssuing> self(this);
    DataService *data = m_data;
    const std::optional<QString> pdf
        = data->device()->isCloudPdfPrinter() ? result.invoiceImagePdfBase64 : std::nullopt;
    data->rememberLastReceipt(result.invoiceNumber.value_or(QString()), pdf);
    data->bill()->setPendingInvoiceResult(std::nullopt);
    if (data->device()->isCloudUsbPrinter()) {
        InvoiceResult printing = result;
        const bool printed = co_await printOnUsb(std::move(printing));
        if (!self)
            co_return Result::NotIssued;
        // The receipt is signed and only its print is missing. NotCompleted makes issueCurrentBill
        // clear the bill, where NotIssued would leave it there to be issued again.
        if (!printed)
            co_return Result::NotCompleted;
    }
    co_return Result::Issued;
}

// Finishes a receipt whose reply was lost but which the journal shows as signed. There is no
// rendered image to work with, so no PDF is remembered and nothing is printed on USB.
QCoro::Task<Result> BillIssuing::issuedAccordingToJournal(TransactionResponse entry)
{
    const QPointer<BillIssuing> self(this);
    const QString number = entry.invoiceResponse.invoiceNumber.value_or(QString());
    // A restored bill knows its table only from the held request.
    const std::optional<UnconfirmedReceipt> held = m_data->unconfirmed()->receipt();
    // Comes after the copy above, because the table's id is still needed once the stored receipt
    // is gone.
    m_data->releaseUnconfirmedReceipt();
    if (held && held->positionId && !m_data->currentPosition()) {
        const std::optional<Position> position = co_await mw::getPosition(*held->positionId);
        if (!self || !m_data)
            co_return Result::NotIssued;
        m_data->setCurrentPosition(position);
    }
    m_data->rememberLastReceipt(number, std::nullopt);
    m_data->bill()->setPendingInvoiceResult(std::nullopt);
    m_data->notifyListeners();
    QString text = trP(QStringLiteral("issuingFoundInJournal"), number);
    std::optional<QString> title = l10n::tr(QStringLiteral("info"));
    co_await alert(std::move(text), std::move(title));
    if (!self)
        co_return Result::NotIssued;
    co_return Result::Issued;
}

// Turns a refusal into one alert and a result. Without a status code, the field codes decide
// between a general failure, a missing PIN and a list of the fields. With one, the code picks the
// text: 500 looks up "printErr500".
QCoro::Task<Result> BillIssuing::failed(ErrorResponse error)
{
    const bool fieldCodes = error.modelState && !error.modelState->isEmpty();
    if (!error.statusCode) {
        if (!fieldCodes) {
            QString text = l10n::tr(QStringLiteral("errorLpfr"));
            co_await alert(std::move(text));
            co_return Result::NotIssued;
        }
        // Told apart by the start of the message, so that the caller gets NeedsPin and not a plain
        // refusal.
        if (error.message.startsWith(QLatin1String("PIN"))) {
            QString text = l10n::tr(QStringLiteral("requiredPinAlert"));
            co_await alert(std::move(text));
            co_return Result::NeedsPin;
        }
        const std::optional<QString> fields = errorResponseToString(error);
        QString text = fields ? *fields : trP(QStringLiteral("printError"), error.message);
        co_await alert(std::move(text));
        co_return Result::NotIssued;
    }
    const QString key = QStringLiteral("printErr") + QString::number(*error.statusCode);
    // Tested before the signed result below, so this message leads to NeedsPin whatever else the
    // reply carries.
    if (error.message.contains(QLatin1String("Missing VPFR PAC"))) {
        QString text = l10n::tr(QStringLiteral("requiredPacAlert"));
        co_await alert(std::move(text));
        co_return Result::NeedsPin;
    }
    if (error.invoiceResponse) {
        // Signed but not completed: the next issuing of this bill sends the result back, so
        // that the middleware completes it instead of signing it again.
        if (m_data)
            m_data->bill()->setPendingInvoiceResult(error.invoiceResponse);
        QString text = statusMessage(key, error.message);
        co_await alert(std::move(text));
        co_return Result::NotCompleted;
    }
    QString text = statusMessage(key, error.message);
    co_await alert(std::move(text));
    co_return Result::NotIssued;
}

// Prints the referenced receipt first, if the reply has one, and then the receipt itself. True
// only when every image needed was there and was printed; a failed first print ends it before the
// second.
QCoro::Task<bool> BillIssuing::printOnUsb(InvoiceResult result)
{
    const QPointer<BillIssuing> self(this);
    if (!m_rawPrinter)
        co_return false;
    const QString type = m_data->device()->cloudUsbPrinterType();
    const qint64 delaySeconds
        = kReceiptsDelay.get(m_data->deviceSettings()).value_or(kDefaultReceiptsDelaySeconds);
    if (result.refInvoiceResponse) {
        const std::optional<QString> image = imageOf(*result.refInvoiceResponse, type);
        if (!image)
            co_return false;
        // A local copy keeps the callable alive during the wait, even if the member is replaced or
        // this object is destroyed.
        const RawPrinter printer = m_rawPrinter;
        QByteArray bytes = QByteArray::fromBase64(image->toLatin1());
        const bool printed = co_await printer(std::move(bytes));
        if (!self || !printed)
            co_return false;
        // Keeps the second receipt from following at once; without a setting the pause is 5
        // seconds before scaling.
        co_await QCoro::sleepFor(timeouts::scaled(std::chrono::seconds(delaySeconds)));
        if (!self)
            co_return false;
    }
    const std::optional<QString> image = imageOf(result, type);
    if (!image)
        co_return false;
    const RawPrinter printer = m_rawPrinter;
    QByteArray bytes = QByteArray::fromBase64(image->toLatin1());
    const bool printed = co_await printer(std::move(bytes));
    // Also false when this object was destroyed during the print, even if the paper came out.
    co_return self && printed;
}

// Takes its texts by value, so they outlive the caller's temporaries while the coroutine is
// suspended. Callers continue once the bridge has finished the alert; without a bridge it returns
// at once and the message is not shown.
QCoro::Task<> BillIssuing::alert(QString message, std::optional<QString> title,
                                 std::optional<QString> details)
{
    UiBridge *ui = m_ui ? m_ui : UiBridge::instance();
    if (!ui)
        co_return;
    UiBridge::Alert request;
    request.message = std::move(message);
    request.title = std::move(title);
    request.details = std::move(details);
    co_await ui->alert(std::move(request));
}
