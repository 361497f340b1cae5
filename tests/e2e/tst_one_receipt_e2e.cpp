// One sale, one receipt, one payment: the program as a cashier uses it, against the
// stand-in's faults. Each row rings up a bill, meets its fault and presses again as a
// cashier would; then the stand-in holds exactly one receipt (or none where nothing was
// paid), no payment is left waiting on the terminal or the gateway, and what the cashier
// was told was true.
//
// The test build's middleware time-outs run at a hundredth (the 70 s of a receipt are
// 700 ms, the terminal's 190 s are 1.9 s, the gateway's 480 s are 4.8 s).
#include "e2e_program.h"
#include "standin_gateway.h"
#include "support/test_standin.h"

#include "core/localization/localization.h"
#include "core/models/json_rules.h"

#include <QTest>

#include <memory>

namespace {

constexpr char kBread[] = "8600123000011";
constexpr char kMilk[] = "8601012000112";

QString text(const char *key, const QString &p = {})
{
    return l10n::tr(QLatin1String(key), {{QStringLiteral("p"), p}});
}

} // namespace

class TstOneReceiptE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestShopStandin> m_standin;
    std::unique_ptr<E2eProgram> m_program;

    void fault(const QString &path, const QByteArray &method, std::function<void(StandinFault &)> shape)
    {
        StandinFault f;
        f.path = path;
        f.method = method;
        shape(f);
        m_standin->addFault(f);
    }

    // Without preferences the program keeps the file its last run left.
    bool start(const std::optional<QByteArray> &preferences)
    {
        E2eProgram::Launch launch;
        launch.installationConfig = E2eProgram::installationConfigFor(m_standin->port());
        launch.preferences = preferences;
        launch.environment.insert(QStringLiteral("ESIR_REQUEST_TIMEOUT_SCALE"), QStringLiteral("0.01"));
        return m_program->start(launch);
    }

    // Signed in, wide enough for the bill panel beside the sales screen, bread and milk on
    // the bill (197,50).
    void ringUp(const QByteArray &preferences = R"({"prefPrintEnabled": "enabled"})")
    {
        QVERIFY(start(preferences));
        QVERIFY2(m_program->signIn(QStringLiteral("1234")), m_program->log().right(2000).constData());
        QCOMPARE(m_program->command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("wait billLinesView 20000")), QStringLiteral("ok"));
        QVERIFY(m_program->scan(QLatin1String(kBread)));
        QCOMPARE(lines(QStringLiteral("1")), QStringLiteral("1"));
        QVERIFY(m_program->scan(QLatin1String(kMilk)));
        QCOMPARE(lines(QStringLiteral("2")), QStringLiteral("2"));
    }

    // The bill's line count, asked until it is the one expected.
    QString lines(const QString &expected)
    {
        return m_program->commandUntil(QStringLiteral("rows billLinesView"), expected);
    }
    QString toast(const QString &expected)
    {
        return m_program->commandUntil(QStringLiteral("text toastText"), expected);
    }

    void press() { QCOMPARE(m_program->command(QStringLiteral("longpress printButton")), QStringLiteral("ok")); }

    // The alert the cashier reads, closed with its OK button.
    void alertSays(const QString &text)
    {
        QCOMPARE(m_program->command(QStringLiteral("wait alertDialog 30000")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("text alertMessage")), text);
        QCOMPARE(m_program->command(QStringLiteral("click alertOk")), QStringLiteral("ok"));
        QCOMPARE(m_program->commandUntil(QStringLiteral("visible alertDialog"), QStringLiteral("no")),
                 QStringLiteral("no"));
    }
    void alertStartsWith(const QString &start)
    {
        QCOMPARE(m_program->command(QStringLiteral("wait alertDialog 30000")), QStringLiteral("ok"));
        const QString text = m_program->command(QStringLiteral("text alertMessage"));
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QCOMPARE(m_program->command(QStringLiteral("click alertOk")), QStringLiteral("ok"));
        QCOMPARE(m_program->commandUntil(QStringLiteral("visible alertDialog"), QStringLiteral("no")),
                 QStringLiteral("no"));
    }

    void showsANewEmptyBill() { QCOMPARE(lines(QStringLiteral("0")), QStringLiteral("0")); }

    qsizetype receipts() const { return m_standin->state().journal.size(); }
    QString lastNumber() const
    {
        const auto &journal = m_standin->state().journal;
        return journal.isEmpty() ? QString() : rec::text(journal.last().at("invoiceResponse"), "invoiceNumber");
    }
    QList<StandinRequest> posts(const QString &path) const
    {
        QList<StandinRequest> found;
        for (const StandinRequest &r : m_standin->receivedRequests())
            if (r.method == "POST" && r.path == path)
                found.append(r);
        return found;
    }
    // The one receipt, paid in that type.
    void oneReceiptPaidIn(const char *type)
    {
        QTRY_COMPARE_WITH_TIMEOUT(receipts(), 1, 20000);
        const Json &request = m_standin->state().journal.first().at("invoiceRequest");
        QCOMPARE(request.at("payment").size(), std::size_t(1));
        QCOMPARE(request.at("payment")[0].at("paymentType"), type);
        QCOMPARE(m_standin->state().journal.first().at("invoiceResponse").at("totalAmount").get<double>(), 197.5);
    }
    // No payment waits on the terminal or the gateway, and none can be approved or paid now.
    void nothingLeftWaiting()
    {
        const auto [status, terminal] = standinControl(*m_standin, QStringLiteral("__control/terminal"), std::nullopt);
        QCOMPARE(status, 200);
        QCOMPARE(terminal.at("held"), 0);
        QCOMPARE(terminal.at("heldGateway"), 0);
        QCOMPARE(standinControl(*m_standin, QStringLiteral("__control/terminal/approve")).first, 409);
        for (const Json &t : m_standin->state().gateway.value("transactions", Json::array()))
            QVERIFY2(t.at("status") != "Pending", t.dump().c_str());
    }
    void useTheGateway()
    {
        Json &settings = m_standin->state().settings;
        settings["zelpUrl"] = "https://gateway.example/";
        settings["zelpTerminalId"] = "T-0001";
        settings["zelpTerminalApiKey"] = "e2e-gateway-key";
    }
    void useTheTerminal()
    {
        m_standin->state().settings["eftPosDeviceName"] = "Terminal 1";
        QCOMPARE(standinControl(*m_standin, QStringLiteral("__control/terminal"),
                                Json{{"enabled", true}, {"mode", "manual"}})
                     .first,
                 200);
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

    // The answer is lost after the processor signed, its clock seconds behind or ahead of
    // the till's: the journal shows the receipt, and the cashier is told it was issued.
    void clockSkewAfterALostAnswer_data()
    {
        QTest::addColumn<int>("offsetMs");
        QTest::newRow("processor 5 s behind") << -5000;
        QTest::newRow("processor 30 s ahead") << 30000;
    }
    void clockSkewAfterALostAnswer()
    {
        QFETCH(int, offsetMs);
        QCOMPARE(standinControl(*m_standin, QStringLiteral("__control/fiscal"), Json{{"clockOffsetMs", offsetMs}}).first, 200);
        fault(QStringLiteral("invoices"), "POST", [](StandinFault &f) { f.drop = true; });
        ringUp();
        press();
        alertSays(text("issuingFoundInJournal", lastNumber()));
        showsANewEmptyBill();
        press(); // an empty bill sends nothing
        QCOMPARE(posts(QStringLiteral("invoices")).size(), 1);
        oneReceiptPaidIn("Cash");
    }

    // The request reaches the middleware only after the till stopped waiting, and is signed
    // then: the press during that time sends the same request, answered once.
    void signedAfterTheTillGaveUp()
    {
        fault(QStringLiteral("invoices"), "POST", [](StandinFault &f) { f.handleAfterMs = 3000; });
        ringUp();
        press();
        alertSays(text("issuingOutcomeUnknown"));
        QCOMPARE(receipts(), 0);
        press();
        showsANewEmptyBill();
        // The late original is answered from the first result, not signed again.
        QTRY_COMPARE_WITH_TIMEOUT(
            standinControl(*m_standin, QStringLiteral("__control/idempotency"), std::nullopt).second.value("replayed", 0), 1, 10000);
        oneReceiptPaidIn("Cash");
        const QList<StandinRequest> sent = posts(QStringLiteral("invoices"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].header("RequestId"), sent[1].header("RequestId"));
    }

    // While nobody knows whether the receipt was signed, the bill can be neither cleared nor
    // changed; the next press settles it.
    void lockedBillCannotBeClearedOrChanged()
    {
        fault(QStringLiteral("invoices"), "POST", [](StandinFault &f) {
            f.status = 503;
            f.drop = true; // lost on the way
        });
        fault(QStringLiteral("invoices/last"), "GET", [](StandinFault &f) {
            f.status = 503;
            f.times = 2; // the journal cannot be read before nor after
        });
        ringUp();
        press();
        alertSays(text("issuingOutcomeUnknown"));
        QCOMPARE(m_program->command(QStringLiteral("visible billUnconfirmedNotice")), QStringLiteral("yes"));
        QCOMPARE(m_program->command(QStringLiteral("click discardBill")), QStringLiteral("ok"));
        QCOMPARE(toast(text("issuingBillLocked")), text("issuingBillLocked"));
        QCOMPARE(m_program->command(QStringLiteral("visible yesNoConfirm")), QStringLiteral("no"));
        QCOMPARE(lines(QStringLiteral("2")), QStringLiteral("2"));
        QVERIFY(m_program->scan(QLatin1String(kBread)));
        QCOMPARE(toast(text("readOnlyInvoice")), text("readOnlyInvoice"));
        QCOMPARE(lines(QStringLiteral("2")), QStringLiteral("2"));
        press();
        showsANewEmptyBill();
        oneReceiptPaidIn("Cash");
        QCOMPARE(posts(QStringLiteral("invoices")).size(), 2);
    }

    // An instant payment held past the receipt's time-out is cancelled before the cashier is
    // told anything: the buyer cannot pay it after the cashier took cash.
    void instantPaymentPastTheReceiptTimeOut()
    {
        useTheGateway();
        ringUp(R"({"prefPrintEnabled": "enabled"})");
        // The instant-payment button shows only once the bill panel has its state.
        QVERIFY2(m_program->command(QStringLiteral("wait shortcutIps 20000")) == QStringLiteral("ok"),
                 m_program->log().right(3000).constData());
        QCOMPARE(m_program->command(QStringLiteral("click shortcutIps")), QStringLiteral("ok"));
        press();
        QCOMPARE(m_program->command(QStringLiteral("wait ipsWaitingDialog 20000")), QStringLiteral("ok"));
        alertSays(text("issuingOutcomeUnknown"));
        const Json &transactions = m_standin->state().gateway["transactions"];
        QCOMPARE(transactions.size(), std::size_t(1));
        QCOMPARE(transactions[0].at("status"), "Cancelled");
        const QString id = rec::text(transactions[0], "id");
        QCOMPARE(standinControl(*m_standin, QStringLiteral("__control/gateway/transactions/") + id,
                                Json{{"status", "paid"}}).first, 409); // the buyer is too late
        press(); // the middleware's end of it: refused
        alertStartsWith(QString());
        QCOMPARE(lines(QStringLiteral("2")), QStringLiteral("2"));
        QCOMPARE(m_program->command(QStringLiteral("click shortcutCash")), QStringLiteral("ok"));
        press();
        showsANewEmptyBill();
        oneReceiptPaidIn("Cash");
        nothingLeftWaiting();
    }

    // The terminal holds the card payment while the link is lost: the one cancel fails, so
    // the bill stays locked and says so; the next press cancels, and only then may the
    // cashier take cash. The terminal cannot approve the card afterwards.
    void cardHeldDuringALinkLoss()
    {
        useTheTerminal();
        // The link is down for the cancel: every try is lost, Qt's own repeats of the GET too.
        fault(QStringLiteral("eftpos/cancel"), "GET", [](StandinFault &f) {
            f.status = 503;
            f.drop = true;
            f.times = 1000; // down until the faults are cleared
        });
        ringUp(R"({"prefPrintEnabled": "enabled", "prefPtEnabled": "enabled"})");
        QCOMPARE(m_program->command(QStringLiteral("click shortcutCard")), QStringLiteral("ok"));
        press();
        QCOMPARE(m_program->command(QStringLiteral("wait cardWaitingDialog 20000")), QStringLiteral("ok"));
        alertSays(text("issuingPaymentNotStopped"));
        QCOMPARE(standinControl(*m_standin, QStringLiteral("__control/terminal"), std::nullopt).second.value("held", -1), 1);
        m_standin->clearFaults(); // the link is back
        press();
        alertStartsWith(QString()); // the middleware's refusal of the cancelled payment
        QCOMPARE(lines(QStringLiteral("2")), QStringLiteral("2"));
        QCOMPARE(m_program->command(QStringLiteral("click shortcutCash")), QStringLiteral("ok"));
        press();
        showsANewEmptyBill();
        oneReceiptPaidIn("Cash");
        nothingLeftWaiting();
    }

    // The reply to the payment start breaks inside its headers: the start is not made
    // twice, the one transaction is paid and the receipt issued once.
    void paymentStartWithABrokenReply()
    {
        useTheGateway();
        fault(QStringLiteral("zelp/payment"), "POST", [](StandinFault &f) { f.cut = true; });
        ringUp();
        // The instant-payment button shows only once the bill panel has its state.
        QVERIFY2(m_program->command(QStringLiteral("wait shortcutIps 20000")) == QStringLiteral("ok"),
                 m_program->log().right(3000).constData());
        QCOMPARE(m_program->command(QStringLiteral("click shortcutIps")), QStringLiteral("ok"));
        press();
        QCOMPARE(m_program->command(QStringLiteral("wait ipsWaitingDialog 20000")), QStringLiteral("ok"));
        const Json &transactions = m_standin->state().gateway["transactions"];
        QCOMPARE(transactions.size(), std::size_t(1));
        const QString id = rec::text(transactions[0], "id");
        QCOMPARE(standinControl(*m_standin, QStringLiteral("__control/gateway/transactions/") + id,
                                Json{{"status", "paid"}}).first, 200);
        showsANewEmptyBill();
        oneReceiptPaidIn("MobileMoney");
        QCOMPARE(transactions.size(), std::size_t(1));
        const QList<StandinRequest> starts = posts(QStringLiteral("zelp/payment"));
        QCOMPARE(starts.size(), 2); // asked again under the same RequestId
        QCOMPARE(starts[0].header("RequestId"), starts[1].header("RequestId"));
        nothingLeftWaiting();
    }

    // Killed while the request is on its way: the next start tells the cashier what became
    // of that bill before the first sale, and nothing is signed twice.
    void killedDuringIssuing_data()
    {
        QTest::addColumn<bool>("signedMeanwhile");
        QTest::newRow("signed while the program was down") << true;
        QTest::newRow("lost on its way") << false;
    }
    void killedDuringIssuing()
    {
        QFETCH(bool, signedMeanwhile);
        fault(QStringLiteral("invoices"), "POST", [=](StandinFault &f) {
            if (signedMeanwhile) {
                f.handleAfterMs = 500;
            } else {
                f.status = 503;
                f.drop = true;
                f.delayMs = 5000;
            }
        });
        ringUp();
        press();
        QTRY_COMPARE_WITH_TIMEOUT(posts(QStringLiteral("invoices")).size(), 1, 10000);
        m_program->kill();
        if (signedMeanwhile)
            QTRY_COMPARE_WITH_TIMEOUT(receipts(), 1, 10000);

        QVERIFY(start(std::nullopt));
        QVERIFY2(m_program->enterPin(QStringLiteral("1234")), m_program->log().right(2000).constData());
        if (signedMeanwhile) {
            alertSays(l10n::tr(QStringLiteral("issuingRestartIssued"),
                               {{QStringLiteral("p"), QStringLiteral("197,50")}, {QStringLiteral("t"), lastNumber()}}));
            QCOMPARE(m_program->command(QStringLiteral("wait inputCode 30000")), QStringLiteral("ok"));
            QCOMPARE(m_program->command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
            showsANewEmptyBill();
        } else {
            alertSays(text("issuingRestartUnknown", QStringLiteral("197,50")));
            QCOMPARE(m_program->command(QStringLiteral("wait inputCode 30000")), QStringLiteral("ok"));
            QCOMPARE(m_program->command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
            QCOMPARE(lines(QStringLiteral("2")), QStringLiteral("2"));
            press();
            showsANewEmptyBill();
        }
        oneReceiptPaidIn("Cash");
        const QList<StandinRequest> sent = posts(QStringLiteral("invoices"));
        QCOMPARE(sent.size(), signedMeanwhile ? 1 : 2);
        QCOMPARE(sent.first().header("RequestId"), sent.last().header("RequestId"));
    }

    // An advance for part of the order, then its final receipt paying the rest by a card the
    // buyer is slow with (longer than a plain request may wait, within the terminal's time):
    // each receipt once, the advance's money counted once.
    void advanceThenItsFinalReceipt()
    {
        useTheTerminal();
        QCOMPARE(standinControl(*m_standin, QStringLiteral("__control/terminal"),
                                Json{{"mode", "approve"}, {"afterMs", 1200}}).first, 200);
        ringUp(R"({"prefPrintEnabled": "enabled", "prefPtEnabled": "enabled"})");
        // The advance: its type chosen from the keyboard, 100,00 paid in cash.
        const QString advance = l10n::tr(QStringLiteral("Advance"));
        for (int i = 0; i < 6 && m_program->command(QStringLiteral("text invoiceTypeChoice")) != advance; ++i) {
            // The list opens on the type shown; the next one down is taken.
            QCOMPARE(m_program->command(QStringLiteral("click invoiceTypeChoice")), QStringLiteral("ok"));
            QCOMPARE(m_program->command(QStringLiteral("key Down")), QStringLiteral("ok"));
            QCOMPARE(m_program->command(QStringLiteral("key Return")), QStringLiteral("ok"));
        }
        QCOMPARE(m_program->command(QStringLiteral("text invoiceTypeChoice")), advance);
        QCOMPARE(m_program->command(QStringLiteral("click shortcutOthers")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("wait paymentDialog 10000")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("click payment_cash")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("key Ctrl+A")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("key Backspace")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("type 10000")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("click actionConfirm")), QStringLiteral("ok"));
        QCOMPARE(m_program->commandUntil(QStringLiteral("visible paymentDialog"), QStringLiteral("no")), QStringLiteral("no"));
        press();
        QCOMPARE(m_program->command(QStringLiteral("wait advancePaymentDialog 10000")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("click actionConfirm")), QStringLiteral("ok"));
        showsANewEmptyBill();
        QTRY_COMPARE_WITH_TIMEOUT(receipts(), 1, 10000);
        const Json advanceEntry = m_standin->state().journal.first();
        QCOMPARE(advanceEntry.at("invoiceRequest").at("invoiceType"), "Advance");
        QCOMPARE(advanceEntry.at("invoiceResponse").at("totalAmount").get<double>(), 100.0);
        const QString advanceNumber = lastNumber();

        // The final receipt: the order again, the advance looked up by its counter, the rest
        // by card.
        QVERIFY(m_program->scan(QLatin1String(kBread)));
        QVERIFY(m_program->scan(QLatin1String(kMilk)));
        QCOMPARE(lines(QStringLiteral("2")), QStringLiteral("2"));
        QCOMPARE(m_program->command(QStringLiteral("click detailsMenu")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("click finalInvoice")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("wait finalInvoiceDialog 10000")), QStringLiteral("ok"));
        const QString prefix = advanceNumber.left(advanceNumber.lastIndexOf(u'-') + 1);
        QCOMPARE(m_program->commandUntil(QStringLiteral("text advanceNumberField"), prefix), prefix);
        QCOMPARE(m_program->command(QStringLiteral("click advanceNumberField")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("key End")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("type ") + advanceNumber.mid(prefix.size())), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("text advanceNumberField")), advanceNumber);
        QCOMPARE(m_program->command(QStringLiteral("click advanceLookUp")), QStringLiteral("ok"));
        QCOMPARE(m_program->commandUntil(QStringLiteral("text advancePaidField"), QStringLiteral("100,00")), QStringLiteral("100,00"));
        QCOMPARE(m_program->command(QStringLiteral("click finalInvoiceConfirm")), QStringLiteral("ok"));
        QCOMPARE(m_program->commandUntil(QStringLiteral("visible finalInvoiceDialog"), QStringLiteral("no")), QStringLiteral("no"));
        QCOMPARE(m_program->command(QStringLiteral("click shortcutCard")), QStringLiteral("ok"));
        press();
        QCOMPARE(m_program->command(QStringLiteral("wait cardWaitingDialog 20000")), QStringLiteral("ok"));
        showsANewEmptyBill();
        QTRY_COMPARE_WITH_TIMEOUT(receipts(), 2, 10000);
        const Json finalEntry = m_standin->state().journal.last();
        QCOMPARE(finalEntry.at("invoiceRequest").at("invoiceType"), "Normal");
        QCOMPARE(rec::textOr(finalEntry.at("invoiceRequest"), "referentDocumentNumber"), advanceNumber);
        QCOMPARE(finalEntry.at("invoiceResponse").at("totalAmount").get<double>(), 197.5);
        const Json &payments = finalEntry.at("invoiceRequest").at("payment");
        QCOMPARE(payments.size(), std::size_t(1));
        QCOMPARE(payments[0].at("paymentType"), "Card");
        QCOMPARE(payments[0].at("amount").get<double>(), 97.5);
        QCOMPARE(posts(QStringLiteral("invoices")).size(), 2);
        nothingLeftWaiting();
    }
};

QTEST_GUILESS_MAIN(TstOneReceiptE2e)
#include "tst_one_receipt_e2e.moc"
