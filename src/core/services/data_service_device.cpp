// Device sign-in, device data and settings getters, the customer-display feed.
#include "core/services/data_service.h"

#include "core/models/api_request/error_response.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "core/text/money.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/retry.h"
#include "core/middleware/time_outs.h"

#include <QLoggingCategory>
#include <QPointer>

#include <utility>

#include <qcoro/qcorotimer.h>

// Signs the device in, loads and saves its settings, works out which tabs and payment routes fit
// the cashier and the bill, and feeds the buyer's display. Sign-in runs from getAuthData through
// getDeviceData to getTokenRetry, and its progress and outcome are written to m_device. Display
// messages are built from the current bill and posted detached, so a sale does not wait for them.
// The screen questions are answered from the bill, the cashier, the preferences and the device
// state without asking the middleware.
Q_LOGGING_CATEGORY(lcDevice, "esir.device")

namespace {

// A 403 is treated like a 401; a status without its own branch, such as 500, ends in the last key.
QString errorKeyOf(int status)
{
    if (status == 401 || status == 403)
        return QStringLiteral("deviceRegisteredErrorAuthFailed");
    if (status == 409)
        return QStringLiteral("deviceRegisteredErrorConflict");
    return QStringLiteral("deviceRegisteredErrorOther");
}

// Why one GET device attempt failed, in words for the local log (never a body: the
// reply of a middleware may carry secrets, and its own log line masks them).
QString failureText(const std::exception_ptr &failure)
{
    auto outcomeText = [](HttpOutcome outcome) {
        switch (outcome) {
        case HttpOutcome::answered:
            return QStringLiteral("answered with an error status");
        case HttpOutcome::timedOut:
            return QStringLiteral("no answer within the time-out");
        case HttpOutcome::transportFailure:
            return QStringLiteral("not reachable (connection failed)");
        case HttpOutcome::unreadableReply:
            return QStringLiteral("unreadable reply");
        case HttpOutcome::notSent:
            return QStringLiteral("request not sent");
        }
        // The switch has no default, so a compiler can warn when an outcome is added; this line
        // serves a value outside the listed ones.
        return QStringLiteral("failed");
    };
    // Rethrowing is how the type inside an exception_ptr is recovered. The pointer must not be
    // null, and the specific handlers must stay above std::exception, which would otherwise catch
    // first whatever derives from it.
    try {
        std::rethrow_exception(failure);
    } catch (const PosMwUtils::RetrySignal &e) {
        return outcomeText(e.outcome());
    } catch (const HttpException &e) {
        return outcomeText(e.outcome()) + QStringLiteral(" (status %1)").arg(e.response().status);
    } catch (const UnreadableReplyError &e) {
        return QStringLiteral("unreadable reply: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

// ---- device sign-in ----

QCoro::Task<> DataService::getAuthData(bool forceFetch)
{
    m_device->startRegistration();
    QString errorKey;
    try {
        // The token is asked for only after the device data has arrived; a throw here skips it and
        // goes straight to the handlers.
        co_await getDeviceData();
        AuthData auth = co_await getTokenRetry(forceFetch);
        m_device->registrationSucceeded(std::move(auth));
    } catch (const HttpException &failure) {
        // Only an HttpException carries a status to choose the key by; the two handlers below use
        // the general key.
        errorKey = errorKeyOf(failure.response().status);
        qCWarning(lcDevice).noquote() << "Device sign-in failed at" << HttpUtils::baseUrl() << ":"
                                      << failureText(std::current_exception());
    } catch (const std::exception &failure) {
        HttpUtils::debugLog(QStringLiteral("getAuthData failed: ") + QString::fromUtf8(failure.what()));
        qCWarning(lcDevice).noquote() << "Device sign-in failed at" << HttpUtils::baseUrl() << ":"
                                      << failureText(std::current_exception());
        errorKey = QStringLiteral("deviceRegisteredErrorOther");
    } catch (...) {
        HttpUtils::debugLog(QStringLiteral("getAuthData failed: unknown failure"));
        qCWarning(lcDevice).noquote() << "Device sign-in failed at" << HttpUtils::baseUrl() << ": unknown failure";
        errorKey = QStringLiteral("deviceRegisteredErrorOther");
    }
    // The key is empty only if the try block ran to its end, because each handler sets one. A
    // failed sign-in is therefore not thrown to the caller but read from the device state.
    if (!errorKey.isEmpty())
        m_device->registrationFailed(errorKey);
    notifyListeners();
}

QCoro::Task<> DataService::getDeviceData()
{
    // A middleware that is still starting is waited for; every failed attempt is counted
    // in the device state so the intro can say what is wrong while it waits.
    QPointer<DataService> self(this);
    // Tracked apart from the service because the device state is written right after a wait,
    // before self is looked at.
    QPointer<DeviceState> device(m_device);
    // The loop has no condition of its own: it ends by a co_return or by an exception from the
    // body.
    for (int attempt = 1;; ++attempt) {
        // Carries the failure out of the handler, since C++ forbids co_await inside a catch block
        // and the pause before the next attempt is a wait.
        std::exception_ptr failure;
        try {
            Json data = co_await PosMwUtils::getDevice();
            if (device)
                device->setDeviceData(std::move(data));
            co_return;
        } catch (const UnreadableReplyError &) {
            // The middleware answered, with something that is no device record: asking
            // again gets the same, so the sign-in fails now instead of after minutes.
            if (device)
                device->deviceAttemptFailed(failureText(std::current_exception()));
            qCWarning(lcDevice).noquote() << "GET device at" << HttpUtils::baseUrl()
                                          << "gave an unreadable reply; not asked again";
            // Leaves the loop with the same exception, so the pause and the attempt limit below do
            // not apply to it.
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        const QString reason = failureText(failure);
        if (device)
            device->deviceAttemptFailed(reason);
        // The first failure and then every tenth, so a long wait keeps the log short.
        if (attempt == 1 || attempt % 10 == 0 || attempt >= timeouts::kDeviceDataAttempts)
            qCWarning(lcDevice).noquote() << QStringLiteral("GET device at %1 failed (attempt %2 of %3): %4")
                                                 .arg(HttpUtils::baseUrl())
                                                 .arg(attempt)
                                                 .arg(timeouts::kDeviceDataAttempts)
                                                 .arg(reason);
        // Attempts count from 1, so the last failure is thrown without another pause: with a limit
        // of 3 there would be three requests and two pauses.
        if (attempt >= timeouts::kDeviceDataAttempts)
            std::rethrow_exception(failure);
        co_await QCoro::sleepFor(timeouts::scaled(timeouts::kDeviceDataRetryDelay));
        // The service may have been destroyed during the pause; then no further request is made.
        if (!self)
            co_return;
    }
}

QCoro::Task<AuthData> DataService::getTokenRetry(bool forceFetch)
{
    // Only the first attempt may force the middleware to fetch the token anew.
    auto first = std::make_shared<bool>(forceFetch);
    // The flag sits behind a shared pointer so that copies of this lambda still share one flag.
    // With forceFetch true the calls pass true, then false, false and so on.
    auto attempt = [first]() {
        const bool force = *first;
        *first = false;
        return PosMwUtils::getDeviceToken(force);
    };
    AuthData auth = co_await retry(timeouts::kDeviceTokenAttempts, attempt,
                                   timeouts::scaled(timeouts::kDeviceTokenRetryDelay));
    co_return auth;
}

QCoro::Task<> DataService::loadDeviceSettings()
{
    PosMwUtils::OrError<Json> reply = co_await PosMwUtils::getSettings();
    // get_if gives null when the reply holds an error; the settings already in the device state
    // then stay as they were.
    if (Json *settings = std::get_if<Json>(&reply))
        m_device->setDeviceSettings(std::move(*settings));
}

QCoro::Task<MwResult<bool>> DataService::saveDeviceSettings(Json partial)
{
    QPointer<DataService> self(this);
    // The request takes partial by move, so this copy is what remains to be merged into the local
    // settings afterwards.
    const Json body = partial;
    PosMwUtils::OrError<bool> reply = co_await PosMwUtils::setSettingsFromMap(std::move(partial));
    if (const ErrorResponse *error = std::get_if<ErrorResponse>(&reply))
        co_return MwResult<bool>::failure(*error);
    // Local settings change only after the middleware accepted the request, so a refused save
    // leaves them alone. If the service is gone by now the save still counts, and success is
    // returned.
    if (self) {
        m_device->patchDeviceSettings(body);
        notifyListeners();
    }
    co_return MwResult<bool>::success(true);
}

QCoro::Task<bool> DataService::hasCamera()
{
    // Only a definite yes or no is remembered; it then answers later calls without a request.
    if (m_hasCamera)
        co_return *m_hasCamera;
    QPointer<DataService> self(this);
    const std::optional<bool> answer = co_await PosMwUtils::hasCamera();
    if (!self)
        co_return false;
    // An empty answer is returned as false but not stored, so the next call asks again. If a
    // parallel call has stored an answer meanwhile, that one stays.
    if (answer && !m_hasCamera)
        m_hasCamera = answer;
    co_return answer.value_or(false);
}

// ---- cloud mode ----

bool DataService::isCloud()
{
    return DeviceState::isCloud();
}

// ---- transactions screen ----

QStringList DataService::transactionTabKinds() const
{
    // Kinds are added in a fixed order: fiscal, purchase, sales, despatch. Purchase and sales come
    // and go together, and without a cashier the list is empty, as the despatch check needs one
    // too.
    const std::optional<Cashier> &signedIn = cashier();
    QStringList kinds;
    if (signedIn && signedIn->hasRights(QStringLiteral("transactions"), QStringLiteral("invoiceOverview")))
        kinds << QStringLiteral("fiscal");
    if (signedIn
        && signedIn->hasRights(QStringLiteral("transactions"), QStringLiteral("eInvoiceOverview"))
        && m_device->hasEfakturaAndApi())
        kinds << QStringLiteral("purchase") << QStringLiteral("sales");
    if (m_device->hasEOtpremnicaAndApi() && hasEDespatchOverviewRight())
        kinds << QStringLiteral("despatch");
    return kinds;
}

bool DataService::hasEDespatchOverviewRight() const
{
    return cashier()
           && cashier()->hasRightsInherited(QStringLiteral("transactions"),
                                            QStringLiteral("eDespatchOverview"));
}

void DataService::countTabs()
{
    // A snapshot: after a change of cashier, rights or device settings it is right again only once
    // this has been called anew.
    m_tabLength = int(transactionTabKinds().size());
}

// ---- instant payment and card terminal ----

double DataService::instantPaymentAmount() const
{
    // A mobile payment already on the bill settles the amount, and the first one found wins.
    for (const Payment &payment : m_bill->payments()) {
        if (payment.paymentType == PaymentType::MobileMoney)
            return payment.amount;
    }
    // From here on the amount is only a proposal, made when the bill has no payments yet and
    // mobile money is the default type. Any other payment on the bill gives 0.
    if (!m_bill->payments().isEmpty() || !m_prefs
        || pref::kDefaultPaymentType.get(*m_prefs) != getInt(PaymentType::MobileMoney))
        return 0;
    // A normal bill asks for what the advance has not covered: a sum of 1200 with 200.50 paid
    // leaves 999.50. A missing map, key or value counts as nothing paid.
    if (currentInvoice().invoiceType == InvoiceType::Normal) {
        double paid = 0;
        if (const auto &advancePaidMap = m_bill->advancePaidMap()) {
            const auto it = advancePaidMap->constFind(QStringLiteral("advancePaid"));
            if (it != advancePaidMap->cend() && *it)
                paid = **it;
        }
        return bringToDecimals(currentSum() - paid, 2);
    }
    // An advance bill asks for the sum of its parts, so parts of 100 and 50 give 150; without
    // parts it is 0.
    if (currentInvoice().invoiceType == InvoiceType::Advance) {
        double sum = 0;
        if (const auto &advancePayments = m_bill->advancePayments()) {
            for (const AdvancePayment &part : *advancePayments)
                sum += part.amount;
        }
        return sum;
    }
    return 0;
}

bool DataService::hasInstantPaymentForIps() const
{
    const InvoiceType type = currentInvoice().invoiceType;
    return (type == InvoiceType::Normal || type == InvoiceType::Advance)
           && currentInvoice().transactionType == TransactionType::Sale
           && instantPaymentAmount() > 0;
}

bool DataService::isCardTerminalInvoice() const
{
    // One card payment is enough, also when the bill is split over several types.
    for (const Payment &payment : m_bill->payments()) {
        if (payment.paymentType == PaymentType::Card)
            return true;
    }
    return false;
}

// ---- small setters ----

void DataService::setLegacyInputFocus(bool value)
{
    // An empty text counts as the standard input too.
    const QString inputType = m_prefs ? pref::kBillInputType.value(*m_prefs)
                                      : pref::kBillInputType.absent();
    if (inputType.isEmpty() || inputType == pref::kBillInputType.absent())
        return;
    // Reached only when an input type other than the standard one is chosen.
    m_keypad->setFocus(value);
}

bool DataService::isExtendedBarcode27() const
{
    return m_prefs ? pref::kExtendedBarcode27.value(*m_prefs) : pref::kExtendedBarcode27.absent();
}

bool DataService::setExtendedBarcode27(bool value)
{
    // Without a preference store nothing is written and the answer is false.
    return m_prefs && pref::kExtendedBarcode27.set(*m_prefs, value);
}

// ---- customer display ----

namespace {

// "Juice /l" gives "Juice " and "l"; a name without "/" is all unit.
std::pair<QString, QString> splitNameAndUnit(const QString &name)
{
    // Only the last slash separates the unit: "Mix 1/2 /kg" gives "Mix 1/2 " and "kg".
    // QString::split returns at least one piece here, even for an empty name, so takeLast has
    // something to take.
    QStringList pieces = name.split(u'/');
    const QString unit = pieces.takeLast();
    return {pieces.join(u'/'), unit};
}

bool displayEnabled(const std::optional<Json> &settings)
{
    return mw_settings::kDisplayEnabled.isOn(settings);
}

// The event is a parameter of the coroutine lambda and not a capture: parameters live in the
// coroutine frame, while captures would die with the temporary lambda at the first suspension.
void postToDisplay(Json event)
{
    // The display is a courtesy to the buyer: its answer and its failures change nothing.
    async::startDetached(
        [](Json sent) -> QCoro::Task<> {
            try {
                co_await PosMwUtils::postDisplayEvent(std::move(sent));
            } catch (...) {
            }
        }(std::move(event)),
        QStringLiteral("postDisplayEvent"));
}

} // namespace

Json DataService::receiptUpdatedEvent(const Item &item) const
{
    double quantity = item.quantity;
    // The item may have been merged into an existing line, and the display shows the whole line:
    // adding 1 to a line of 2 reports 3. Without a line of the same name and price the item's own
    // quantity is sent.
    for (const Item &line : m_bill->lines()) {
        if (line.name == item.name && line.unitPrice == item.unitPrice) {
            quantity = line.quantity;
            break;
        }
    }
    const auto [name, unit] = splitNameAndUnit(item.name);
    Json event = Json::object();
    event["event"] = "ReceiptUpdated";
    event["itemName"] = name.toStdString();
    event["itemUnit"] = unit.toStdString();
    event["itemQuantity"] = quantity;
    event["itemAmount"] = quantity * item.unitPrice;
    event["totalAmount"] = currentSum();
    return event;
}

Json DataService::receiptRemovedEvent(const Item &item, double totalAmount)
{
    const auto [name, unit] = splitNameAndUnit(item.name);
    Json event = Json::object();
    // A removal uses the same event name as an update; the zero quantity and amount are what mark
    // it.
    event["event"] = "ReceiptUpdated";
    event["itemName"] = name.toStdString();
    event["itemUnit"] = unit.toStdString();
    event["itemQuantity"] = 0.0;
    event["itemAmount"] = 0;
    event["totalAmount"] = totalAmount;
    return event;
}

void DataService::sendToExternal(const Item &item)
{
    if (!displayEnabled(deviceSettings()))
        return;
    postToDisplay(receiptUpdatedEvent(item));
}

void DataService::sendRemoveExternal(const Item &item)
{
    if (!displayEnabled(deviceSettings()))
        return;
    // The line must already be off the bill here, so that the sum sent is what remains to be paid.
    postToDisplay(receiptRemovedEvent(item, currentSum()));
}

void DataService::cleanExternal()
{
    if (!displayEnabled(deviceSettings()))
        return;
    Json event = Json::object();
    event["event"] = "Welcome";
    postToDisplay(std::move(event));
}

QCoro::Task<> DataService::checkExternalApps()
{
    // This statement is what makes the body a coroutine; the task finishes without doing any work.
    co_return;
}
