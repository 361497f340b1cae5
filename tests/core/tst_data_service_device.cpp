// The device data and settings getters, the transactions tabs, the feature switches and
// the instant-payment amount of the application state.
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Feeds DataService with JSON maps, preferences, bill values and environment settings, then checks
// what its getters derive from them. Before every test, init installs a new service over an empty
// in-memory store, so nothing set in one test reaches the next. A test then sets its input through
// the service or straight in the store and reads the answer back through the service, its device,
// bill or keypad parts. The environment in EnvConfig is shared by the whole process, so it is set
// and unloaded around each test. Json has to be a metatype because the data tables carry it in
// their columns.
Q_DECLARE_METATYPE(Json)

namespace {

// A store whose disk is full: nothing is kept.
class RefusingPreferences : public MemoryPreferences
{
protected:
    // The false result is the only sign of a failed write;
    // extendedBarcodeWriteSaysWhetherItWasKept checks that setExtendedBarcode27 passes it on.
    bool setValue(const QString &, const QVariant &) override { return false; }
};

// The default access rights are filled in so that the tab rules in transactionTabs depend on the
// sign-in and the settings alone.
Cashier admin(bool isAdmin)
{
    Cashier cashier;
    cashier.name = QStringLiteral("Јелена");
    cashier.isAdmin = isAdmin;
    cashier.accessRights = Cashier::getDefaultAccessRights();
    return cashier;
}

} // namespace

class TstDataServiceDevice : public QObject
{
    Q_OBJECT

    DataService *ds = nullptr;
    // The service gets only a raw pointer to this store, so the store must stay alive while a test
    // uses ds. Some tests also write to it directly, to change a preference behind the service.
    std::unique_ptr<MemoryPreferences> m_prefs;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. The empty
    // environment leaves CLOUD unset, so a test starts outside cloud mode unless it sets the
    // variable itself.
    void init()
    {
        m_prefs = std::make_unique<MemoryPreferences>();
        ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        ds->initInvoice();
        EnvConfig::setForTests({});
    }
    void cleanup()
    {
        EnvConfig::unloadForTests();
    }

    // The model is the trimmed text between "Model:" and the next comma, or the end of the text.
    // From "Desktop register, Model: P8 , Linux" that leaves "P8". Without the marker the whole
    // text is the model, commas included, and an absent or null info gives an empty text.
    void model_data()
    {
        QTest::addColumn<Json>("device");
        QTest::addColumn<QString>("model");
        QTest::newRow("between words") << Json{{"info", "Desktop register, Model: P8 , Linux"}}
                                       << "P8";
        QTest::newRow("to the end") << Json{{"info", "x Model:  P9 "}} << "P9";
        QTest::newRow("no marker") << Json{{"info", "Some device, v2"}} << "Some device, v2";
        QTest::newRow("absent") << Json::object() << "";
        QTest::newRow("null") << Json{{"info", nullptr}} << "";
    }
    void model()
    {
        QFETCH(Json, device);
        ds->setDeviceData(device);
        QTEST(ds->device()->model(), "model");
    }

    void deviceDataGetters()
    {
        // Without any device data the version code is 1, not 0 or an error, while the serial
        // number is simply absent.
        QCOMPARE(ds->device()->versionCode(), qint64(1));
        QVERIFY(!ds->device()->serialNumber());
        ds->setDeviceData(Json{{"versionCode", 42}, {"serialNumber", "SN1"}, {"posId", "9/1"},
                              {"branch", "Rel0042"}});
        QCOMPARE(ds->device()->versionCode(), qint64(42));
        QCOMPARE(ds->device()->esirNr(), std::optional(QStringLiteral("9/1")));
        QCOMPARE(ds->device()->branch(), std::optional(QStringLiteral("Rel0042")));
        // A number written as text is not converted: "42" makes the getter throw. Setting the data
        // does not throw, so the mistake shows up only when the value is read.
        ds->setDeviceData(Json{{"versionCode", "42"}});
        QVERIFY_THROWS_EXCEPTION(JsonReadError, ds->device()->versionCode());
    }

    void printers()
    {
        ds->setDeviceSettings(Json{{"availablePrinters", {"POS-80", 5}},
                                  {"availablePrinterTypes", {"EscPos"}},
                                  {"printerName", "PDF"}});
        // A number in the list is turned into text, so 5 becomes "5".
        QCOMPARE(ds->device()->getAvailablePrinters(), (QStringList{"POS-80", "5"}));
        QCOMPARE(ds->device()->getAvailablePrinterTypes(), (QStringList{"EscPos"}));
        QVERIFY(!ds->device()->isCloudPdfPrinter());
        QCOMPARE(ds->device()->cloudUsbPrinterType(), QStringLiteral("EscPos"));

        EnvConfig::setForTests({{QStringLiteral("CLOUD"), QStringLiteral("true")}});
        QVERIFY(DataService::isCloud());
        // In cloud mode the list is fixed to PDF and USB, and the "POS-80" from the settings no
        // longer shows. The printer name "PDF" was already set above, but it counts as the cloud
        // PDF printer only now.
        QCOMPARE(ds->device()->getAvailablePrinters(), (QStringList{"PDF", "USB"}));
        QVERIFY(ds->device()->isCloudPdfPrinter());
        QVERIFY(!ds->device()->isCloudUsbPrinter());
        // The value is compared with case, so "TRUE" does not switch cloud mode on.
        EnvConfig::setForTests({{QStringLiteral("CLOUD"), QStringLiteral("TRUE")}});
        QVERIFY(!DataService::isCloud());
    }

    // A settings map of another shape reads as absent keys instead of failing the getters.
    void printersFromAMalformedSettingsMap()
    {
        ds->setDeviceSettings(Json{{"availablePrinters", "POS-80"},
                                  {"availablePrinterTypes", {"EscPos", nullptr, true}},
                                  {"printerName", 5},
                                  {"printerType", Json::array()}});
        QVERIFY(ds->device()->getAvailablePrinters().isEmpty());
        // Null and true are dropped from the list one by one, and the valid entry beside them
        // stays.
        QCOMPARE(ds->device()->getAvailablePrinterTypes(), (QStringList{"EscPos"}));
        QCOMPARE(ds->device()->cloudUsbPrinterType(), QStringLiteral("EscPos"));
        EnvConfig::setForTests({{QStringLiteral("CLOUD"), QStringLiteral("true")}});
        QVERIFY(!ds->device()->isCloudPdfPrinter());
        QVERIFY(!ds->device()->isCloudUsbPrinter());
        EnvConfig::setForTests({});
        // Here the settings as a whole are a list instead of a map, and the getter still answers
        // with an empty list.
        ds->setDeviceSettings(Json::array());
        QVERIFY(ds->device()->getAvailablePrinters().isEmpty());
    }

    // The tabs depend on the sign-in first and the keys second. Signed in without keys there is
    // only "fiscal"; eFakturaApiKey adds "purchase" and "sales", and eOtpremnicaApiKey adds
    // "despatch".
    void transactionTabs()
    {
        QVERIFY(ds->transactionTabKinds().isEmpty());
        ds->signIn(admin(true));
        QCOMPARE(ds->transactionTabKinds(), QStringList{"fiscal"});
        ds->setDeviceSettings(Json{{"eFakturaApiKey", "k"}, {"eOtpremnicaApiKey", "k"}});
        QCOMPARE(ds->transactionTabKinds(), (QStringList{"fiscal", "purchase", "sales", "despatch"}));
        // The keys were set after the first sign-in, so a second one is needed before tabLength is
        // compared with the four tabs.
        ds->signIn(admin(true)); // counts the tabs
        QCOMPARE(ds->tabLength(), 4);
        // An empty key counts as no key, so "despatch" goes away.
        ds->setDeviceSettings(Json{{"eFakturaApiKey", "k"}, {"eOtpremnicaApiKey", ""}});
        QCOMPARE(ds->transactionTabKinds(), (QStringList{"fiscal", "purchase", "sales"}));
        ds->signOut();
        // Both keys are present again, yet no tab is offered because nobody is signed in.
        ds->setDeviceSettings(Json{{"eFakturaApiKey", "k"}, {"eOtpremnicaApiKey", "k"}});
        QVERIFY(ds->transactionTabKinds().isEmpty());
    }

    // What counts is that all three keys are there and not null. Empty texts are enough, but a
    // single null or absent key switches the feature off.
    void zelp_data()
    {
        QTest::addColumn<Json>("settings");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty texts") << Json{{"zelpUrl", ""}, {"zelpTerminalId", ""}, {"zelpTerminalApiKey", ""}} << true;
        QTest::newRow("one null") << Json{{"zelpUrl", ""}, {"zelpTerminalId", nullptr}, {"zelpTerminalApiKey", ""}} << false;
        QTest::newRow("one absent") << Json{{"zelpUrl", "u"}, {"zelpTerminalId", 1}} << false;
    }
    void zelp()
    {
        QFETCH(Json, settings);
        ds->setDeviceSettings(settings);
        QTEST(ds->device()->isZelpEnabled(), "enabled");
    }

    void instantPaymentAmount()
    {
        Item line;
        line.totalAmount = 100;
        ds->bill()->setLines({line});
        // Only the mobile-money part counts as instant: of 50 in cash and 12.5 in mobile money,
        // the amount is 12.5.
        ds->bill()->setPayments({Payment{50, PaymentType::Cash}, Payment{12.5, PaymentType::MobileMoney}});
        QCOMPARE(ds->instantPaymentAmount(), 12.5);
        QVERIFY(ds->hasInstantPaymentForIps());
        // The payments stay the same; the refund alone turns the answer to false.
        ds->bill()->setTransactionType(TransactionType::Refund);
        QVERIFY(!ds->hasInstantPaymentForIps());
        ds->bill()->setTransactionType(TransactionType::Sale);

        // With no payments entered, the default payment type decides what the open rest is paid
        // with. The rest is the line total less the advance paid, 100 - 30 = 70, and it counts in
        // full once the stored default is 6.
        ds->bill()->setPayments({});
        ds->bill()->setAdvancePaidMap(QMap<QString, std::optional<double>>{{QStringLiteral("advancePaid"), 30.0}});
        QCOMPARE(ds->instantPaymentAmount(), 0.0); // default payment is cash
        m_prefs->setInt(QStringLiteral("defaultPaymentType"), 6);
        QCOMPARE(ds->instantPaymentAmount(), 70.0);
        // On an advance invoice the advance payments are added up instead, 20 + 5.5 = 25.5, and
        // the line total plays no part.
        ds->bill()->setInvoiceType(InvoiceType::Advance);
        ds->bill()->setAdvancePayments(QList<AdvancePayment>{{QStringLiteral("Ђ"), 20}, {QStringLiteral("Е"), 5.5}});
        QCOMPARE(ds->instantPaymentAmount(), 25.5);
        ds->bill()->setInvoiceType(InvoiceType::Proforma);
        QCOMPARE(ds->instantPaymentAmount(), 0.0);

        QVERIFY(!ds->isCardTerminalInvoice());
        ds->bill()->setPayments({Payment{1, PaymentType::Card}});
        QVERIFY(ds->isCardTerminalInvoice());
    }

    void smallSetters()
    {
        // The keypad part tells its own listeners; the whole state stays quiet.
        QSignalSpy changed(ds, &DataService::changed);
        // Both spies have to exist before the first setter call, or an early signal would be
        // missed and the zero counts would prove nothing.
        QSignalSpy focus(ds->keypad(), &KeypadPending::focusChanged);
        QVERIFY(ds->legacyInputFocus());
        // The focus can be switched off only while billInputType is "legacy". With the preference
        // unset or "standard" the call is ignored: the focus stays true and no signal is sent.
        ds->setLegacyInputFocus(false);
        m_prefs->setString(QStringLiteral("billInputType"), QStringLiteral("standard"));
        ds->setLegacyInputFocus(false);
        QCOMPARE(focus.count(), 0);
        QVERIFY(ds->legacyInputFocus());
        m_prefs->setString(QStringLiteral("billInputType"), QStringLiteral("legacy"));
        ds->setLegacyInputFocus(false);
        QCOMPARE(focus.count(), 1);
        QVERIFY(!ds->legacyInputFocus());
        QCOMPARE(changed.count(), 0);

        QVERIFY(!ds->isExtendedBarcode27());
        QVERIFY(ds->setExtendedBarcode27(true));
        QVERIFY(ds->isExtendedBarcode27());
    }

    void extendedBarcodeWriteSaysWhetherItWasKept()
    {
        // The store is declared before the service that points to it, so it is destroyed after it.
        RefusingPreferences full;
        DataService onFullStore(&full);
        QVERIFY(!onFullStore.setExtendedBarcode27(true));
        QVERIFY(!onFullStore.isExtendedBarcode27());
        // A service built without a store reports the write as failed and reads the switch as off,
        // instead of needing a store to be present.
        DataService withoutStore;
        QVERIFY(!withoutStore.setExtendedBarcode27(true));
        QVERIFY(!withoutStore.isExtendedBarcode27());
    }
};

QTEST_GUILESS_MAIN(TstDataServiceDevice)
#include "tst_data_service_device.moc"
