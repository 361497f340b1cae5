#include "core/models/invoice/fiscal_enums.h"
#include "core/services/data_service.h"
#include "core/services/preferences.h"

#include <QSignalSpy>
#include <QTest>

namespace {

Cashier cashierNamed(const QString &name, bool isAdmin = false)
{
    Cashier c;
    c.name = name;
    c.isAdmin = isAdmin;
    c.accessRights = Cashier::getDefaultAccessRights();
    return c;
}

} // namespace

class TestDataService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithItsInitialValues();
    void notifiesOnlyWhereTheRuleSays_data();
    void notifiesOnlyWhereTheRuleSays();
    void settingCashierDropsTemporaryCashierSilently();
    void rightsFailClosedWithoutCashier();
    void preferenceGettersNeedExactlyEnabled_data();
    void preferenceGettersNeedExactlyEnabled();
    void gettersAreFalseWithoutStore();
    void limitedPaymentTypes_data();
    void limitedPaymentTypes();
    void oneInstance();
};

void TestDataService::startsWithItsInitialValues()
{
    // The first use of the singleton in this process: every field as the object starts.
    const DataService *ds = DataService::instance();
    QCOMPARE(ds->prefs, nullptr);
    QVERIFY(!ds->reverseReceiptItems);
    QVERIFY(!ds->postPrintLogout);
    QVERIFY(!ds->f10Pressed);
    QVERIFY(ds->legacyInputFocus);
    QCOMPARE(ds->legacyInputData.article, QString(""));
    QCOMPARE(ds->legacyInputData.prevQuantity, QString(""));
    QCOMPARE(ds->legacyInputData.prevPrice, QString(""));
    QCOMPARE(ds->legacyInputData.prevDiscount, QString(""));
    QVERIFY(!ds->legacyInputData.showOld);
    QVERIFY(!ds->legacyInputData.quantity && !ds->legacyInputData.price
            && !ds->legacyInputData.discount);
    QVERIFY(!ds->deviceRegistered && !ds->deviceRegisteredError && !ds->mwApiUrl);
    QVERIFY(!ds->cashier() && !ds->temporaryCashier() && !ds->authData);
    QCOMPARE(ds->deviceData, Json::object());
    QVERIFY(!ds->deviceSettings);
    QVERIFY(!ds->readOnlyInvoice && !ds->finalInvoice && !ds->advanceRemaining);
    QCOMPARE(ds->tabLength, 3);
    QCOMPARE(rec::dumpText(ds->currentItem.toJson()), rec::dumpText(Item::blank().toJson()));
    QVERIFY(ds->currentItem.sellable);
    QCOMPARE(ds->currentItem.name, QString(""));
    QCOMPARE(ds->currentItem.discount, 0.0);
    QVERIFY(ds->currentItem.labels.isEmpty());
    // A new bill: Normal sale, no lines or payments, options 1/0.
    const Invoice &bill = ds->currentInvoice;
    QCOMPARE(bill.invoiceType, InvoiceType::Normal);
    QCOMPARE(bill.transactionType, TransactionType::Sale);
    QVERIFY(bill.items.isEmpty() && bill.payment.isEmpty());
    QVERIFY(bill.options);
    QCOMPARE(bill.options->omitQRCodeGen, std::optional<qint64>(1));
    QCOMPARE(bill.options->omitTextualRepresentation, std::optional<qint64>(0));
    QVERIFY(!bill.cashier && !bill.buyerId && !bill.dateAndTimeOfIssue);
    QVERIFY(!ds->currentPosition && !ds->savedPositionId && !ds->savedPositionInvoice);
    QVERIFY(ds->lastPrintedOrders.isEmpty());
    QVERIFY(!ds->eInvoiceMode && !ds->pendingInvoiceResult && !ds->eInvoice);
    QCOMPARE(ds->clientsRevision, 0);
    QVERIFY(!ds->advancePaidMap && !ds->advancePayments);
    QVERIFY(!ds->advanceLastInvoiceNumber && !ds->advanceLastInvoiceDateTime);
    QCOMPARE(ds->defaultDiscount, 0.0);
    QCOMPARE(ds->lastInvoiceNumber, QString(""));
    QVERIFY(!ds->lastReceiptPdf);
    QCOMPARE(ds->invoiceNote, QString(""));
    QVERIFY(DataService::commonNavigation.isEmpty());
}

void TestDataService::notifiesOnlyWhereTheRuleSays_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("notifications");
    QTest::newRow("setCashier") << "setCashier" << 0;
    QTest::newRow("setCashier none") << "setCashier none" << 0;
    QTest::newRow("setTemporaryCashier") << "setTemporaryCashier" << 1;
    QTest::newRow("setTemporaryCashier none") << "setTemporaryCashier none" << 1;
    QTest::newRow("updateClients") << "updateClients" << 1;
    QTest::newRow("updateClients twice") << "updateClients twice" << 2;
    QTest::newRow("plain field writes") << "field writes" << 0;
}

void TestDataService::notifiesOnlyWhereTheRuleSays()
{
    QFETCH(QString, operation);
    QFETCH(int, notifications);

    DataService *ds = DataService::instance();
    const int revision = ds->clientsRevision;
    QSignalSpy spy(ds, &DataService::changed);

    if (operation == u"setCashier")
        ds->setCashier(cashierNamed("Ана"));
    else if (operation == u"setCashier none")
        ds->setCashier(std::nullopt);
    else if (operation == u"setTemporaryCashier")
        ds->setTemporaryCashier(cashierNamed("Шеф"));
    else if (operation == u"setTemporaryCashier none")
        ds->setTemporaryCashier(std::nullopt);
    else if (operation == u"updateClients")
        ds->updateClients();
    else if (operation == u"updateClients twice") {
        ds->updateClients();
        ds->updateClients();
    } else if (operation == u"field writes") {
        ds->defaultDiscount = 5;
        ds->invoiceNote = "напомена";
        ds->currentInvoice.items.append(Item::blank());
        ds->defaultDiscount = 0;
        ds->invoiceNote.clear();
        ds->currentInvoice.items.clear();
    } else {
        QFAIL("unknown operation");
    }

    QCOMPARE(spy.count(), notifications);
    if (operation.startsWith(u"updateClients"))
        QCOMPARE(ds->clientsRevision, revision + notifications);
    else
        QCOMPARE(ds->clientsRevision, revision);
}

void TestDataService::settingCashierDropsTemporaryCashierSilently()
{
    DataService *ds = DataService::instance();
    ds->setTemporaryCashier(cashierNamed("Шеф"));
    QVERIFY(ds->temporaryCashier());

    QSignalSpy spy(ds, &DataService::changed);
    ds->setCashier(cashierNamed("Марко"));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!ds->temporaryCashier());
    QCOMPARE(ds->cashier()->name, std::optional<QString>("Марко"));

    ds->setTemporaryCashier(cashierNamed("Шеф"));
    ds->setTemporaryCashier(std::nullopt);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!ds->temporaryCashier());
    QVERIFY(ds->cashier());
    ds->setCashier(std::nullopt);
}

void TestDataService::rightsFailClosedWithoutCashier()
{
    DataService *ds = DataService::instance();
    ds->setCashier(std::nullopt);
    QVERIFY(!ds->cashierHasRights("invoice"));
    QVERIFY(!ds->cashierHasRights("info", QStringLiteral("infoView")));

    ds->setCashier(cashierNamed("Ана"));
    QVERIFY(ds->cashierHasRights("info", QStringLiteral("infoView")));
    QVERIFY(!ds->cashierHasRights("settings"));
    ds->setCashier(cashierNamed("Админ", true));
    QVERIFY(ds->cashierHasRights("settings", QStringLiteral("backup")));
    ds->setCashier(std::nullopt);
}

void TestDataService::preferenceGettersNeedExactlyEnabled_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored"); // invalid = absent
    QTest::addColumn<bool>("expected");

    for (const char *key : {"openAccounts", "groupArticlesOnInvoice", "inventoryCheck",
                            "showArticleErrorDialog", "showQuantityOnArticleCard"}) {
        QTest::addRow("%s enabled", key) << key << QVariant("enabled") << true;
        QTest::addRow("%s disabled", key) << key << QVariant("disabled") << false;
        QTest::addRow("%s absent", key) << key << QVariant() << false;
    }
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
    if (stored.typeId() == QMetaType::QString)
        prefs.setString(key, stored.toString());
    else if (stored.typeId() == QMetaType::Bool)
        prefs.setBool(key, stored.toBool());

    DataService *ds = DataService::instance();
    ds->prefs = &prefs;
    const QHash<QString, bool> answers{
        {"openAccounts", ds->isHorecaEnabled()},
        {"groupArticlesOnInvoice", ds->groupArticlesOnInvoice()},
        {"inventoryCheck", ds->inventoryCheck()},
        {"showArticleErrorDialog", ds->showArticleErrorDialog()},
        {"showQuantityOnArticleCard", ds->showQuantityOnArticleCard()},
    };
    ds->prefs = nullptr;
    for (auto it = answers.begin(); it != answers.end(); ++it)
        QCOMPARE(it.value(), it.key() == key && expected);
}

void TestDataService::gettersAreFalseWithoutStore()
{
    DataService *ds = DataService::instance();
    ds->prefs = nullptr;
    ds->deviceSettings = rec::parse(std::string_view(R"({"allowedPaymentTypes":[1,2]})"));
    QVERIFY(!ds->isHorecaEnabled() && !ds->groupArticlesOnInvoice() && !ds->inventoryCheck()
            && !ds->showArticleErrorDialog() && !ds->showQuantityOnArticleCard());
    QVERIFY(ds->hasLimitedPaymentTypes()); // from the settings, not the store
    QVERIFY(!ds->includeAllPaymentMethods());
    ds->deviceSettings.reset();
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
    QTest::newRow("empty list") << R"({"allowedPaymentTypes":[]})" << "enabled" << false << false;
    QTest::newRow("one type") << R"({"allowedPaymentTypes":[1]})" << "enabled" << true << true;
    QTest::newRow("six types") << R"({"allowedPaymentTypes":[0,1,2,3,4,5]})" << "enabled" << true
                               << true;
    QTest::newRow("all seven") << R"({"allowedPaymentTypes":[0,1,2,3,4,5,6]})" << "enabled"
                               << false << false;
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
    DataService *ds = DataService::instance();
    ds->prefs = &prefs;
    ds->deviceSettings = settings.isEmpty() ? std::nullopt
                                            : std::optional<Json>(rec::parse(settings.toUtf8()));
    const bool gotLimited = ds->hasLimitedPaymentTypes();
    const bool gotIncludeAll = ds->includeAllPaymentMethods();
    ds->prefs = nullptr;
    ds->deviceSettings.reset();
    QCOMPARE(gotLimited, limited);
    QCOMPARE(gotIncludeAll, includeAll);
}

void TestDataService::oneInstance()
{
    QCOMPARE(DataService::instance(), DataService::instance());
}

QTEST_GUILESS_MAIN(TestDataService)
#include "tst_data_service.moc"
