/*
 * Checks which operations of the application state raise its general changed signal and which only
 * the finer signals of its session, device and bill, and how cashier rights, preferences and
 * device settings become yes or no answers. Qt Test runs init before every test and every table
 * row, so each starts on a newly installed DataService without a preferences store. Tests that
 * need preferences fill a MemoryPreferences and install a second service over it. The _data
 * functions supply the rows that their namesakes fetch.
 */
#include "core/models/invoice/fiscal_enums.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

// The cashier gets the default rights even when marked as admin, so a difference between the two
// in a rights check comes from isAdmin alone.
Cashier cashierNamed(const QString &name, bool isAdmin = false)
{
    Cashier c;
    c.name = name;
    c.isAdmin = isAdmin;
    c.accessRights = Cashier::getDefaultAccessRights();
    return c;
}

using Operation = std::function<void(DataService *)>;

} // namespace

// Lets a std::function be a table column, so each row can carry the call it tests.
Q_DECLARE_METATYPE(Operation)

class TestDataService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // install takes ownership of the service and hands back a plain pointer. Made without a store,
    // this service is also the subject of the test for getters without one.
    void init() { ds = DataService::install(std::make_unique<DataService>()); }
    void notifiesOnlyWhereTheRuleSays_data();
    void notifiesOnlyWhereTheRuleSays();
    void settingCashierDropsTemporaryCashierSilently();
    void theSessionKeepsNoPin_data();
    void theSessionKeepsNoPin();
    void rightsFailClosedWithoutCashier();
    void preferenceGettersNeedExactlyEnabled_data();
    void preferenceGettersNeedExactlyEnabled();
    void gettersAreFalseWithoutStore();
    void limitedPaymentTypes_data();
    void limitedPaymentTypes();

private:
    // Does not own the service. Tests that install another one must assign this again, or they
    // would go on using the earlier object.
    DataService *ds = nullptr;
};

void TestDataService::notifiesOnlyWhereTheRuleSays_data()
{
    // The operations take the service as a parameter instead of using the member: the table is
    // built before init runs for a row, so the object to be tested does not exist yet at this
    // point.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("updatesClients"); // the clients' revision follows the notifications
    QTest::addColumn<int>("notifications");
    // The parts' fine signals: cashierChanged, deviceChanged, paymentsChanged.
    QTest::addColumn<int>("cashier");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("payments");
    using D = DataService;
    // Signing in raises only the session's cashierChanged; a listener to the general changed
    // signal hears nothing.
    QTest::newRow("signIn") << Operation([](D *ds) { ds->signIn(cashierNamed("Ана")); }) << false << 0 << 1
                            << 0 << 0;
    // Signing in nobody still signals once, just like signing out, even though no cashier was
    // there before.
    QTest::newRow("signIn none") << Operation([](D *ds) { ds->signIn(std::nullopt); }) << false << 0 << 1
                                 << 0 << 0;
    QTest::newRow("signOut") << Operation([](D *ds) { ds->signOut(); }) << false << 0 << 1 << 0 << 0;
    // Unlike signing in, a temporary cashier raises both signals, the general one and the
    // session's.
    QTest::newRow("setTemporaryCashier")
        << Operation([](D *ds) { ds->setTemporaryCashier(cashierNamed("Шеф")); }) << false << 1 << 1 << 0
        << 0;
    // Clearing signals as well, though the new service has no temporary cashier to clear: the
    // signals follow the call, not a change of value.
    QTest::newRow("setTemporaryCashier none")
        << Operation([](D *ds) { ds->setTemporaryCashier(std::nullopt); }) << false << 1 << 1 << 0 << 0;
    QTest::newRow("updateClients") << Operation([](D *ds) { ds->updateClients(); }) << true << 1 << 0 << 0
                                   << 0;
    // Two calls are not merged into one: they give two notifications, and the clients' revision
    // rises by two.
    QTest::newRow("updateClients twice") << Operation([](D *ds) {
        ds->updateClients();
        ds->updateClients();
    }) << true << 2 << 0 << 0 << 0;
    // None of these seven setters raises a watched signal, so code that shows the values cannot
    // rely on one after such a call.
    QTest::newRow("plain settings") << Operation([](D *ds) {
        ds->bill()->setDefaultDiscount(5);
        ds->bill()->setNote("напомена");
        ds->bill()->appendLine(Item::blank());
        ds->setReverseReceiptItems(true);
        ds->setCurrentItem(Item::blank());
        ds->setCurrentPosition(std::nullopt);
        ds->rememberLastReceipt("AB-CD-1", std::nullopt);
    }) << false << 0 << 0 << 0 << 0;
    // This row and the next two change the device part, which reports through deviceChanged only.
    QTest::newRow("device settings") << Operation([](D *ds) { ds->setDeviceSettings(Json::object()); })
                                     << false << 0 << 0 << 1 << 0;
    QTest::newRow("fiscal processor status") << Operation([](D *ds) { ds->setLpfrStatus(Status{}); })
                                             << false << 0 << 0 << 1 << 0;
    QTest::newRow("device token") << Operation([](D *ds) { ds->setAuthData(AuthData{}); }) << false << 0
                                  << 0 << 1 << 0;
    // Changing payments through the service signals twice over, once as changed and once as
    // paymentsChanged.
    QTest::newRow("setPayments")
        << Operation([](D *ds) { ds->setPayments({Payment{5, PaymentType::Card}}); }) << false << 1 << 0
        << 0 << 1;
    QTest::newRow("setPaymentType") << Operation([](D *ds) { ds->setPaymentType(PaymentType::Card); })
                                    << false << 1 << 0 << 0 << 1;
    // Starting a bill is silent towards changed but does replace the payments, hence the one
    // paymentsChanged. clearInvoice in the next row differs from it by the general notification.
    QTest::newRow("initInvoice") << Operation([](D *ds) { ds->initInvoice(); }) << false << 0 << 0 << 0
                                 << 1;
    QTest::newRow("clearInvoice") << Operation([](D *ds) { ds->clearInvoice(); }) << false << 1 << 0 << 0
                                  << 1;
}

void TestDataService::notifiesOnlyWhereTheRuleSays()
{
    QFETCH(Operation, operation);
    QFETCH(bool, updatesClients);
    QFETCH(int, notifications);

    // Read before the operation runs, since the check at the end is on the difference and not on a
    // fixed number.
    const int revision = ds->clientsRevision();
    // The spies must be attached before the operation. They watch the service and each of its
    // three parts separately, so a signal raised by the wrong one shows up.
    QSignalSpy spy(ds, &DataService::changed);
    QSignalSpy cashierSpy(ds->session(), &CashierSession::cashierChanged);
    QSignalSpy deviceSpy(ds->device(), &DeviceState::deviceChanged);
    QSignalSpy paymentsSpy(ds->bill(), &CurrentBill::paymentsChanged);

    operation(ds);

    QCOMPARE(spy.count(), notifications);
    // QTEST compares with the named column, whose type must match the value's; the cast gives the
    // int that the columns hold.
    QTEST(int(cashierSpy.count()), "cashier");
    QTEST(int(deviceSpy.count()), "device");
    QTEST(int(paymentsSpy.count()), "payments");
    // The revision moves only for client updates: setPayments also raises changed once, yet must
    // leave it as it was.
    if (updatesClients)
        QCOMPARE(ds->clientsRevision(), revision + notifications);
    else
        QCOMPARE(ds->clientsRevision(), revision);
}

void TestDataService::settingCashierDropsTemporaryCashierSilently()
{
    // Set before the spies exist, so its own signals are not in the counts below.
    ds->setTemporaryCashier(cashierNamed("Шеф"));
    QVERIFY(ds->temporaryCashier());

    QSignalSpy spy(ds, &DataService::changed);
    QSignalSpy cashierSpy(ds->session(), &CashierSession::cashierChanged);
    ds->signIn(cashierNamed("Марко"));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(cashierSpy.count(), 1);
    QVERIFY(!ds->temporaryCashier());
    QCOMPARE(ds->cashier()->name, std::optional<QString>("Марко"));
    // Signing in also writes the cashier's name into the current bill.
    QCOMPARE(ds->currentInvoice().cashier, std::optional<QString>("Марко"));

    ds->setTemporaryCashier(cashierNamed("Шеф"));
    ds->setTemporaryCashier(std::nullopt);
    // Both signals come from the two calls just above, the setting and the clearing; the sign-in
    // before them added none.
    QCOMPARE(spy.count(), 2);
    QVERIFY(!ds->temporaryCashier());
    // Clearing the temporary cashier leaves the signed-in one in place.
    QVERIFY(ds->cashier());
    ds->signOut();
    QVERIFY(!ds->cashier());
    // Signing out empties the session but not the bill, which keeps the name of the cashier who
    // was signed in.
    QCOMPARE(ds->currentInvoice().cashier, std::optional<QString>("Марко"));
}

// The PIN has to be dropped on each of four ways in: through the service, and directly on its
// session, for both kinds of cashier.
void TestDataService::theSessionKeepsNoPin_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("signIn") << "signIn";
    QTest::newRow("temporary cashier") << "setTemporaryCashier";
    QTest::newRow("session cashier") << "session setCashier";
    QTest::newRow("session temporary cashier") << "session setTemporaryCashier";
}

void TestDataService::theSessionKeepsNoPin()
{
    QFETCH(QString, path);
    Cashier withPin = cashierNamed("Ана");
    withPin.pin = QStringLiteral("4567");
    if (path == u"signIn")
        ds->signIn(withPin);
    else if (path == u"setTemporaryCashier")
        ds->setTemporaryCashier(withPin);
    else if (path == u"session setCashier")
        ds->session()->setCashier(withPin);
    else
        ds->session()->setTemporaryCashier(withPin);
    // Each row fills just one of the two places on a new service, so this picks the cashier that
    // the path stored.
    const std::optional<Cashier> &stored = ds->cashier() ? ds->cashier() : ds->temporaryCashier();
    QVERIFY(stored);
    QCOMPARE(stored->name, std::optional<QString>("Ана"));
    QVERIFY(!stored->pin);
}

// Without a cashier every right asked for here is refused, both a whole area and a single entry in
// it.
void TestDataService::rightsFailClosedWithoutCashier()
{
    QVERIFY(!ds->cashierHasRights("invoice"));
    QVERIFY(!ds->cashierHasRights("info", QStringLiteral("infoView")));

    ds->signIn(cashierNamed("Ана"));
    // The default rights include infoView under info but nothing for settings, which the next
    // check relies on.
    QVERIFY(ds->cashierHasRights("info", QStringLiteral("infoView")));
    QVERIFY(!ds->cashierHasRights("settings"));
    ds->signIn(cashierNamed("Админ", true));
    // The admin carries the same default rights as the cashier before, so the access to settings
    // comes from the admin flag.
    QVERIFY(ds->cashierHasRights("settings", QStringLiteral("backup")));
}

void TestDataService::preferenceGettersNeedExactlyEnabled_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored"); // invalid = absent
    QTest::addColumn<bool>("expected");

    // Three rows for each of the five keys: enabled, disabled and absent.
    for (const char *key : {"openAccounts", "groupArticlesOnInvoice", "inventoryCheck",
                            "showArticleErrorDialog", "showQuantityOnArticleCard"}) {
        QTest::addRow("%s enabled", key) << key << QVariant("enabled") << true;
        QTest::addRow("%s disabled", key) << key << QVariant("disabled") << false;
        QTest::addRow("%s absent", key) << key << QVariant() << false;
    }
    // The stored text must be exactly "enabled": another case, a trailing blank, a boolean true
    // and the text "true" all read as off.
    QTest::newRow("other case") << "openAccounts" << QVariant("Enabled") << false;
    QTest::newRow("with blank") << "openAccounts" << QVariant("enabled ") << false;
    QTest::newRow("truth value true") << "inventoryCheck" << QVariant(true) << false;
    QTest::newRow("text true") << "inventoryCheck" << QVariant("true") << false;
}

void TestDataService::preferenceGettersNeedExactlyEnabled()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(bool, expected);

    MemoryPreferences prefs;
    // The value is written with its own type. An invalid variant matches neither branch, so
    // nothing is written and the key stays absent.
    if (stored.typeId() == QMetaType::QString)
        prefs.setString(key, stored.toString());
    else if (stored.typeId() == QMetaType::Bool)
        prefs.setBool(key, stored.toBool());

    // Replaces the service from init, which has no store to read from.
    ds = DataService::install(std::make_unique<DataService>(&prefs));
    // All five getters are asked in every row, not only the one under test, so a getter that reads
    // another's key is caught. isHorecaEnabled answers for the key openAccounts.
    const QHash<QString, bool> answers{
        {"openAccounts", ds->isHorecaEnabled()},
        {"groupArticlesOnInvoice", ds->groupArticlesOnInvoice()},
        {"inventoryCheck", ds->inventoryCheck()},
        {"showArticleErrorDialog", ds->showArticleErrorDialog()},
        {"showQuantityOnArticleCard", ds->showQuantityOnArticleCard()},
    };
    // Only the row's own key may answer true. For "inventoryCheck enabled" that getter must be
    // true and the other four false.
    for (auto it = answers.begin(); it != answers.end(); ++it)
        QCOMPARE(it.value(), it.key() == key && expected);
}

void TestDataService::gettersAreFalseWithoutStore()
{
    ds->setDeviceSettings(rec::parse(std::string_view(R"({"allowedPaymentTypes":[1,2]})")));
    QVERIFY(!ds->isHorecaEnabled() && !ds->groupArticlesOnInvoice() && !ds->inventoryCheck()
            && !ds->showArticleErrorDialog() && !ds->showQuantityOnArticleCard());
    QVERIFY(ds->hasLimitedPaymentTypes()); // from the settings, not the store
    // The types are limited, but this answer also needs a stored preference, so without a store it
    // is false.
    QVERIFY(!ds->includeAllPaymentMethods());
}

void TestDataService::limitedPaymentTypes_data()
{
    QTest::addColumn<QString>("settings"); // empty = no settings
    QTest::addColumn<QString>("persist");  // empty = absent
    QTest::addColumn<bool>("limited");
    QTest::addColumn<bool>("includeAll");

    QTest::newRow("no settings") << "" << "enabled" << false << false;
    QTest::newRow("settings without the list") << "{}" << "enabled" << false << false;
    QTest::newRow("list null") << R"({"allowedPaymentTypes":null})" << "enabled" << false << false;
    QTest::newRow("list not an array") << R"({"allowedPaymentTypes":"1,2"})" << "enabled"
                                       << false << false;
    // An empty list sets no limit, the same as a list that is missing, null or not an array.
    QTest::newRow("empty list") << R"({"allowedPaymentTypes":[]})" << "enabled" << false << false;
    QTest::newRow("one type") << R"({"allowedPaymentTypes":[1]})" << "enabled" << true << true;
    QTest::newRow("six types") << R"({"allowedPaymentTypes":[0,1,2,3,4,5]})" << "enabled" << true
                               << true;
    // Listing all seven types limits nothing, while six of them still do; that makes this row the
    // upper edge.
    QTest::newRow("all seven") << R"({"allowedPaymentTypes":[0,1,2,3,4,5,6]})" << "enabled"
                               << false << false;
    // The second answer needs both conditions: a limited list and the preference set to "enabled".
    QTest::newRow("limited, persist disabled") << R"({"allowedPaymentTypes":[1,2]})" << "disabled"
                                               << true << false;
    QTest::newRow("limited, persist absent") << R"({"allowedPaymentTypes":[1,2]})" << "" << true
                                             << false;
}

void TestDataService::limitedPaymentTypes()
{
    QFETCH(QString, settings);
    QFETCH(QString, persist);
    QFETCH(bool, limited);
    QFETCH(bool, includeAll);

    MemoryPreferences prefs;
    if (!persist.isEmpty())
        prefs.setString("persistPaymentTypes", persist);
    ds = DataService::install(std::make_unique<DataService>(&prefs));
    // An empty text means no settings at all. This is kept apart from "{}", which is parsed into
    // settings that lack the list.
    ds->setDeviceSettings(settings.isEmpty() ? std::nullopt
                                             : std::optional<Json>(rec::parse(settings.toUtf8())));
    const bool gotLimited = ds->hasLimitedPaymentTypes();
    const bool gotIncludeAll = ds->includeAllPaymentMethods();
    QCOMPARE(gotLimited, limited);
    QCOMPARE(gotIncludeAll, includeAll);
}

QTEST_GUILESS_MAIN(TestDataService)
#include "tst_data_service.moc"
