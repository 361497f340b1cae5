// Kitchen and bar work orders: which lines go, what is recorded per table, and what the
// middleware received.
#include "pos_mw_test_support.h"
#include "core/middleware/pos_mw_utils.h"
#include "support/scripted_ui_bridge.h"
#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/services/order_utils.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"

#include <QTest>

using namespace pos_mw_testing;

namespace {

// Builds a bill line with its total as quantity times unit price, unrounded. The printer and the
// article id are left empty unless given, which is how the tests make a line without a printer.
Item line(const QString &name, double quantity, double unitPrice,
          std::optional<QString> printer = std::nullopt, std::optional<QString> uuid = std::nullopt)
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.labels = {QStringLiteral("Ђ")};
    item.totalAmount = quantity * unitPrice;
    item.workOrderPrinter = std::move(printer);
    item.articleUuid = std::move(uuid);
    return item;
}

// What the printers were given; coroutine lambdas capture nothing.
QList<QByteArray> s_printed;
// Zero-based index of the print call that is to fail. -1 matches no call, so all of them succeed.
qsizetype s_failAt = -1;

// These are the exact capital texts that send a line to a printer; one test uses "kitchen" in
// small letters to show that it doesn't count.
const QString kKitchen = QStringLiteral("KITCHEN");
const QString kBar = QStringLiteral("BAR");
const QString kBurek = QStringLiteral("Бурек са сиром");
const QString kCoffee = QStringLiteral("Кафа");

// "name quantity" of one list of a received work order.
QStringList entries(const Json &order, const char *list)
{
    // A missing list and a null one both give an empty result, so the callers can compare with an
    // empty list in either case.
    QStringList out;
    if (!order.contains(list) || order.at(list).is_null())
        return out;
    for (const Json &entry : order.at(list))
        out.append(QStringLiteral("%1 %2").arg(rec::text(entry, "name")).arg(entry.at("quantity").get<double>()));
    return out;
}

} // namespace

class TstOrderUtils : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    std::unique_ptr<ScriptedUiBridge> m_ui;
    // One store serves all the tests, so init has to empty it each time.
    MemoryPreferences m_prefs;
    // Not owned here: the unique_ptr is handed to DataService::install, and init sets this pointer
    // again before each row.
    DataService *m_data = nullptr;
    std::unique_ptr<OrderUtils> m_orders;

    // The work orders the stand-in received, asked through its control endpoint.
    QList<Json> receivedOrders() const
    {
        const HttpResponse reply = QCoro::waitFor(
            HttpUtils::getFromApi(PosMwUtils::url(QStringLiteral("__control/orders"))));
        // A reply without "orders" makes at() throw, so a broken answer can't pass for "no orders
        // received".
        QList<Json> out;
        const Json answer = rec::parse(reply.text().toUtf8());
        for (const Json &order : answer.at("orders"))
            out.append(order);
        return out;
    }
    void setBill(QList<Item> lines, TransactionType transaction = TransactionType::Sale,
                 InvoiceType type = InvoiceType::Normal)
    {
        // Starts from a new bill and replaces the current one whole, so nothing of an earlier bill
        // remains. Without further arguments it is a normal sale.
        Invoice bill = Invoice::newBill();
        bill.cashier = QStringLiteral("Марко");
        bill.items = std::move(lines);
        bill.invoiceType = type;
        bill.transactionType = transaction;
        m_data->bill()->replace(bill);
    }

    void useCloud(const QString &printerName, const QString &printerType = QStringLiteral("EscPos"))
    {
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), kApiKey},
                                {QStringLiteral("SN"), QStringLiteral("DEMO0001")},
                                {QStringLiteral("MW_API_URL"), m_session->standin.baseUrl().toString()},
                                {QStringLiteral("CLOUD"), QStringLiteral("true")}});
        m_data->setDeviceSettings(Json{{"printerName", printerName.toStdString()},
                                       {"printerType", printerType.toStdString()},
                                       {"receiptsDelay", 3}});
    }

private Q_SLOTS:
    // Qt Test runs this before each data row, not just once per function, so each row begins with
    // a new session, data service and UI bridge.
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_ui = std::make_unique<ScriptedUiBridge>();
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        // Automatic printing is on for all tests unless one removes the key. "orderPrintMode"
        // stays unset, which gives the mode that sends all lines.
        m_prefs.setString(QStringLiteral("autoPrintOrderAfterFiscal"), QStringLiteral("enabled"));
        // The data service must exist before the order code, which is given its pointer.
        m_data = DataService::install(std::make_unique<DataService>(&m_prefs));
        m_orders = std::make_unique<OrderUtils>(m_data, m_ui.get());
    }
    void cleanup()
    {
        // The order code was given a plain pointer to the UI bridge, so it goes first and the
        // bridge after it.
        m_orders.reset();
        m_ui.reset();
        m_session.reset();
    }

    void groupsSumPerArticle_data()
    {
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<double>("sum");
        QTest::newRow("two prices of one article") << QList<double>{1, 2} << 3.0;
        // As doubles, 0.1 + 0.2 is 0.30000000000000004. The row expects exactly 0.3, so the sum
        // has to be rounded to three decimals.
        QTest::newRow("sum at 3 decimals") << QList<double>{0.1, 0.2} << 0.3;
    }
    void groupsSumPerArticle()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(double, sum);
        QList<Item> lines;
        double price = 100;
        // The price rises by one per line, 100 and then 101, so the lines can be joined only if
        // the price plays no part in the grouping.
        for (const double q : quantities)
            lines.append(line(kBurek, q, price++, kKitchen));
        // A second article shows that different articles stay apart. It comes last, and the group
        // of the first article is still expected first.
        lines.append(line(kCoffee, 1, 150, kBar));
        const QList<Item> groups = OrderUtils::groupByUniqueId(lines);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].name, kBurek);
        // QCOMPARE allows doubles a small relative difference and would accept the unrounded sum,
        // hence the plain ==.
        QVERIFY(groups[0].quantity == sum); // exactly, not the floating-point sum
        QCOMPARE(groups[0].unitPrice, 100.0); // the first line's
    }

    void changesOnly_data()
    {
        QTest::addColumn<std::optional<double>>("sent");
        QTest::addColumn<double>("now");
        QTest::addColumn<QStringList>("kitchen");
        // The order carries the growth: 3.5 now less 2 sent gives 1.5.
        QTest::newRow("grew") << std::optional<double>(2) << 3.5 << QStringList{kBurek + " 1.5"};
        QTest::newRow("same") << std::optional<double>(2) << 2.0 << QStringList();
        // 1 now less 2 sent would be -1, but a smaller quantity gives no line at all; taking lines
        // back is left to refunds.
        QTest::newRow("less") << std::optional<double>(2) << 1.0 << QStringList();
        // With no record for the bill, the quantity already sent counts as 0 and all 2 go out.
        QTest::newRow("nothing sent yet") << std::optional<double>() << 2.0 << QStringList{kBurek + " 2"};
    }
    void changesOnly()
    {
        QFETCH(std::optional<double>, sent);
        QFETCH(double, now);
        QFETCH(QStringList, kitchen);
        // The mode is set after OrderUtils was made, so this also shows that it is read at the
        // time of the call.
        m_prefs.setString(QStringLiteral("orderPrintMode"), QStringLiteral("changesOnly"));
        setBill({line(kBurek, now, 180, kKitchen)});
        // The record is keyed by the line's unique id, so the bill has to be in place before it
        // can be written. The empty first argument stands for a bill without a table.
        if (sent)
            m_data->saveLastPrintedOrder(std::nullopt, {{m_data->currentInvoice().items[0].uniqueId(), *sent}});
        QStringList got;
        for (const Item &item : m_orders->getOrderItems())
            got.append(QStringLiteral("%1 %2").arg(item.name).arg(item.quantity));
        QCOMPARE(got, kitchen);
    }

    // All lines by their printer; a printer in other letters, or none, is left out.
    void allLinesGoToTheirPrinters()
    {
        Position table;
        table.id = 7;
        table.name = QStringLiteral("Сто 7");
        m_data->setCurrentPosition(table);
        // The two burek lines differ in price and still become one kitchen entry, 1 + 1 = 2. The
        // bread has "kitchen" in small letters and the kifla no printer, so neither appears in the
        // order.
        setBill({line(kBurek, 1, 180, kKitchen), line(kCoffee, 2, 150, kBar),
                 line(QStringLiteral("Хлеб"), 1, 65, QStringLiteral("kitchen")),
                 line(QStringLiteral("Кифла"), 1, 25), line(kBurek, 1, 170, kKitchen)});
        QVERIFY(!outcome(m_orders->autoPrintOrder()).error);
        const QList<Json> orders = receivedOrders();
        QCOMPARE(orders.size(), 1);
        QCOMPARE(entries(orders[0], "articlesForKitchen"), QStringList{kBurek + " 2"});
        QCOMPARE(entries(orders[0], "articlesForBar"), QStringList{kCoffee + " 2"});
        QCOMPARE(rec::text(orders[0], "position"), QStringLiteral("Сто 7"));
        QCOMPARE(rec::text(orders[0], "cashier"), QStringLiteral("Марко"));
        // Outside cloud mode the middleware is asked to print the order itself; the PDF test below
        // expects false here.
        QCOMPARE(orders[0].at("print").get<bool>(), true);
        QVERIFY(!m_data->getLastPrintedOrder(7)); // "all" records nothing
        // An order that goes well is silent: the cashier gets no toast or question.
        QVERIFY(m_ui->requests().isEmpty());
    }

    // What was sent is recorded per table; the next order carries only what was added.
    void changesAreRecordedPerTable()
    {
        m_prefs.setString(QStringLiteral("orderPrintMode"), QStringLiteral("changesOnly"));
        Position table;
        table.id = 3;
        m_data->setCurrentPosition(table);
        setBill({line(kBurek, 2, 180, kKitchen), line(QStringLiteral("Кифла"), 1, 25)});
        QVERIFY(!outcome(m_orders->autoPrintOrder()).error);
        const auto recorded = m_data->getLastPrintedOrder(3);
        QVERIFY(recorded);
        QCOMPARE(recorded->size(), 2); // the whole bill, also the line without a printer
        // The record belongs to table 3. A bill without a table has a record of its own, which
        // must stay empty.
        QVERIFY(!m_data->getLastPrintedOrder(std::nullopt));

        QVERIFY(valueOf(m_data->addToInvoice(line(kCoffee, 1, 150, kBar))));
        QVERIFY(!outcome(m_orders->autoPrintOrder()).error);
        // This call sends nothing only if the one before it updated the record with the coffee.
        // Otherwise the coffee would go to the bar twice and three orders would be counted.
        QVERIFY(!outcome(m_orders->autoPrintOrder()).error); // nothing new: nothing sent
        const QList<Json> orders = receivedOrders();
        QCOMPARE(orders.size(), 2);
        // The burek stands at 2 and 2 were sent, so the kitchen has nothing new and the second
        // order holds the coffee alone.
        QCOMPARE(entries(orders[1], "articlesForKitchen"), QStringList());
        QCOMPARE(entries(orders[1], "articlesForBar"), QStringList{kCoffee + " 1"});
    }

    // A refund takes the lines back; an article's printer is fetched when the line has none.
    void refundOrderTakesLinesBack()
    {
        // The line with this id has no printer of its own, so its place in the kitchen list below
        // has to come from the fetched article.
        const QString burekUuid = QStringLiteral("61c6096a-8a8c-5c6b-a8a6-bd1725ff9e74");
        setBill({line(kCoffee, 2, 150, kBar), line(kBurek, 1, 180, std::nullopt, burekUuid)},
                TransactionType::Refund);
        QVERIFY(!outcome(m_orders->autoPrintOrder()).error);
        const QList<Json> orders = receivedOrders();
        QCOMPARE(orders.size(), 1);
        // The bill holds positive quantities; the order turns the sign, so 2 coffees become -2.
        QCOMPARE(entries(orders[0], "articlesForBar"), QStringList{kCoffee + " -2"});
        QCOMPARE(entries(orders[0], "articlesForKitchen"), QStringList{kBurek + " -1"});
        QVERIFY(!m_data->getLastPrintedOrder(std::nullopt)); // refunds are not recorded
    }

    void otherBillsPrintNothing_data()
    {
        QTest::addColumn<InvoiceType>("type");
        QTest::addColumn<bool>("switchedOn");
        QTest::newRow("proforma") << InvoiceType::Proforma << true;
        QTest::newRow("training") << InvoiceType::Training << true;
        // A normal sale, as in the tests that do print, so the missing preference is the one thing
        // that stops it.
        QTest::newRow("switched off") << InvoiceType::Normal << false;
    }
    void otherBillsPrintNothing()
    {
        QFETCH(InvoiceType, type);
        QFETCH(bool, switchedOn);
        if (!switchedOn)
            m_prefs.remove(QStringLiteral("autoPrintOrderAfterFiscal"));
        // The line has a valid kitchen printer, so an empty result can't be put down to a lack of
        // anything to print.
        setBill({line(kBurek, 1, 180, kKitchen)}, TransactionType::Sale, type);
        QVERIFY(!outcome(m_orders->autoPrintOrder()).error);
        QVERIFY(receivedOrders().isEmpty());
        QVERIFY(m_ui->requests().isEmpty());
    }

    // The USB printer's images of its type, in order; the first failure stops.
    void cloudUsbPrintsTheImagesOfItsType_data()
    {
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("all print") << false;
        QTest::newRow("second fails") << true;
    }
    void cloudUsbPrintsTheImagesOfItsType()
    {
        QFETCH(bool, secondFails);
        timeouts::setScaleForTests(0.004); // "receiptsDelay" 3 s become 12 ms
        useCloud(QStringLiteral("USB"), QStringLiteral("StarGraphic"));
        // The list is shared by the whole source file and outlives a row; without clearing, the
        // images of the first row would count in the second.
        s_printed.clear();
        s_failAt = secondFails ? 1 : -1;
        // Captures live in the lambda object and not in the coroutine, so they could be gone when
        // it resumes; the file-level variables avoid that. The index of the image just added is
        // size - 1: with s_failAt at 1, "two" fails and "three" is never handed over.
        m_orders->setRawPrinter([](QByteArray bytes) -> QCoro::Task<bool> {
            s_printed.append(bytes);
            co_return s_printed.size() - 1 != s_failAt;
        });
        OrderResponse response;
        // An image of the other type is present as well. It must not reach the printer, because
        // the settings name StarGraphic.
        response.imagesEscPosBase64 = QStringList{QStringLiteral("ZXNj")};
        response.imagesStarGraphicBase64
            = QStringList{QByteArray("one").toBase64(), QByteArray("two").toBase64(), QByteArray("three").toBase64()};
        QCOMPARE(valueOf(m_orders->printOrderOnCloudUsb(response)), !secondFails);
        // The printer has to get the decoded bytes, not the Base64 text. The failed image is in
        // the list too, since it is noted before the answer is given.
        QCOMPARE(s_printed, secondFails ? (QList<QByteArray>{"one", "two"})
                                        : (QList<QByteArray>{"one", "two", "three"}));
    }

    // The PDF of a cloud order goes to the print dialog; a dialog that fails is no success.
    void cloudPdfThatDoesNotPrintIsAWarning()
    {
        useCloud(QStringLiteral("PDF"));
        s_printed.clear();
        m_orders->setPdfPrinter([](QByteArray bytes) -> QCoro::Task<bool> {
            s_printed.append(bytes);
            co_return false;
        });
        setBill({line(kBurek, 1, 180, kKitchen)});
        // The failed dialog doesn't end the call with an error; it shows up as the toast checked
        // below.
        QVERIFY(!outcome(m_orders->autoPrintOrder()).error);
        const QList<Json> orders = receivedOrders();
        QCOMPARE(orders.size(), 1);
        // With a cloud PDF printer the middleware is told not to print and is asked for the order
        // as a PDF, which is then printed on this side.
        QCOMPARE(orders[0].at("print").get<bool>(), false);
        QCOMPARE(rec::text(orders[0], "receiptImageFormat"), QStringLiteral("Pdf"));
        QCOMPARE(s_printed.size(), 1);
        // PDF data begins with these characters, so this shows that the content was decoded before
        // printing.
        QVERIFY(s_printed[0].startsWith("%PDF"));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast),
                 QStringList{l10n::tr(QStringLiteral("autoPrintOrderError"))});
    }

    // A work order that does not print is a failure the cashier sees, never a success.
    void failedOrderIsAWarning_data()
    {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << std::optional<int>(500) << QByteArray();
        // No status is set, only a body that isn't JSON, so the failure has to be noticed when the
        // reply is read.
        QTest::newRow("unreadable reply") << std::optional<int>() << QByteArray("<html>");
    }
    void failedOrderIsAWarning()
    {
        QFETCH(std::optional<int>, status);
        QFETCH(QByteArray, body);
        // This mode is the one that records sent orders. In the other mode the last check would
        // hold even if failures were recorded, and a recorded failure would keep the line out of
        // the next order.
        m_prefs.setString(QStringLiteral("orderPrintMode"), QStringLiteral("changesOnly"));
        // The fault has to be in place before the order is sent. An empty body column is passed on
        // as no body at all.
        m_session->fault(QStringLiteral("orders"), "POST", status,
                         body.isEmpty() ? std::nullopt : std::optional<QByteArray>(body));
        setBill({line(kBurek, 1, 180, kKitchen)});
        QVERIFY(!outcome(m_orders->autoPrintOrder()).error);
        const auto toasts = m_ui->requests(ScriptedUiBridge::Kind::Toast);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0].text, l10n::tr(QStringLiteral("autoPrintOrderError")));
        // The kind is checked along with the text, so the same words shown as a success would
        // fail.
        QCOMPARE(toasts[0].toastKind, UiBridge::ToastKind::Warning);
        QVERIFY(!m_data->getLastPrintedOrder(std::nullopt)); // a refused order is not sent
    }
};

QTEST_GUILESS_MAIN(TstOrderUtils)
#include "tst_order_utils.moc"
