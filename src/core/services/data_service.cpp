/*
 * Holds the register's shared state and passes most calls on to the parts it owns: the bill, the
 * cashier session, the device state and the unconfirmed request. One instance is the installed
 * one; installing another hands it to every follower whose context still lives. Holding an
 * unconfirmed receipt also locks the bill, and releasing it unlocks the bill, so the two states
 * move together. A receipt left over from an earlier run is restored in the constructor.
 */
#include "core/services/data_service.h"

#include "core/services/position_store.h"

#include "core/models/invoice/fiscal_enums.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/localization/localization.h"
#include "core/ui_bridge.h"
#include "core/text/enum_utils.h"

#include <QPointer>

#include <vector>

namespace {

DataService *g_installed = nullptr;

// A callback run for each newly installed state for as long as its context object lives.
struct Follower
{
    QPointer<QObject> context;
    std::function<void(DataService *)> follow;
};

std::vector<Follower> &followers()
{
    static std::vector<Follower> list;
    return list;
}

// Every state ever installed. Never destroyed: screens and pending tasks may still reach
// one while the process ends or after a test installed a fresh one.
std::vector<std::unique_ptr<DataService>> &installedStates()
{
    static std::vector<std::unique_ptr<DataService>> states;
    return states;
}

} // namespace

DataService::DataService(Preferences *prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_bill(new CurrentBill(this))
    , m_session(new CashierSession(this))
    , m_device(new DeviceState(this))
    , m_unconfirmed(new UnconfirmedIssuing(prefs, this))
    , m_keypad(new KeypadPending(this))
{
    // Connected before the restore below, so the bill put back there counts as a new generation
    // too. CurrentBill::setLines() also emits billReset() and so raises the number.
    connect(m_bill, &CurrentBill::billReset, this, [this] { ++m_billGeneration; });
    // A request left before the program stopped and its outcome is not known: its bill is
    // the bill until the journal or the middleware says what became of it.
    if (const std::optional<UnconfirmedReceipt> &left = m_unconfirmed->receipt()) {
        m_bill->replace(left->sent.request);
        m_bill->setLocked(true);
    }
    m_positionStore = new PositionStore(this);
}

DataService::~DataService() = default;

DataService *DataService::instance()
{
    // The first use installs a default state, so callers get a non-null pointer.
    if (!g_installed)
        install(std::make_unique<DataService>());
    return g_installed;
}

DataService *DataService::install(std::unique_ptr<DataService> fresh)
{
    // The state it replaces may outlive what it was given (a test's store): its own timed
    // work stops here.
    if (g_installed)
        g_installed->m_positionStore->retire();
    // Set before the followers run, so one that calls instance() gets the new state. The raw
    // pointer stays good because installedStates() keeps the object itself in place when the
    // vector grows.
    g_installed = fresh.get();
    installedStates().push_back(std::move(fresh));
    std::erase_if(followers(), [](const Follower &f) { return !f.context; });
    // A copy: a follower may add another.
    const std::vector<Follower> current = followers();
    for (const Follower &f : current) {
        // Checked again because an earlier follower in this loop may have destroyed the context.
        if (f.context)
            f.follow(g_installed);
    }
    return g_installed;
}

void DataService::followInstalled(QObject *context, std::function<void(DataService *)> follow)
{
    // Called once at once with the current state and only then added to the list. If instance()
    // has to install the first state here, this follower is not yet listed and so is not called
    // twice.
    follow(instance());
    followers().push_back(Follower{context, std::move(follow)});
}

void DataService::setPromotionApplier(promotion_utils::Applier applier)
{
    // An empty applier brings back the default one, so the member is never left empty by this
    // call.
    m_promotionApplier = applier ? std::move(applier) : &promotion_utils::applyPromotion;
}

void DataService::rememberLastReceipt(QString number, std::optional<QString> pdf)
{
    m_lastInvoiceNumber = std::move(number);
    m_lastReceiptPdf = std::move(pdf);
}

void DataService::holdUnconfirmedReceipt(UnconfirmedReceipt receipt)
{
    m_unconfirmed->hold(std::move(receipt));
    m_bill->setLocked(true);
}

void DataService::releaseUnconfirmedReceipt()
{
    // With nothing held the lock is not touched. Unlocking leaves the bill's own m_readOnly as it
    // was, so a bill made read-only for another reason stays so.
    if (!m_unconfirmed->isHeld())
        return;
    m_unconfirmed->release();
    m_bill->setLocked(false);
}

bool DataService::refusedWhileUnconfirmed()
{
    if (!m_unconfirmed->isHeld())
        return false;
    // The toast needs a bridge, but the answer does not: without one the change is still refused.
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(QStringLiteral("issuingBillLocked")), UiBridge::ToastKind::Warning);
    return true;
}

void DataService::signIn(std::optional<Cashier> cashier)
{
    // Copied out first, because the cashier is moved into the session on the next line.
    const std::optional<QString> name = cashier ? cashier->name : std::nullopt;
    m_session->setCashier(std::move(cashier));
    countTabs();
    m_bill->setCashierName(name);
}

void DataService::signOut()
{
    // Also drops the temporary cashier, through setCashier(). The bill keeps the cashier name it
    // has.
    m_session->setCashier(std::nullopt);
}

void DataService::setTemporaryCashier(std::optional<Cashier> cashier)
{
    m_session->setTemporaryCashier(std::move(cashier));
    notifyListeners();
}

bool DataService::cashierHasRights(const QString &group, const std::optional<QString> &right) const
{
    return m_session->cashierHasRights(group, right);
}

void DataService::updateClients()
{
    // Raised before the signals, so a slot that reads the revision sees the new value.
    ++m_clientsRevision;
    Q_EMIT catalogueChanged();
    notifyListeners();
}

void DataService::setDeviceData(Json device)
{
    m_device->setDeviceData(std::move(device));
}

void DataService::setDeviceSettings(std::optional<Json> settings)
{
    m_device->setDeviceSettings(std::move(settings));
}

void DataService::setAuthData(std::optional<AuthData> auth)
{
    m_device->setAuthData(std::move(auth));
}

void DataService::setLpfrStatus(Status status)
{
    m_device->setLpfrStatus(std::move(status));
}

bool DataService::isOn(const pref::Switch &key) const
{
    // Without a preference store every switch reads as off.
    return m_prefs && key.isOn(*m_prefs);
}

bool DataService::isHorecaEnabled() const
{
    return isOn(pref::kOpenAccounts);
}

bool DataService::groupArticlesOnInvoice() const
{
    return isOn(pref::kGroupArticlesOnInvoice);
}

bool DataService::inventoryCheck() const
{
    return isOn(pref::kInventoryCheck);
}

bool DataService::showArticleErrorDialog() const
{
    return isOn(pref::kShowArticleErrorDialog);
}

bool DataService::showQuantityOnArticleCard() const
{
    return isOn(pref::kShowQuantityOnArticleCard);
}

bool DataService::hasLimitedPaymentTypes() const
{
    // Settings without the list are not limited. Every entry counts, readable or not.
    const Json *allowed = mw_settings::kAllowedPaymentTypes.find(deviceSettings());
    if (!allowed || !allowed->is_array())
        return false;
    const auto count = allowed->size();
    // An empty list and a full one both mean no limit. If PaymentType had 7 values, 1 to 6 entries
    // would limit the payments, and 0 or 7 would not.
    return count >= 1 && count < enumCount<PaymentType>();
}

bool DataService::includeAllPaymentMethods() const
{
    // The switch counts only while the device settings limit the payment types; otherwise this is
    // false whatever the switch says.
    return hasLimitedPaymentTypes() && isOn(pref::kPersistPaymentTypes);
}

void DataService::notifyListeners()
{
    Q_EMIT changed();
}
