// The bill's lifecycle, its payments and sums, and the last printed orders, on the one
// application-state object with an in-memory preferences store.
#include "core/models/invoice/invoice_result.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

// Makes these types usable as table columns in the tests below.
Q_DECLARE_METATYPE(QList<double>)
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(std::optional<Json>)

namespace {

// A line with quantity 1, so unit price and total are the same number. The total is passed on
// unrounded, which the rounding tests depend on.
Item lineOf(double total)
{
    Item item;
    item.name = QStringLiteral("Artikal /kom");
    item.quantity = 1;
    item.unitPrice = total;
    item.labels = {QStringLiteral("Ђ")};
    item.totalAmount = total;
    return item;
}

} // namespace

// Every test and every table row gets its own preferences store, service and fresh bill from init,
// so nothing carries over from one to the next.
class TstDataServiceBill : public QObject
{
    Q_OBJECT

    DataService *ds = nullptr;
    // Owns the store that the service reads through a plain pointer. Tests write to it after the
    // service is built, and the getters see the new values because they read it when called.
    std::unique_ptr<MemoryPreferences> m_prefs;

private Q_SLOTS:
    // Points Qt's standard paths to separate test locations, so anything written there stays away
    // from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_prefs = std::make_unique<MemoryPreferences>();
        ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        // Starts the first bill while the store is still empty. A test whose preferences shape a
        // new bill must therefore call initInvoice again after writing them.
        ds->initInvoice();
    }

    // Rounding each term first would give another answer in every row.
    void sumsRoundOnceAfterAdding_data()
    {
        QTest::addColumn<QList<double>>("lines");
        QTest::addColumn<QList<double>>("payments");
        QTest::addColumn<double>("advancePaid");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("toBePaid");
        QTest::addColumn<double>("paid");

        // The payments add up to 0.005 + 0.005 = 0.01; rounding each to 0.01 first would give
        // 0.02. In the same way the three lines would come to 0.03 instead of 0.01.
        QTest::newRow("three halves of a para") << QList<double>{0.005, 0.005, 0.005}
                                                << QList<double>{0.005, 0.005} << 0.0 << 0.01
                                                << 0.01 << 0.01;
        // As doubles, 0.1 + 0.2 is 0.30000000000000004; the sum is rounded to two decimals after
        // adding.
        QTest::newRow("0.1 + 0.2") << QList<double>{0.1, 0.2} << QList<double>{0.1, 0.2} << 0.0
                                   << 0.3 << 0.3 << 0.3;
        // Three lines of 3.33 would make 9.99, so the bill would be a para short if each line were
        // rounded.
        QTest::newRow("thirds") << QList<double>{10.0 / 3, 10.0 / 3, 10.0 / 3}
                                << QList<double>{10.0 / 3, 20.0 / 3} << 0.0 << 10.0 << 10.0
                                << 10.0;
        // The sum is 2.008, rounded to 2.01. To be paid is 2.008 - 0.004 = 2.004, so 2.00;
        // starting from the rounded 2.01 would give 2.006 and then 2.01. Paid is 1.004 + 0.004 =
        // 1.008, so 1.01.
        QTest::newRow("advance paid unrounded") << QList<double>{1.004, 1.004}
                                                << QList<double>{1.004} << 0.004 << 2.01 << 2.0
                                                << 1.01;
    }
    void sumsRoundOnceAfterAdding()
    {
        QFETCH(QList<double>, lines);
        QFETCH(QList<double>, payments);
        QFETCH(double, advancePaid);
        for (double total : lines)
            ds->bill()->appendLine(lineOf(total));
        QList<Payment> paid;
        for (double amount : payments)
            paid.append(Payment{amount, PaymentType::Card});
        ds->bill()->setPayments(paid);
        // The map is left out for a zero advance, so the first three rows run on a bill that has
        // none.
        if (advancePaid != 0)
            ds->bill()->setAdvancePaidMap(QMap<QString, std::optional<double>>{
                {QStringLiteral("advancePaid"), advancePaid}});
        QTEST(ds->currentSum(), "sum");
        QTEST(ds->currentToBePaidSum(), "toBePaid");
        QTEST(ds->currentPaymentSum(), "paid");
    }

    void advancePaidCountsOnlyWhenHeld()
    {
        ds->bill()->setLines({lineOf(60), lineOf(40)});
        ds->bill()->setPayments({Payment{70, PaymentType::Cash}});
        // The advance works on both sums: 100 - 30 = 70 is left to pay, and 70 + 30 = 100 counts
        // as paid. The 5.0 under advanceTax enters neither.
        ds->bill()->setAdvancePaidMap(QMap<QString, std::optional<double>>{
            {QStringLiteral("advancePaid"), 30.0}, {QStringLiteral("advanceTax"), 5.0}});
        QCOMPARE(ds->currentToBePaidSum(), 70.0);
        QCOMPARE(ds->currentPaymentSum(), 100.0);

        // The key is present but holds no value. That must count as no advance, exactly like the
        // empty map further down.
        ds->bill()->setAdvancePaidMap(QMap<QString, std::optional<double>>{
            {QStringLiteral("advancePaid"), std::nullopt}});
        QCOMPARE(ds->currentToBePaidSum(), 100.0);
        QCOMPARE(ds->currentPaymentSum(), 70.0);
        ds->bill()->setAdvancePaidMap(QMap<QString, std::optional<double>>{});
        QCOMPARE(ds->currentToBePaidSum(), 100.0);
    }

    void cashIsTheFirstCashPayment()
    {
        ds->bill()->setPayments({Payment{50, PaymentType::Card}, Payment{20, PaymentType::Cash},
                                 Payment{5, PaymentType::Cash}});
        // Only the first cash payment counts, so the answer is 20 and not 25. Without any cash
        // payment it is 0.
        QCOMPARE(ds->currentCash(), 20.0);
        ds->bill()->setPayments({Payment{50, PaymentType::Card}});
        QCOMPARE(ds->currentCash(), 0.0);
    }

    void allowedTypes_data()
    {
        QTest::addColumn<std::optional<QStringList>>("stored");
        QTest::addColumn<QList<int>>("allowed");
        QTest::addColumn<int>("firstType");

        // An absent preference allows types 0 to 4, whereas an empty stored list in the next row
        // allows only type 0, so the two must not be mixed up.
        QTest::newRow("absent") << std::optional<QStringList>() << QList<int>{0, 1, 2, 3, 4}
                                << int(InvoiceType::Normal);
        QTest::newRow("empty") << std::optional<QStringList>(QStringList{}) << QList<int>{0}
                               << int(InvoiceType::Normal);
        // The list comes back sorted and without repeats: "4", "1", "4" gives 1 and 4. The first
        // available type is taken from that order, so it is Proforma although "4" was stored
        // first.
        QTest::newRow("duplicates, unsorted")
            << std::optional<QStringList>(QStringList{"4", "1", "4"}) << QList<int>{1, 4}
            << int(InvoiceType::Proforma);
        QTest::newRow("advance only") << std::optional<QStringList>(QStringList{"4"})
                                      << QList<int>{4} << int(InvoiceType::Advance);
    }
    void allowedTypes()
    {
        QFETCH(std::optional<QStringList>, stored);
        // Written only when the row has a list, because storing an empty one would test a
        // different case.
        if (stored)
            m_prefs->setStringList(QStringLiteral("allowedInvoiceTypes"), *stored);
        QTEST(ds->getAllowedInvoiceTypes(false), "allowed");
        QTEST(int(ds->getFirstAvailableInvoiceType()), "firstType");
        // The bill from init was made before the list was stored. Only a new one shows that it
        // starts with the first allowed type.
        ds->initInvoice();
        QTEST(int(ds->currentInvoice().invoiceType), "firstType");
    }

    void allowedTypesIncludeTheCurrentOne()
    {
        m_prefs->setStringList(QStringLiteral("allowedTransactionTypes"), {QStringLiteral("0")});
        ds->bill()->setTransactionType(TransactionType::Refund);
        // With true, the type the bill has now is added to the stored ones: 0 is stored and the
        // refund adds 1. With false only the stored list counts.
        QCOMPARE(ds->getAllowedTransactionTypes(true), (QList<int>{0, 1}));
        QCOMPARE(ds->getAllowedTransactionTypes(false), (QList<int>{0}));

        m_prefs->setStringList(QStringLiteral("allowedTransactionTypes"), {QStringLiteral("1")});
        QCOMPARE(ds->getFirstAvailableTransactionType(), TransactionType::Refund);

        m_prefs->setStringList(QStringLiteral("allowedInvoiceTypes"), {QStringLiteral("x")});
        // An entry that is not a number is not skipped: the getter throws, and its callers have to
        // expect that.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds->getAllowedInvoiceTypes(false));
    }

    void defaultPaymentType_data()
    {
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::addColumn<PaymentType>("type");
        QTest::newRow("absent") << std::optional<qint64>() << PaymentType::Cash;
        QTest::newRow("0 other") << std::optional<qint64>(0) << PaymentType::Other;
        QTest::newRow("2 card") << std::optional<qint64>(2) << PaymentType::Card;
        QTest::newRow("6 instant") << std::optional<qint64>(6) << PaymentType::MobileMoney;
        // Codes that name no payment type, too high or negative, fall back to cash. 0 is a real
        // code, so it must give Other and not be taken for "not set".
        QTest::newRow("9 unknown") << std::optional<qint64>(9) << PaymentType::Cash;
        QTest::newRow("-1 unknown") << std::optional<qint64>(-1) << PaymentType::Cash;
    }
    void defaultPaymentType()
    {
        QFETCH(std::optional<qint64>, stored);
        QFETCH(PaymentType, type);
        if (stored)
            m_prefs->setInt(QStringLiteral("defaultPaymentType"), *stored);
        ds->initInvoice();
        // A new bill has exactly one payment, of the default type and with amount 0;
        // updatePaymentAmount can fill it later.
        QCOMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().paymentType, type);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 0.0);
    }

    // A refund is paid in cash when cash is allowed: by the stored list, else by the
    // middleware's, else always; otherwise in the default type.
    void refundPaymentType_data()
    {
        QTest::addColumn<std::optional<QStringList>>("stored");
        QTest::addColumn<std::optional<Json>>("settings");
        QTest::addColumn<PaymentType>("type");
        using L = std::optional<QStringList>;
        using S = std::optional<Json>;
        // Becomes an object whose allowedPaymentTypes is an array with the single number 2.
        const S cardOnly = Json{{"allowedPaymentTypes", {2}}};
        QTest::newRow("no list at all") << L() << S() << PaymentType::Cash;
        QTest::newRow("settings without the list") << L() << S(Json::object()) << PaymentType::Cash;
        QTest::newRow("middleware's list without cash") << L() << cardOnly << PaymentType::Card;
        // The entries here are texts instead of numbers, and cash is expected all the same.
        QTest::newRow("middleware's list with cash")
            << L() << S(Json{{"allowedPaymentTypes", {"2", "1"}}}) << PaymentType::Cash;
        // The two lists disagree here: the stored one allows cash and the middleware's only card.
        // Cash is expected, so the stored list decides.
        QTest::newRow("stored list wins") << L(QStringList{"1"}) << cardOnly << PaymentType::Cash;
        QTest::newRow("stored list without cash")
            << L(QStringList{"2"}) << S() << PaymentType::Card;
        // An empty stored list is still a list: it allows no cash, so the default type is used.
        // Only an absent one passes the decision on.
        QTest::newRow("empty stored list") << L(QStringList{}) << S() << PaymentType::Card;
    }
    void refundPaymentType()
    {
        QFETCH(std::optional<QStringList>, stored);
        QFETCH(std::optional<Json>, settings);
        if (stored)
            m_prefs->setStringList(QStringLiteral("allowedPaymentTypes"), *stored);
        // The default type is card, so that falling back to it can be told apart from a refund in
        // cash.
        m_prefs->setInt(QStringLiteral("defaultPaymentType"), 2);
        ds->setDeviceSettings(settings);
        TransactionResponse entry;
        entry.invoiceRequest = Invoice::newBill();
        entry.invoiceRequest.items = {lineOf(50)};
        // The original bill was paid by voucher, which no row expects. A refund that merely copied
        // the old payment would fail in every row.
        entry.invoiceRequest.payment = {Payment{50, PaymentType::Voucher}};
        ds->refundInvoice(entry);
        QCOMPARE(ds->currentInvoice().payment.size(), 1);
        QTEST(ds->currentInvoice().payment.first().paymentType, "type");
        // The refund has one payment over the whole amount, 50 here, equal to the single line.
        QCOMPARE(ds->currentInvoice().payment.first().amount, 50.0);
    }

    void initInvoiceResetsTheBillButKeepsCashierAndOptions()
    {
        // The bill is filled with values that differ from a new bill's, so that each reset below
        // can be seen.
        Invoice filled = ds->currentInvoice();
        filled.cashier = QStringLiteral("Јелена");
        filled.options = Options{0, 1};
        filled.items = {lineOf(10)};
        filled.buyerId = QStringLiteral("10:108592775");
        filled.referentDocumentNumber = QStringLiteral("AB12CD34-AB12CD34-1");
        filled.invoiceType = InvoiceType::Copy;
        filled.email = QStringLiteral("a@b.rs");
        ds->bill()->replace(filled);
        ds->bill()->setReadOnly(true);
        ds->bill()->setFinalInvoice(true);
        ds->bill()->setEInvoiceMode(true);
        ds->bill()->setDefaultDiscount(10);
        ds->bill()->setNote(QStringLiteral("note"));
        ds->bill()->setAdvanceLastInvoice(QStringLiteral("X"), std::nullopt);
        Item typed = Item::blank();
        typed.name = QStringLiteral("typed");
        ds->setCurrentItem(typed);
        // One order is stored without a position and one under position 7, to show which of them a
        // new bill drops.
        ds->saveLastPrintedOrder(std::nullopt, {{QStringLiteral("k"), 1}});
        ds->saveLastPrintedOrder(7, {{QStringLiteral("k"), 2}});

        // Created after all the preparation, so the count of zero speaks for initInvoice alone.
        QSignalSpy changed(ds, &DataService::changed);
        ds->initInvoice();
        QCOMPARE(changed.count(), 0);
        const Invoice &bill = ds->currentInvoice();
        QVERIFY(bill.items.isEmpty());
        // Cashier and options are the two parts carried over into the new bill; buyer, referenced
        // document, e-mail and lines are gone.
        QCOMPARE(bill.cashier, std::optional(QStringLiteral("Јелена")));
        QVERIFY(bill.options && bill.options->omitQRCodeGen == 0);
        QVERIFY(!bill.buyerId && !bill.referentDocumentNumber && !bill.email);
        QCOMPARE(bill.invoiceType, InvoiceType::Normal);
        QVERIFY(!ds->bill()->readOnly() && !ds->bill()->finalInvoice() && !ds->bill()->eInvoiceMode());
        QCOMPARE(ds->bill()->defaultDiscount(), 0.0);
        QVERIFY(ds->bill()->note().isEmpty());
        QVERIFY(!ds->bill()->advanceLastInvoiceNumber());
        QVERIFY(ds->currentItem().name.isEmpty());
        // A new bill forgets only what was printed without a position.
        QVERIFY(!ds->getLastPrintedOrder(std::nullopt));
        QCOMPARE(ds->getLastPrintedOrder(7)->value(QStringLiteral("k")), 2.0);
    }

    void paymentsFollowTheAmountToPay()
    {
        ds->bill()->setLines({lineOf(100)});
        QSignalSpy changed(ds, &DataService::changed);

        // Brings the single payment to the amount to pay, from 0 to 100, and notifies once.
        // Setting the lines alone did not do this.
        ds->updatePaymentAmount();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 100.0);
        QCOMPARE(ds->currentInvoice().payment.first().paymentType, PaymentType::Cash);

        ds->setPaymentType(PaymentType::Card);
        QCOMPARE(changed.count(), 2);
        QVERIFY(ds->isAnyPaymentType({PaymentType::Card, PaymentType::Check}));
        QVERIFY(!ds->isAnyPaymentType({PaymentType::Cash}));

        ds->setPayments({Payment{60, PaymentType::Cash}, Payment{40, PaymentType::Card}});
        QCOMPARE(changed.count(), 3);
        // Both types are in the question, yet the answer is false: with more than one payment the
        // method does not say yes to any type.
        QVERIFY(!ds->isAnyPaymentType({PaymentType::Cash, PaymentType::Card}));
        ds->bill()->appendLine(lineOf(5));
        // The bill is now 105, but the payments remain 60 and 40, and there is no notification
        // either.
        ds->updatePaymentAmount(); // several payments: the cashier's split stays
        QCOMPARE(changed.count(), 3);
        QCOMPARE(ds->currentPaymentSum(), 100.0);

        // The argument is the very list that the call replaces. It must not be emptied before it
        // has been read, or both payments would be lost.
        ds->setPayments(ds->currentInvoice().payment); // its own list
        QCOMPARE(ds->currentInvoice().payment.size(), 2);
    }

    void maxInvoiceAmount()
    {
        // Without a stored preference the limit is 1000000. A value stored later is used at the
        // next call, with no new bill needed.
        QCOMPARE(ds->getMaxInvoiceAmount(), 1000000.0);
        m_prefs->setDouble(QStringLiteral("maxInvoiceAmount"), 2500.5);
        QCOMPARE(ds->getMaxInvoiceAmount(), 2500.5);
    }

    void clearInvoiceNotifiesAndSkipsPositionsWithoutHoreca()
    {
        ds->bill()->setLines({lineOf(1)});
        Position position;
        position.id = 3;
        // Puts the bill at position 3, so that clearing it could also reach that position's saved
        // data.
        ds->setCurrentPosition(position, 3);
        ds->saveLastPrintedOrder(3, {{QStringLiteral("k"), 1}});
        QSignalSpy changed(ds, &DataService::changed);
        ds->clearInvoice();
        QCOMPARE(changed.count(), 1);
        QVERIFY(ds->currentInvoice().items.isEmpty());
        // Gives the event loop a moment, so that work which clearInvoice might leave for later
        // would have run before the checks.
        QTest::qWait(20);
        // HoReCa off: the position's stored bill is left alone.
        QCOMPARE(ds->savedPositionId(), std::optional<qint64>(3));
        QVERIFY(ds->getLastPrintedOrder(3));
    }

    void lastPrintedOrdersAreCopies()
    {
        QMap<QString, double> order{{QStringLiteral("a"), 1}};
        ds->saveLastPrintedOrder(std::nullopt, order);
        // Changes the caller's map after saving. The stored order must still say 1, which shows
        // that it is a copy.
        order[QStringLiteral("a")] = 5;
        QCOMPARE(ds->getLastPrintedOrder(0)->value(QStringLiteral("a")), 1.0);
        ds->saveLastPrintedOrder(0, order);
        // No position and position 0 are the same place: the order saved under 0 replaces the one
        // saved without a position, and clearing 0 removes it for both.
        QCOMPARE(ds->getLastPrintedOrder(std::nullopt)->value(QStringLiteral("a")), 5.0);
        ds->clearLastPrintedOrder(0);
        QVERIFY(!ds->getLastPrintedOrder(std::nullopt));
    }
};

QTEST_GUILESS_MAIN(TstDataServiceBill)
#include "tst_data_service_bill.moc"
