// What the bill header and its actions menu offer under the rights and the terminal's
// configuration, the header's type choices, and the whole-bill discount field's rules.
#include "core/models/auth/cashier.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/rules/bill_header_rules.h"
#include "core/services/bill_header_state.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>

// Lets a data column hold an optional number; in discountField an empty one means that the text is
// not accepted.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Rights of the group "invoice" given as a list; every other right of the group is off.
Cashier cashierWith(const QStringList &rights)
{
    Cashier c;
    c.name = QStringLiteral("Ана");
    c.isAdmin = false;
    Json table = Cashier::getDefaultAccessRights();
    // Everything is switched off first, so a right that is on by default cannot slip into a test
    // that did not list it.
    for (auto &[key, value] : table["invoice"].items())
        value = false;
    for (const QString &right : rights)
        table["invoice"][right.toStdString()] = true;
    c.accessRights = table;
    return c;
}

// "invoiceCreate" has to stay first: one row of offeredInvoiceTypes_data drops it by starting at
// begin() + 1.
const QStringList kEveryRight{"invoiceCreate", "Normal", "Proforma", "Copy", "Training", "Advance",
                              "Sale", "Refund", "eInvoice", "discount", "order", "removeItems",
                              "changePrice"};

// The total is not rounded, so 2.5 × 1.25 stays 3.125. A category can be absent (nullopt) or
// present but empty, and the e-invoice test uses both.
Item line(const QString &name, double quantity, double price, std::optional<QString> category = QStringLiteral("S"))
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = price;
    item.labels = {QStringLiteral("Ђ")};
    item.totalAmount = quantity * price;
    item.taxCategory = std::move(category);
    return item;
}

} // namespace

// Each test changes the bill, the rights or the settings through the service, takes the state with
// headerStateOf() and hands it to the rule under test. The state is taken again after every
// change, so that the rule sees the new situation.
class TstBillHeaderRules : public QObject
{
    Q_OBJECT

    DataService *ds = nullptr;
    // The service gets this store as a raw pointer, so the ownership stays here. A new store for
    // each run keeps "allowedInvoiceTypes" of one row out of the next.
    std::unique_ptr<MemoryPreferences> m_prefs;

    // e-invoice service configured or not, and the terminal's allowed payment types.
    void configure(bool eInvoiceService, std::optional<QStringList> paymentTypes)
    {
        Json settings = Json::object();
        if (eInvoiceService)
            settings["eFakturaApiKey"] = "key";
        // Absent and empty differ: nullopt leaves the key out, while an empty list writes an empty
        // array, which the tests use for a terminal that issues e-invoices only.
        if (paymentTypes) {
            settings["allowedPaymentTypes"] = Json::array();
            for (const QString &t : *paymentTypes)
                settings["allowedPaymentTypes"].push_back(t.toStdString());
        }
        ds->setDeviceSettings(settings);
    }

private Q_SLOTS:
    // Test mode sends Qt's standard paths to separate test locations, away from the user's own
    // files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs this before every test function and before every data row, so each starts with
    // nobody signed in, a new bill, no e-invoice service and the payment types 0 and 1.
    void init()
    {
        m_prefs = std::make_unique<MemoryPreferences>();
        ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        ds->initInvoice();
        configure(false, QStringList{"0", "1"});
    }

    void offeredInvoiceTypes_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("allowedTypes"); // stored fiscal numbers; empty: absent
        QTest::addColumn<bool>("eInvoiceService");
        QTest::addColumn<QStringList>("paymentTypes");
        QTest::addColumn<QStringList>("offered");

        const QStringList all{"Normal", "Proforma", "Copy", "Training", "Advance"};
        // The e-invoice service is configured here on purpose: without a cashier even that type is
        // not offered.
        QTest::newRow("nobody signed in") << false << QStringList() << QStringList() << true
                                          << QStringList{"0"} << QStringList();
        QTest::newRow("every right") << true << kEveryRight << QStringList() << false
                                     << QStringList{"0"} << all;
        QTest::newRow("every right, e-invoice service")
            << true << kEveryRight << QStringList() << true << QStringList{"0"}
            << (all + QStringList{"eInvoice"});
        // The four fiscal types and the copy all hang on invoiceCreate, but the e-invoice does
        // not: it stays although its neighbours go.
        QTest::newRow("no invoiceCreate: e-invoice alone")
            << true << QStringList(kEveryRight.begin() + 1, kEveryRight.end())
            << QStringList() << true << QStringList{"0"} << QStringList{"eInvoice"};
        // An empty list of payment types removes the fiscal types even from a cashier who holds
        // every right.
        QTest::newRow("e-invoice only terminal")
            << true << kEveryRight << QStringList() << true << QStringList()
            << QStringList{"eInvoice"};
        // The new bill is Normal. Only 3, Training, is in the stored list, yet Normal is offered
        // too because it is the bill's current type.
        QTest::newRow("allowed types narrow, the current type always asked")
            << true << kEveryRight << QStringList{"3"} << false << QStringList{"0"}
            << QStringList{"Normal", "Training"};
        // Being the current type gets Normal past the stored list but not past the rights:
        // "Normal" is not among them, so only Proforma and Copy remain.
        QTest::newRow("current type without its right is left out")
            << true << QStringList{"invoiceCreate", "Proforma", "Copy"} << QStringList()
            << false << QStringList{"0"} << QStringList{"Proforma", "Copy"};
    }
    void offeredInvoiceTypes()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, allowedTypes);
        QFETCH(bool, eInvoiceService);
        QFETCH(QStringList, paymentTypes);
        // An empty column leaves the preference unset, which means no narrowing, instead of
        // storing an empty list.
        if (!allowedTypes.isEmpty())
            m_prefs->setStringList(QStringLiteral("allowedInvoiceTypes"), allowedTypes);
        configure(eInvoiceService, paymentTypes);
        if (signedIn)
            ds->signIn(cashierWith(rights));
        QTEST(bill_header::offeredInvoiceTypes(bill_header::headerStateOf(*ds)), "offered");
    }

    void shownValueAndTransactionTypes()
    {
        ds->signIn(cashierWith({"invoiceCreate", "Normal", "Sale"}));
        QCOMPARE(bill_header::shownInvoiceType(bill_header::headerStateOf(*ds)), std::optional<QString>(QStringLiteral("Normal")));
        QCOMPARE(bill_header::offeredTransactionTypes(bill_header::headerStateOf(*ds)), QList<TransactionType>{TransactionType::Sale});
        ds->signOut();
        // With nobody signed in the rights do not narrow the transaction types.
        QCOMPARE(bill_header::offeredTransactionTypes(bill_header::headerStateOf(*ds)),
                 (QList<TransactionType>{TransactionType::Sale, TransactionType::Refund}));

        configure(true, QStringList());
        // The bill is still of a fiscal type, but this terminal offers none, so the header shows
        // no value until e-invoice mode is chosen.
        QCOMPARE(bill_header::shownInvoiceType(bill_header::headerStateOf(*ds)), std::nullopt);
        ds->selectEInvoiceMode();
        QCOMPARE(bill_header::shownInvoiceType(bill_header::headerStateOf(*ds)), std::optional<QString>(QStringLiteral("eInvoice")));
        QVERIFY(bill_header::offeredTransactionTypes(bill_header::headerStateOf(*ds)).isEmpty());
    }

    void detailsMenuEntries_data()
    {
        // Enums travel through the table as int and are cast back in detailsMenuEntries().
        QTest::addColumn<int>("invoiceType");
        QTest::addColumn<int>("transactionType");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("finalFlag");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("entries");

        const int normal = int(InvoiceType::Normal), sale = int(TransactionType::Sale);
        QTest::newRow("normal sale, every right")
            << normal << sale << false << false << true << kEveryRight
            << QStringList{"invoiceDetails", "finalInvoice", "discount", "selectBuyer", "order"};
        // A refund loses both finalInvoice and discount, although the cashier holds every right.
        QTest::newRow("refund")
            << normal << int(TransactionType::Refund) << false << false << true << kEveryRight
            << QStringList{"invoiceDetails", "selectBuyer", "order"};
        QTest::newRow("read-only normal")
            << normal << sale << true << false << true << kEveryRight
            << QStringList{"invoiceDetails", "order"};
        // Read-only normally hides finalInvoice, as in the row above; a flag that is already set
        // keeps it in the menu. The discount and the buyer stay hidden in both.
        QTest::newRow("read-only normal closing advances")
            << normal << sale << true << true << true << kEveryRight
            << QStringList{"invoiceDetails", "finalInvoice", "order"};
        QTest::newRow("copy sale")
            << int(InvoiceType::Copy) << sale << false << false << true << kEveryRight
            << QStringList{"invoiceDetails", "finalInvoice", "discount", "selectBuyer", "order"};
        // An advance keeps the discount but has no finalInvoice, unlike Normal and Copy.
        QTest::newRow("advance sale")
            << int(InvoiceType::Advance) << sale << false << false << true << kEveryRight
            << QStringList{"invoiceDetails", "discount", "selectBuyer", "order"};
        QTest::newRow("empty bill")
            << normal << sale << false << false << false << QStringList{"invoiceCreate"}
            << QStringList{"invoiceDetails", "finalInvoice", "selectBuyer"};
        // With a line on the bill and removeItems missing, editInvoice is added at the end. The
        // empty bill above lacks removeItems as well but gets no such entry.
        QTest::newRow("no removeItems: edit sign-in")
            << normal << sale << false << false << true
            << QStringList{"invoiceCreate", "changePrice"}
            << QStringList{"invoiceDetails", "finalInvoice", "selectBuyer", "editInvoice"};
    }
    void detailsMenuEntries()
    {
        QFETCH(int, invoiceType);
        QFETCH(int, transactionType);
        QFETCH(bool, readOnly);
        QFETCH(bool, finalFlag);
        QFETCH(bool, withLines);
        QFETCH(QStringList, rights);
        ds->signIn(cashierWith(rights));
        if (withLines)
            ds->bill()->appendLine(line(QStringLiteral("Kafa /kom"), 1, 150));
        ds->bill()->setInvoiceType(static_cast<InvoiceType>(invoiceType));
        ds->bill()->setTransactionType(static_cast<TransactionType>(transactionType));
        // The bill is locked only after its line and types are in place.
        ds->bill()->setReadOnly(readOnly);
        ds->bill()->setFinalInvoice(finalFlag);
        QTEST(bill_header::detailsMenuEntries(bill_header::headerStateOf(*ds)), "entries");
    }

    void nobodySignedInHoldsNoRight()
    {
        // With a line on the bill, the missing entries cannot be put down to an empty bill; only
        // the missing sign-in is left as the cause.
        ds->bill()->appendLine(line(QStringLiteral("Kafa /kom"), 1, 150));
        const QStringList entries = bill_header::detailsMenuEntries(bill_header::headerStateOf(*ds));
        QVERIFY(!entries.contains(QStringLiteral("discount")));
        QVERIFY(!entries.contains(QStringLiteral("order")));
        QVERIFY(bill_header::offeredInvoiceTypes(bill_header::headerStateOf(*ds)).isEmpty());
    }

    void proformaDropsPaymentsForGood()
    {
        ds->bill()->appendLine(line(QStringLiteral("Kafa /kom"), 1, 150));
        ds->setPayments({Payment{100, PaymentType::Cash}, Payment{50, PaymentType::Card}});
        ds->selectInvoiceType(InvoiceType::Proforma);
        QCOMPARE(ds->currentInvoice().invoiceType, InvoiceType::Proforma);
        QVERIFY(ds->currentInvoice().payment.isEmpty());
        // Going back to Normal must not bring back the 100 in cash and 50 by card that Proforma
        // removed; the line itself survives both switches.
        ds->selectInvoiceType(InvoiceType::Normal);
        QVERIFY(ds->currentInvoice().payment.isEmpty());
        QCOMPARE(ds->currentInvoice().items.size(), 1);
    }

    // E-invoice mode is kept apart from the invoice type: entering it leaves Training in place,
    // and choosing a fiscal type ends it.
    void eInvoiceModeDropsDiscountsAndKeepsExactTotals()
    {
        Item discounted = line(QStringLiteral("Čaj /kom"), 3, 10);
        discounted.discount = 10;
        // 3 × 10 less 10 % is 27; once the mode has removed the discount, the total must be worked
        // out again as 30.
        discounted.totalAmount = 27;
        discounted.promotion = ItemPromotion{};
        ds->bill()->appendLine(discounted);
        ds->bill()->appendLine(line(QStringLiteral("Sir /kg"), 2.5, 1.25, std::nullopt));
        ds->bill()->appendLine(line(QStringLiteral("Hleb /kom"), 1, 60, QString()));
        ds->bill()->setDefaultDiscount(10);
        ds->selectInvoiceType(InvoiceType::Training);

        // The value returned is the name of the line that has no category at all, not of the later
        // one whose category is an empty string.
        QCOMPARE(ds->selectEInvoiceMode(), std::optional<QString>(QStringLiteral("Sir /kg")));
        QVERIFY(ds->bill()->eInvoiceMode());
        QCOMPARE(ds->bill()->defaultDiscount(), 0.0);
        const QList<Item> &lines = ds->currentInvoice().items;
        QCOMPARE(lines.at(0).discount, 0.0);
        QVERIFY(!lines.at(0).promotion);
        QCOMPARE(lines.at(0).totalAmount, 30.0);
        // 2.5 × 1.25 keeps its third decimal; rounding to money would give 3.13 or 3.12.
        QCOMPARE(lines.at(1).totalAmount, 3.125);
        QCOMPARE(ds->currentInvoice().invoiceType, InvoiceType::Training);

        ds->selectInvoiceType(InvoiceType::Normal);
        QVERIFY(!ds->bill()->eInvoiceMode());
    }

    void switchingToSaleNeedsSellableLines()
    {
        // Set directly on the bill, so that the check in selectTransactionType() is met only by
        // the switch being tested.
        ds->bill()->setTransactionType(TransactionType::Refund);
        Item unsellable = line(QStringLiteral("Povratna ambalaža /kom"), 1, 20);
        unsellable.sellable = false;
        ds->bill()->appendLine(unsellable);
        // A refused switch returns false and leaves the bill a refund. Once the lines are gone
        // nothing stands in the way, so an empty bill may switch.
        QVERIFY(!ds->selectTransactionType(TransactionType::Sale));
        QCOMPARE(ds->currentInvoice().transactionType, TransactionType::Refund);
        ds->bill()->setLines({});
        QVERIFY(ds->selectTransactionType(TransactionType::Sale));
        QCOMPARE(ds->currentInvoice().transactionType, TransactionType::Sale);
    }

    // A discount is accepted from 0 up to, but not including, 100. The buttons move it by 1, and a
    // step that would leave the range returns the text unchanged.
    void discountField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plus");
        QTest::addColumn<QString>("minus");
        QTest::addColumn<std::optional<double>>("accepted");

        // 99,99 + 1 would be 100,99, so plus changes nothing; minus gives 98,99.
        QTest::newRow("99,99") << "99,99" << "99,99" << "98,99" << std::optional<double>(99.99);
        // 100 itself is not accepted, but minus still works from it and leads back into the range.
        QTest::newRow("100,00") << "100,00" << "100,00" << "99,00" << std::optional<double>();
        QTest::newRow("0,00") << "0,00" << "1,00" << "0,00" << std::optional<double>(0);
        QTest::newRow("98,50") << "98,50" << "99,50" << "97,50" << std::optional<double>(98.5);
        // The upper limit is exclusive for the button too: 99 + 1 would be exactly 100, so the
        // text stays.
        QTest::newRow("99,00") << "99,00" << "99,00" << "98,00" << std::optional<double>(99);
        // Plus counts an empty field as 0 and gives 1,00, while minus leaves it empty. Empty is
        // not accepted as a discount of 0.
        QTest::newRow("empty") << "" << "1,00" << "" << std::optional<double>();
        // 0,50 − 1 would be negative, so minus keeps 0,50 and does not stop at 0,00.
        QTest::newRow("0,50") << "0,50" << "1,50" << "0,50" << std::optional<double>(0.5);
        QTest::newRow("1,00") << "1,00" << "2,00" << "0,00" << std::optional<double>(1);
        // The dot groups thousands, so this is 1234: too large to accept or raise, but minus still
        // takes 1 off and keeps the grouping.
        QTest::newRow("1.234,00") << "1.234,00" << "1.234,00" << "1.233,00" << std::optional<double>();
        QTest::newRow("not a number") << "x" << "x" << "x" << std::optional<double>();
        QTest::newRow("nan") << "nan" << "nan" << "nan" << std::optional<double>();
        QTest::newRow("inf") << "inf" << "inf" << "inf" << std::optional<double>();
        QTest::newRow("-inf") << "-inf" << "-inf" << "-inf" << std::optional<double>();
    }
    void discountField()
    {
        QFETCH(QString, text);
        QTEST(bill_header::discountPlus(text), "plus");
        QTEST(bill_header::discountMinus(text), "minus");
        QTEST(bill_header::acceptedDiscount(text), "accepted");
    }
};

QTEST_GUILESS_MAIN(TstBillHeaderRules)
#include "tst_bill_header_rules.moc"
