// A sale end to end: signed in, two scanned articles, paid and issued through the bill panel's
// main button; the stand-in's journal holds the receipt as it was rung up and the program
// shows a new, empty bill. Cash with change, a card on the terminal, an IPS payment through
// the gateway, and a declined card that leaves the bill as it was.
#include "e2e_program.h"
#include "support/test_standin.h"

#include "core/models/json_rules.h"

#include <QSignalSpy>
#include <QTest>

namespace {

double paidOfType(const Json &invoiceRequest, const char *type)
{
    double sum = 0;
    for (const Json &payment : invoiceRequest["payment"])
        if (payment["paymentType"] == type)
            sum += payment["amount"].get<double>();
    return sum;
}

} // namespace

class TstSaleE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestShopStandin> m_standin;
    std::unique_ptr<E2eProgram> m_program;

    int control(const QString &path, const Json &body)
    {
        return standinControl(*m_standin, path, body).first;
    }

    // Signed in, wide enough for the bill panel beside the sales screen, bread and milk on
    // the bill: 65,00 less its 10 % promotion + 139,00 = 197,50.
    void ringUpTwoArticles(const QByteArray &preferences = R"({"prefPrintEnabled": "enabled"})")
    {
        QVERIFY(m_program->start(*m_standin, preferences));
        QVERIFY2(m_program->signIn(QStringLiteral("1234")), m_program->log().right(2000).constData());
        QCOMPARE(m_program->command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("wait billLinesView 20000")), QStringLiteral("ok"));
        QVERIFY(m_program->scan(QStringLiteral("8600123000011")));
        QCOMPARE(m_program->commandUntil(QStringLiteral("rows billLinesView"), QStringLiteral("1")), QStringLiteral("1"));
        QVERIFY(m_program->scan(QStringLiteral("8601012000112")));
        QCOMPARE(m_program->commandUntil(QStringLiteral("rows billLinesView"), QStringLiteral("2")), QStringLiteral("2"));
    }

    void issue()
    {
        QCOMPARE(m_program->command(QStringLiteral("longpress printButton")), QStringLiteral("ok"));
    }

    // A card sale on a terminal that waits for the test's approve or decline: the waiting
    // dialog is up.
    void startCardSale()
    {
        m_standin->state().settings["eftPosDeviceName"] = "Terminal 1";
        QCOMPARE(control(QStringLiteral("__control/terminal"), Json{{"enabled", true}, {"mode", "manual"}}), 200);
        ringUpTwoArticles(R"({"prefPrintEnabled": "enabled", "prefPtEnabled": "enabled"})");
        QCOMPARE(m_program->command(QStringLiteral("click shortcutCard")), QStringLiteral("ok"));
        issue();
        QCOMPARE(m_program->command(QStringLiteral("wait cardWaitingDialog 20000")), QStringLiteral("ok"));
    }

    // The one receipt in the journal: the two lines as rung up and a total of 197,50; its
    // invoice request.
    Json theReceipt()
    {
        [&] { QTRY_COMPARE_WITH_TIMEOUT(m_standin->state().journal.size(), 1, 30000); }();
        if (m_standin->state().journal.size() != 1)
            return Json();
        const Json entry = m_standin->state().journal.first();
        const Json &request = entry["invoiceRequest"];
        [&] {
            QCOMPARE(request["invoiceType"], "Normal");
            QCOMPARE(request["transactionType"], "Sale");
            QCOMPARE(request["items"].size(), std::size_t(2));
            QCOMPARE(request["items"][0]["name"], "Хлеб бели 500 г /ком"); // the name carries its unit
            QCOMPARE(request["items"][0]["totalAmount"].get<double>(), 58.5);
            QCOMPARE(request["items"][1]["name"], "Млеко 2,8% 1 л /ком");
            QCOMPARE(request["items"][1]["totalAmount"].get<double>(), 139.0);
            QCOMPARE(entry["invoiceResponse"]["totalAmount"].get<double>(), 197.5);
        }();
        return request;
    }

    void showsANewEmptyBill()
    {
        QCOMPARE(m_program->commandUntil(QStringLiteral("rows billLinesView"), QStringLiteral("0")), QStringLiteral("0"));
    }

private Q_SLOTS:
    void init()
    {
        m_standin = std::make_unique<TestShopStandin>();
        QVERIFY(m_standin->listen(0));
        m_program = std::make_unique<E2eProgram>();
    }

    void cleanup()
    {
        m_program.reset();
        m_standin.reset();
    }

    void cashWithChange()
    {
        ringUpTwoArticles();
        QCOMPARE(m_program->command(QStringLiteral("click shortcutOthers")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("wait paymentDialog 10000")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("click payment_cash")), QStringLiteral("ok"));
        // Typed digits are hundredths: 50000 is 500,00, 302,50 back.
        QCOMPARE(m_program->command(QStringLiteral("key Ctrl+A")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("key Backspace")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("type 50000")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("text payment_cash")), QStringLiteral("500,00"));
        QCOMPARE(m_program->command(QStringLiteral("click actionConfirm")), QStringLiteral("ok"));
        QCOMPARE(m_program->commandUntil(QStringLiteral("visible paymentDialog"), QStringLiteral("no")), QStringLiteral("no"));
        issue();
        const Json receipt = theReceipt();
        QCOMPARE(paidOfType(receipt, "Cash"), 500.0);
        showsANewEmptyBill();
    }

    void cardApprovedOnTheTerminal()
    {
        startCardSale();
        QVERIFY(m_standin->state().journal.isEmpty());
        QCOMPARE(control(QStringLiteral("__control/terminal/approve"), Json::object()), 200);
        const Json receipt = theReceipt();
        QCOMPARE(paidOfType(receipt, "Card"), 197.5);
        QCOMPARE(m_program->commandUntil(QStringLiteral("visible cardWaitingDialog"), QStringLiteral("no")), QStringLiteral("no"));
        showsANewEmptyBill();
    }

    void ipsPaidThroughTheGateway()
    {
        Json &settings = m_standin->state().settings;
        settings["zelpUrl"] = "https://gateway.example/";
        settings["zelpTerminalId"] = "T-0001";
        settings["zelpTerminalApiKey"] = "e2e-gateway-key";
        // A tap issues: the main button takes the focus from the code field for the press,
        // which must not cost the click.
        ringUpTwoArticles(R"({"prefPrintEnabled": "enabled", "longPressPrint": "disabled"})");
        QCOMPARE(m_program->command(QStringLiteral("click shortcutIps")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("click printButton")), QStringLiteral("ok"));
        // No camera in the shop: the buyer scans the register's code.
        QCOMPARE(m_program->command(QStringLiteral("wait ipsWaitingDialog 20000")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("visible ipsQrCode")), QStringLiteral("yes"));
        QVERIFY(m_program->command(QStringLiteral("text ipsAmount")).contains(QStringLiteral("197,50")));
        const Json &transactions = m_standin->state().gateway["transactions"];
        QCOMPARE(transactions.size(), std::size_t(1));
        QVERIFY(m_standin->state().journal.isEmpty());
        const QString id = QString::fromStdString(transactions[0]["id"].get<std::string>());
        QCOMPARE(control(QStringLiteral("__control/gateway/transactions/") + id, Json{{"status", "paid"}}), 200);
        const Json receipt = theReceipt();
        QCOMPARE(paidOfType(receipt, "MobileMoney"), 197.5);
        QCOMPARE(m_program->commandUntil(QStringLiteral("visible ipsWaitingDialog"), QStringLiteral("no")), QStringLiteral("no"));
        showsANewEmptyBill();
    }

    void declinedCardLeavesTheBill()
    {
        startCardSale();
        QCOMPARE(control(QStringLiteral("__control/terminal/decline"), Json{{"message", "Insufficient funds"}}), 200);
        QCOMPARE(m_program->commandUntil(QStringLiteral("visible cardWaitingDialog"), QStringLiteral("no")), QStringLiteral("no"));
        QVERIFY(m_standin->state().journal.isEmpty());
        QCOMPARE(m_program->command(QStringLiteral("rows billLinesView")), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TstSaleE2e)
#include "tst_sale_e2e.moc"
