// Issuing the bill against the stand-in: every outcome as a result code, an alert and the
// state it leaves; and a receipt that is never fiscalised twice when no answer came.
#include "pos_mw_test_support.h"
#include "support/test_support.h"
#include "standin_gateway.h"
#include "core/platform/env_config.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/pos_mw_gateway.h"
#include "support/scripted_ui_bridge.h"
#include "core/localization/localization.h"
#include "core/services/bill_issuing.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/rules/invoice_validation.h"
#include "core/text/money.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace pos_mw_testing;
using testing_support::billLine;
namespace mw = PosMwUtils;

namespace {

// 2 × 65.00 and 1 × 120.00, paid in cash.
Invoice cashBill()
{
    Invoice bill = Invoice::newBill();
    bill.cashier = QStringLiteral("Марко");
    bill.items = {billLine(QStringLiteral("Хлеб бели 500 г"), 2, 65, QStringLiteral("Е")),
                  billLine(QStringLiteral("Бурек са сиром"), 1, 120, QStringLiteral("Ђ"))};
    bill.payment = {Payment{250, PaymentType::Cash}};
    return bill;
}

QString trP(const char *key, const QString &p)
{
    return l10n::tr(QLatin1String(key), {{QStringLiteral("p"), p}});
}

void addFault(MwStandin &standin, const QString &path, const QByteArray &method,
              std::optional<int> status, int delayMs = 0, bool drop = false,
              std::optional<QByteArray> body = std::nullopt, int times = 1)
{
    StandinFault fault;
    fault.path = path;
    fault.method = method;
    fault.status = status;
    fault.delayMs = delayMs;
    fault.drop = drop;
    fault.body = std::move(body);
    fault.times = times;
    standin.addFault(fault);
}

// Sets an issuing scenario through the control endpoint, as a test run from outside would.
void setScenario(Json scenario)
{
    const HttpResponse reply = QCoro::waitFor(
        HttpUtils::postFromApi(mw::url(QStringLiteral("__control/invoices")), std::move(scenario)));
    if (reply.status != 200)
        qFatal("scenario refused: %s", qPrintable(reply.text()));
}

using Arrange = std::function<void(MwStandin &)>;

QList<QByteArray> s_printed;
bool s_prints = true;

// An answer that leaves after the client has stopped waiting for it.
constexpr int kLate = 2000;

struct Expected
{
    int code = 0;
    QString alert;      // the one alert shown; empty: none
    qsizetype receipts = 0; // in the journal afterwards
    bool pending = false;   // a fiscal result kept for the next request
    bool readOnly = false;
    bool cleared = false;   // the bill was started anew
};

} // namespace

Q_DECLARE_METATYPE(Arrange)
Q_DECLARE_METATYPE(QList<Payment>)
Q_DECLARE_METATYPE(Expected)

class TstBillIssuing : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    std::unique_ptr<ScriptedUiBridge> m_ui;
    MemoryPreferences m_prefs;
    DataService *m_data = nullptr;
    std::unique_ptr<BillIssuing> m_issuing;

    int press(std::optional<bool> share = std::nullopt)
    {
        return int(valueOf(m_issuing->issueCurrentBill(share, std::nullopt, nullptr)));
    }
    qsizetype receipts() const { return m_session->standin.state().journal.size(); }
    QString lastJournalNumber() const
    {
        const auto &journal = m_session->standin.state().journal;
        return journal.isEmpty() ? QString()
                                 : QString::fromStdString(journal.last()
                                                              .at("invoiceResponse")
                                                              .at("invoiceNumber")
                                                              .get<std::string>());
    }
    QList<StandinRequest> issuingPosts() const
    {
        QList<StandinRequest> posts;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.method == "POST" && r.path == u"invoices")
                posts.append(r);
        return posts;
    }
    qsizetype issuingRequests() const { return issuingPosts().size(); }

    // The cloud variant with that receipt printer.
    void useCloud(const QString &printerName, const QString &printerType = QStringLiteral("EscPos"))
    {
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), kApiKey},
                                {QStringLiteral("SN"), QStringLiteral("DEMO0001")},
                                {QStringLiteral("MW_API_URL"), m_session->standin.baseUrl().toString()},
                                {QStringLiteral("CLOUD"), QStringLiteral("true")}});
        m_data->setDeviceSettings(Json{{"printerName", printerName.toStdString()},
                                       {"printerType", printerType.toStdString()}});
    }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        timeouts::setScaleForTests(0.01); // the 70 s of a receipt become 700 ms
        m_ui = std::make_unique<ScriptedUiBridge>();
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        m_data = DataService::install(std::make_unique<DataService>(&m_prefs));
        m_data->bill()->replace(cashBill());
        m_issuing = std::make_unique<BillIssuing>(m_data, m_ui.get());
    }
    void cleanup()
    {
        m_issuing.reset();
        m_ui.reset();
        m_session.reset();
    }

    void outcomes_data()
    {
        QTest::addColumn<Arrange>("arrange");
        QTest::addColumn<Expected>("expected");
        const QByteArray post = "POST";
        const QString invoices = QStringLiteral("invoices");

        QTest::newRow("issued") << Arrange([](MwStandin &) {}) << Expected{1, {}, 1, false, false, true};
        QTest::newRow("printer not ready") << Arrange([](MwStandin &) {
            setScenario({{"scenario", "printerStatus"}, {"status", 2}, {"description", "Нема папира"}});
        }) << Expected{-3, trP("printError", QStringLiteral("Нема папира")), 0}; // no text of its own
        QTest::newRow("security element PIN")
            << Arrange([](MwStandin &) { setScenario({{"scenario", "pinRequired"}}); })
            << Expected{-1, l10n::tr(QStringLiteral("requiredPinAlert")), 0};
        QTest::newRow("virtual processor PAC")
            << Arrange([](MwStandin &) { setScenario({{"scenario", "pacMissing"}}); })
            << Expected{-1, l10n::tr(QStringLiteral("requiredPacAlert")), 0};
        QTest::newRow("fiscalised, not completed")
            << Arrange([](MwStandin &) {
                   setScenario({{"scenario", "fiscalisedButFailed"}, {"statusCode", 2400},
                                {"message", "Нема папира"}});
               })
            << Expected{0, trP("printErr2400", QStringLiteral("Нема папира")), 1, false, false, true};
        ErrorResponse fieldError;
        fieldError.addError(ModelState{QStringLiteral("buyerId"), {QStringLiteral("2805")}});
        QTest::newRow("field codes without status")
            << Arrange([=](MwStandin &s) {
                   addFault(s, invoices, post, 400, 0, false,
                            R"({"message":"Invalid","modelState":[{"property":"buyerId","errors":["2805"]}],"statusCode":null})");
               })
            << Expected{-3, *errorResponseToString(fieldError), 0};
        QTest::newRow("no details")
            << Arrange([=](MwStandin &s) {
                   addFault(s, invoices, post, 500, 0, false, R"({"message":"x","statusCode":null})");
               })
            << Expected{-3, l10n::tr(QStringLiteral("errorLpfr")), 0};
        QTest::newRow("status code with a text")
            << Arrange([=](MwStandin &s) {
                   addFault(s, invoices, post, 500, 0, false, R"({"message":"Сертификат","statusCode":2400})");
               })
            << Expected{-3, trP("printErr2400", QStringLiteral("Сертификат")), 0};
        QTest::newRow("status code without a text of its own")
            << Arrange([=](MwStandin &s) {
                   addFault(s, invoices, post, 500, 0, false, R"({"message":"boom","statusCode":9999})");
               })
            << Expected{-3, trP("printError", QStringLiteral("boom")), 0};
        // Without an answer nothing says the request did not arrive: the bill waits.
        const QString unknown = l10n::tr(QStringLiteral("issuingOutcomeUnknown"));
        QTest::newRow("timed out, not fiscalised")
            << Arrange([=](MwStandin &s) { addFault(s, invoices, post, 503, kLate); })
            << Expected{-3, unknown, 0, false, true, false};
        QTest::newRow("connection lost, not fiscalised")
            << Arrange([=](MwStandin &s) { addFault(s, invoices, post, 503, 0, true); })
            << Expected{-3, unknown, 0, false, true, false};
        const QString found = QStringLiteral("<found>");
        QTest::newRow("slower than the time-out, fiscalised")
            << Arrange([=](MwStandin &s) { addFault(s, invoices, post, std::nullopt, kLate); })
            << Expected{1, found, 1, false, false, true};
        QTest::newRow("connection dropped after fiscalising")
            << Arrange([=](MwStandin &s) { addFault(s, invoices, post, std::nullopt, 0, true); })
            << Expected{1, found, 1, false, false, true};
        QTest::newRow("unreadable success reply")
            << Arrange([=](MwStandin &s) { addFault(s, invoices, post, std::nullopt, 0, false, "{}"); })
            << Expected{1, found, 1, false, false, true};
        QTest::newRow("fiscalised, journal unreadable")
            << Arrange([=](MwStandin &s) {
                   addFault(s, invoices, post, std::nullopt, kLate);
                   addFault(s, QStringLiteral("invoices/last"), "GET", 500, 0, false, std::nullopt, 2);
               })
            << Expected{-3, l10n::tr(QStringLiteral("issuingOutcomeUnknown")), 1, false, true, false};
    }
    void outcomes()
    {
        QFETCH(Arrange, arrange);
        QFETCH(Expected, expected);
        arrange(m_session->standin);
        const QString lastBefore = m_data->lastInvoiceNumber();

        QCOMPARE(press(), expected.code);
        // The stand-in may finish a late answer after the client stopped waiting.
        QTRY_COMPARE(receipts(), expected.receipts);
        const QStringList alerts = m_ui->texts(ScriptedUiBridge::Kind::Alert);
        if (expected.alert.isEmpty())
            QCOMPARE(alerts, QStringList());
        else if (expected.alert == u"<found>")
            QCOMPARE(alerts, QStringList{trP("issuingFoundInJournal", lastJournalNumber())});
        else
            QCOMPARE(alerts, QStringList{expected.alert});
        QCOMPARE(m_data->bill()->pendingInvoiceResult().has_value(), expected.pending);
        QCOMPARE(m_data->bill()->readOnly(), expected.readOnly);
        QCOMPARE(m_data->currentInvoice().items.isEmpty(), expected.cleared);
        QCOMPARE(m_data->lastInvoiceNumber(),
                 expected.code == 1 ? lastJournalNumber() : lastBefore);
        QVERIFY(!m_issuing->isRunning());
    }

    // A second press while the first request waits sends nothing.
    void pressesWhileIssuingAreIgnored()
    {
        addFault(m_session->standin, QStringLiteral("invoices"), "POST", std::nullopt, 150);
        QSignalSpy running(m_issuing.get(), &BillIssuing::runningChanged);
        auto first = m_issuing->issueCurrentBill(std::nullopt, std::nullopt, nullptr);
        QVERIFY(m_issuing->isRunning());
        QCOMPARE(press(), int(issuing::Result::Busy));
        QCOMPARE(int(valueOf(std::move(first))), 1);
        QCOMPARE(issuingRequests(), 1);
        QCOMPARE(receipts(), 1);
        QCOMPARE(running.size(), 2);
    }

    // The stand-in signs and the answer is lost; while the journal cannot be read the bill
    // stays locked (nothing changes, clears or replaces it), and a press sends nothing until
    // the journal shows it signed.
    void receiptWithoutAnswerIsNeverIssuedTwice_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("timed out") << false;
        QTest::newRow("connection dropped") << true;
    }
    void receiptWithoutAnswerIsNeverIssuedTwice()
    {
        QFETCH(bool, dropped);
        MwStandin &standin = m_session->standin;
        // Dropped a moment after it was signed, so the journal's fault below is in place.
        addFault(standin, QStringLiteral("invoices"), "POST", std::nullopt, dropped ? 300 : kLate, dropped);
        auto first = m_issuing->issueCurrentBill(std::nullopt, std::nullopt, nullptr);
        // The journal fails only once the request has left (its entry before was noted).
        QTRY_COMPARE(issuingRequests(), 1);
        addFault(standin, QStringLiteral("invoices/last"), "GET", 503, 0, false, std::nullopt, 2);
        QCOMPARE(int(valueOf(std::move(first))), -3);
        QVERIFY(m_data->bill()->readOnly());
        QVERIFY(!valueOf(m_data->addToInvoice(billLine(QStringLiteral("Кифла"), 1, 40, QStringLiteral("Ђ")))));
        m_data->clearInvoice();
        m_data->setPaymentType(PaymentType::Card);
        QCOMPARE(m_data->currentInvoice().items.size(), qsizetype(2));
        QCOMPARE(m_data->currentInvoice().payment.first().paymentType, PaymentType::Cash);
        QCOMPARE(press(), -3); // the journal still cannot be read
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert),
                 (QStringList{l10n::tr(QStringLiteral("issuingOutcomeUnknown")),
                              l10n::tr(QStringLiteral("issuingJournalUnreadable"))}));
        QCOMPARE(issuingRequests(), 1);

        m_ui->clear();
        QCOMPARE(press(), 1);
        QTRY_COMPARE(receipts(), 1);
        QCOMPARE(issuingRequests(), 1);
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert),
                 QStringList{trP("issuingFoundInJournal", lastJournalNumber())});
        QCOMPARE(m_data->lastInvoiceNumber(), lastJournalNumber());
        QVERIFY(m_data->currentInvoice().items.isEmpty());
        QVERIFY(!m_data->bill()->readOnly());
        QVERIFY(!m_prefs.containsKey(QStringLiteral("unconfirmedReceipt")));
    }

    // The request reaches the middleware only after the client stopped waiting, and is signed
    // then. A press during that hold sends the same request again under its RequestId; a press
    // after it finds the receipt in the journal. One receipt either way.
    void lateSigningGivesOneReceipt_data()
    {
        QTest::addColumn<bool>("pressDuringTheHold");
        QTest::newRow("pressed while it is on its way") << true;
        QTest::newRow("pressed after it was signed") << false;
    }
    void lateSigningGivesOneReceipt()
    {
        QFETCH(bool, pressDuringTheHold);
        MwStandin &standin = m_session->standin;
        StandinFault late;
        late.path = QStringLiteral("invoices");
        late.method = "POST";
        late.handleAfterMs = 2 * kLate;
        standin.addFault(late);

        QCOMPARE(press(), -3);
        QCOMPARE(receipts(), 0);
        QVERIFY(m_data->bill()->readOnly());
        if (!pressDuringTheHold)
            QTRY_COMPARE_WITH_TIMEOUT(receipts(), 1, 4 * kLate);
        m_ui->clear();
        QCOMPARE(press(), 1);
        QVERIFY(m_data->currentInvoice().items.isEmpty());
        // The late original, when it arrives, is answered from the first result.
        QTest::qWait(pressDuringTheHold ? 2 * kLate : 0);
        QCOMPARE(receipts(), 1);
        QCOMPARE(m_data->lastInvoiceNumber(), lastJournalNumber());
        const QList<StandinRequest> posts = issuingPosts();
        QCOMPARE(posts.size(), pressDuringTheHold ? 2 : 1);
        QCOMPARE(posts.first().header("RequestId"), posts.last().header("RequestId"));
    }

    // A card sale held for the terminal past the register's wait: the terminal's payment is
    // stopped before the journal is asked, so a late approval cannot sign it after the cashier
    // was told anything; a cancel that got no answer is asked again on the next press, and
    // the bill stays locked until it is answered. The press then sends the same request,
    // which the middleware answers with its refusal: the bill is free again, nothing signed.
    void cardSaleWithoutAnswerStopsTheTerminalFirst_data()
    {
        QTest::addColumn<bool>("cancelLost");
        QTest::newRow("cancel answered") << false;
        QTest::newRow("cancel lost in a link loss") << true;
    }
    void cardSaleWithoutAnswerStopsTheTerminalFirst()
    {
        QFETCH(bool, cancelLost);
        Json &terminal = standin_gateway::gateway(m_session->standin.state())["terminal"];
        terminal["enabled"] = true;
        terminal["mode"] = "manual"; // waits until approved, declined or cancelled
        m_data->setDeviceSettings(Json{{"eftPosDeviceName", "Terminal 1"}});
        Invoice card = cashBill();
        card.payment = {Payment{250, PaymentType::Card}};
        m_data->bill()->replace(card);
        // Every try is lost, Qt's own repeats of the GET included, until the link is back.
        if (cancelLost)
            addFault(m_session->standin, QStringLiteral("eftpos/cancel"), "GET", 503, 0, true, std::nullopt, 10);

        QCOMPARE(press(), -3);
        QVERIFY(m_data->bill()->readOnly());
        if (cancelLost) {
            QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert),
                     QStringList{l10n::tr(QStringLiteral("issuingPaymentNotStopped"))});
            QCOMPARE(terminal["cancelled"], 0);
            m_session->standin.clearFaults();
            m_ui->clear();
            QCOMPARE(press(), -3);
        }
        QCOMPARE(terminal["cancelled"], 1);
        QCOMPARE(receipts(), 0);
        if (!cancelLost)
            QCOMPARE(press(), -3);
        // The same request: refused as the first one ended.
        QVERIFY(!m_data->bill()->readOnly());
        QCOMPARE(m_data->currentInvoice().items.size(), qsizetype(2));
        QCOMPARE(receipts(), 0);
        const HttpResponse approve = valueOf(HttpUtils::postFromApi(
            PosMwUtils::url(QStringLiteral("__control/terminal/approve")), Json::object()));
        QCOMPARE(approve.status, 409); // nothing is left waiting for an approval
        QCOMPARE(terminal["payments"], 1);
        QCOMPARE(receipts(), 0);
    }

    // An instant payment held past the 480 s: the gateway's transaction is cancelled before
    // anything is said, so the buyer cannot pay it after the cashier took cash.
    void instantPaymentPastTheTimeoutIsCancelled()
    {
        MwStandin &standin = m_session->standin;
        const HttpResponse started = valueOf(HttpUtils::postFromApi(
            PosMwUtils::url(QStringLiteral("zelp/payment")), Json{{"amount", 250.0}, {"ipsPokaziData", nullptr}}));
        QCOMPARE(started.status, 200);
        const QString id = rec::text(rec::parse(started.text().toUtf8()).at("transactionPublic"), "id");
        Invoice ips = cashBill();
        ips.payment = {Payment{250, PaymentType::MobileMoney}};
        m_data->bill()->replace(ips);

        QCOMPARE(int(valueOf(m_issuing->issueCurrentBill(std::nullopt, id, nullptr))), -3);
        const Json *transaction = standin_gateway::transaction(standin.state(), id);
        QVERIFY(transaction);
        QCOMPARE(rec::text(*transaction, "status"), QStringLiteral("Cancelled"));
        QVERIFY(m_data->bill()->readOnly());
        // The next press learns the middleware's end of it: refused, the bill free again.
        QCOMPARE(int(valueOf(m_issuing->issueCurrentBill(std::nullopt, std::nullopt, nullptr))), -3);
        QVERIFY(!m_data->bill()->readOnly());
        QCOMPARE(receipts(), 0);
        const HttpResponse pay = valueOf(HttpUtils::postFromApi(
            PosMwUtils::url(QStringLiteral("__control/gateway/transactions/") + id), Json{{"status", "paid"}}));
        QCOMPARE(pay.status, 409);
    }

    // The journal cannot tell (another bill was the newest and no mark was noted): the press
    // sends the same request again under its RequestId, which the middleware signs once.
    void lockedBillGoesAgainUnderItsFirstRequestId()
    {
        MwStandin &standin = m_session->standin;
        Invoice other = cashBill();
        other.items.removeLast();
        other.payment = {Payment{130, PaymentType::Cash}};
        m_data->bill()->replace(other);
        QCOMPARE(press(), 1);
        m_data->bill()->replace(cashBill());

        addFault(standin, QStringLiteral("invoices"), "POST", 503, kLate); // never signed
        addFault(standin, QStringLiteral("invoices/last"), "GET", 503);
        QCOMPARE(press(), -3);
        QVERIFY(m_data->bill()->readOnly());
        QCOMPARE(press(), 1);
        QCOMPARE(receipts(), 2);
        const QList<StandinRequest> posts = issuingPosts();
        QCOMPARE(posts.size(), 3);
        QCOMPARE(posts[1].header("RequestId"), posts[2].header("RequestId"));
        QVERIFY(posts[0].header("RequestId") != posts[1].header("RequestId"));
        QCOMPARE(posts[1].body, posts[2].body);
    }

    // Nothing left the register: that is no unknown outcome, and the bill stays free.
    void unreachableMiddlewareIsNotIssued()
    {
        m_session->pointAtNothing();
        QCOMPARE(press(true), -3);
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert),
                 QStringList{l10n::tr(QStringLiteral("issuingNoConnection"))});
        QVERIFY(!m_data->bill()->readOnly());
        QVERIFY(!m_prefs.containsKey(QStringLiteral("unconfirmedReceipt")));
        m_session->pointAtStandin();
        QCOMPARE(press(true), 1);
        QCOMPARE(receipts(), 1);
    }

    // The program stopped while a request was on its way: the next start shows that bill
    // locked and, before the first sale, tells what became of it. Nothing is sent twice.
    void leftOverRequestIsSettledAfterARestart_data()
    {
        QTest::addColumn<bool>("wasSigned");
        QTest::newRow("it was signed") << true;
        QTest::newRow("it never arrived") << false;
    }
    void leftOverRequestIsSettledAfterARestart()
    {
        QFETCH(bool, wasSigned);
        MwStandin &standin = m_session->standin;
        addFault(standin, QStringLiteral("invoices"), "POST", wasSigned ? std::nullopt : std::optional<int>(503), kLate);
        // The run that stops: its request leaves and nothing comes back before the end.
        auto lost = m_issuing->issueCurrentBill(std::nullopt, std::nullopt, nullptr);
        QTRY_COMPARE(issuingRequests(), 1);
        QVERIFY(m_prefs.containsKey(QStringLiteral("unconfirmedReceipt")));
        m_issuing.reset();
        QTRY_COMPARE(receipts(), qsizetype(wasSigned ? 1 : 0));

        // The next run on the same store.
        m_data = DataService::install(std::make_unique<DataService>(&m_prefs));
        m_issuing = std::make_unique<BillIssuing>(m_data, m_ui.get());
        QVERIFY(m_data->bill()->readOnly());
        QCOMPARE(m_data->currentInvoice().items.size(), qsizetype(2));
        m_data->clearInvoice();
        QCOMPARE(m_data->currentInvoice().items.size(), qsizetype(2));
        m_ui->clear();
        QCoro::waitFor(m_issuing->settleLeftOver());
        if (wasSigned) {
            QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert),
                     QStringList{l10n::tr(QStringLiteral("issuingRestartIssued"),
                                          {{QStringLiteral("p"), QStringLiteral("250,00")},
                                           {QStringLiteral("t"), lastJournalNumber()}})});
            QVERIFY(m_data->currentInvoice().items.isEmpty());
            QVERIFY(!m_data->bill()->readOnly());
            QVERIFY(!m_prefs.containsKey(QStringLiteral("unconfirmedReceipt")));
        } else {
            QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert),
                     QStringList{l10n::tr(QStringLiteral("issuingRestartUnknown"),
                                          {{QStringLiteral("p"), QStringLiteral("250,00")}})});
            QVERIFY(m_data->bill()->readOnly());
            // The press sends the very same request; it is signed now, once.
            QCOMPARE(press(), 1);
            QCOMPARE(receipts(), 1);
            const QList<StandinRequest> posts = issuingPosts();
            QCOMPARE(posts.size(), 2);
            QCOMPARE(posts[0].header("RequestId"), posts[1].header("RequestId"));
        }
        QCOMPARE(issuingRequests(), wasSigned ? 1 : 2);
        // Told once per restart.
        m_ui->clear();
        QCoro::waitFor(m_issuing->settleLeftOver());
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert), QStringList());
    }

    // The fiscal result of result 0 is sent back with the same bill only.
    void pendingResultBelongsToItsBill()
    {
        StandinSession &s = *m_session;
        setScenario({{"scenario", "fiscalisedButFailed"}});
        QCOMPARE(int(valueOf(m_issuing->printInvoice())), 0);
        QVERIFY(m_data->bill()->pendingInvoiceResult());
        const QString number = lastJournalNumber();

        // The same bill again: the middleware completes the receipt it signed.
        QCOMPARE(int(valueOf(m_issuing->printInvoice())), 1);
        QCOMPARE(rec::text(s.lastBody().at("invoiceResponse"), "invoiceNumber"), number);
        QCOMPARE(receipts(), 1);
        QVERIFY(!m_data->bill()->pendingInvoiceResult());

        // Another bill after a clear or a replacement never carries it.
        for (const bool clear : {true, false}) {
            m_data->bill()->replace(cashBill());
            setScenario({{"scenario", "fiscalisedButFailed"}});
            QCOMPARE(int(valueOf(m_issuing->printInvoice())), 0);
            if (clear) {
                m_data->clearInvoice();
                QVERIFY(!m_data->bill()->pendingInvoiceResult());
                m_data->bill()->replace(cashBill());
            } else {
                Invoice next = cashBill();
                next.items.removeFirst();
                next.payment = {Payment{120, PaymentType::Cash}};
                m_data->bill()->replace(next);
            }
            QVERIFY(!m_data->bill()->pendingInvoiceResult());
            QCOMPARE(int(valueOf(m_issuing->printInvoice())), 1);
            QVERIFY(s.lastBody().at("invoiceResponse").is_null());
        }
    }

    void defaultPayment_data()
    {
        QTest::addColumn<InvoiceType>("type");
        QTest::addColumn<std::optional<qint64>>("preference");
        QTest::addColumn<QList<Payment>>("before");
        QTest::addColumn<QList<Payment>>("after");
        const QList<Payment> none;
        QTest::newRow("card by preference, advance subtracted")
            << InvoiceType::Normal << std::optional<qint64>(2) << none
            << QList<Payment>{{50, PaymentType::Card}};
        QTest::newRow("unknown type is cash") << InvoiceType::Normal << std::optional<qint64>(9)
                                              << none << QList<Payment>{{50, PaymentType::Cash}};
        QTest::newRow("0 is other") << InvoiceType::Normal << std::optional<qint64>(0) << none
                                    << QList<Payment>{{50, PaymentType::Other}};
        QTest::newRow("proforma: nothing in cash")
            << InvoiceType::Proforma << std::optional<qint64>(2)
            << QList<Payment>{{250, PaymentType::Card}} << QList<Payment>{{0, PaymentType::Cash}};
        QTest::newRow("advance: its split") << InvoiceType::Advance << std::optional<qint64>()
                                            << none << QList<Payment>{{150, PaymentType::Cash}};
    }
    void defaultPayment()
    {
        QFETCH(InvoiceType, type);
        QFETCH(std::optional<qint64>, preference);
        QFETCH(QList<Payment>, before);
        QFETCH(QList<Payment>, after);
        if (preference)
            m_prefs.setInt(QStringLiteral("defaultPaymentType"), *preference);
        Invoice bill = cashBill(); // 250.00
        bill.invoiceType = type;
        bill.payment = before;
        m_data->bill()->replace(bill);
        m_data->bill()->setAdvancePaidMap(CurrentBill::AdvancePaidMap{{QStringLiteral("advancePaid"), 200.0}});
        m_data->bill()->setAdvancePayments(QList<AdvancePayment>{{QStringLiteral("Ђ"), 100}, {QStringLiteral("Е"), 50}});
        int(valueOf(m_issuing->printInvoice(true)));
        const QList<Payment> sent = m_data->currentInvoice().payment;
        QCOMPARE(sent.size(), after.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent[i].paymentType, after[i].paymentType);
            QCOMPARE(sent[i].amount, after[i].amount);
        }
    }

    // The stand-in's control endpoint takes only what it can play.
    void controlEndpointRefusesWhatItCannotPlay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("scenario") << "__control/invoices" << Json{{"scenario", "pinRequired"}} << 200;
        QTest::newRow("unknown scenario") << "__control/invoices" << Json{{"scenario", "fire"}} << 400;
        QTest::newRow("times not a number")
            << "__control/invoices" << Json{{"scenario", "pacMissing"}, {"times", "2"}} << 400;
        QTest::newRow("drop") << "__control/fault" << Json{{"path", "invoices"}, {"drop", true}} << 200;
        QTest::newRow("drop not a truth value")
            << "__control/fault" << Json{{"path", "invoices"}, {"drop", "yes"}} << 400;
    }
    void controlEndpointRefusesWhatItCannotPlay()
    {
        QFETCH(QString, path);
        QFETCH(Json, body);
        QFETCH(int, status);
        const HttpResponse reply = QCoro::waitFor(HttpUtils::postFromApi(mw::url(path), body));
        QCOMPARE(reply.status, status);
    }

    // Nothing is printed here: the printer's state does not stop the receipt.
    void printerCheckOnlyWhenPrintingHere_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("shared") << "share";
        QTest::newRow("e-mailed") << "email";
        QTest::newRow("cloud") << "cloud";
    }
    void printerCheckOnlyWhenPrintingHere()
    {
        QFETCH(QString, variant);
        setScenario({{"scenario", "printerStatus"}, {"status", 2}, {"description", "Нема папира"}});
        if (variant == u"email") {
            Invoice bill = cashBill();
            bill.email = QStringLiteral("kupac@primer.rs");
            m_data->bill()->replace(bill);
        }
        if (variant == u"cloud")
            useCloud(QStringLiteral("PDF"));
        QCOMPARE(press(variant == u"share"), 1);
        QVERIFY(m_ui->requests().isEmpty());
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            QVERIFY(r.path != u"device/");
    }

    // The cloud variant's receipt printers: the USB printer prints the image of its type,
    // the PDF is kept for the print dialog.
    void cloudReceipts_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("prints");
        QTest::addColumn<int>("code");
        QTest::newRow("USB, StarGraphic") << "USB" << true << 1;
        QTest::newRow("USB print fails") << "USB" << false << 0;
        QTest::newRow("PDF") << "PDF" << true << 1;
    }
    void cloudReceipts()
    {
        QFETCH(QString, printer);
        QFETCH(bool, prints);
        QFETCH(int, code);
        useCloud(printer, QStringLiteral("StarGraphic"));
        // A coroutine lambda captures nothing: what it prints goes to the test's own lists.
        s_printed.clear();
        s_prints = prints;
        m_issuing->setRawPrinter([](QByteArray bytes) -> QCoro::Task<bool> {
            s_printed.append(bytes);
            co_return s_prints;
        });
        const QList<QByteArray> &printed = s_printed;
        QCOMPARE(int(valueOf(m_issuing->printInvoice())), code);
        const Json body = m_session->lastBody();
        QCOMPARE(rec::text(body, "receiptImageFormat"), printer == u"USB" ? QStringLiteral("StarGraphic")
                                                                            : QStringLiteral("Pdf"));
        if (printer == u"USB") {
            QCOMPARE(printed.size(), 1);
            QVERIFY(printed[0].startsWith("\x1b*rA"));
            QVERIFY(!m_data->lastReceiptPdf());
        } else {
            QVERIFY(printed.isEmpty());
            QVERIFY(m_data->lastReceiptPdf());
            QVERIFY(QByteArray::fromBase64(m_data->lastReceiptPdf()->toLatin1()).startsWith("%PDF"));
        }
        QCOMPARE(m_data->lastInvoiceNumber(), lastJournalNumber());
    }

    // A proforma sale takes the payee from the settings; another bill sends no such data.
    void instantPaymentData()
    {
        StandinSession &s = *m_session;
        m_prefs.setString(QStringLiteral("ipsQrEnabled"), QStringLiteral("enabled"));
        m_prefs.setString(QStringLiteral("ipsQrSettings"),
                          QStringLiteral(R"({"accountNumber":"160000000012345678","businessName":"Мика"})"));
        Invoice bill = cashBill();
        NbsIpsQrCodeData entered;
        entered.businessName = QStringLiteral("Стара");
        entered.paymentCode = QStringLiteral("221");
        bill.nbsIpsQrCodeData = entered;
        m_data->bill()->replace(bill);
        press();
        QVERIFY(!s.lastBody().contains("nbsIpsQrCodeData"));
        QVERIFY(!m_data->currentInvoice().nbsIpsQrCodeData);

        bill.invoiceType = InvoiceType::Proforma;
        m_data->bill()->replace(bill);
        press();
        const Json qr = s.lastBody().at("nbsIpsQrCodeData");
        QCOMPARE(qr.at("accountNumber").get<qint64>(), 160000000012345678);
        QCOMPARE(rec::text(qr, "businessName"), QStringLiteral("Мика"));
        QCOMPARE(rec::text(qr, "paymentCode"), QStringLiteral("221"));
    }

    // What a press must hold before its request, worked out once: paid too little, the
    // payment route and the IPS methods the register can offer.
    void planOfAPress_data()
    {
        QTest::addColumn<InvoiceType>("type");
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<QString>("setUp"); // "", "terminal", "defaultCard", "gateway:<scan><show><camera>"
        QTest::addColumn<bool>("paidTooLittle");
        QTest::addColumn<int>("route");
        QTest::addColumn<bool>("ipsScan");
        QTest::addColumn<bool>("ipsShow");
        QTest::addColumn<bool>("cardWaiting");
        using R = issuing::PaymentRoute;
        const QList<Payment> cash{Payment{250, PaymentType::Cash}};
        const QList<Payment> card{Payment{250, PaymentType::Card}};
        const QList<Payment> ips{Payment{250, PaymentType::MobileMoney}};
        const QList<Payment> short_{Payment{200, PaymentType::Cash}};
        QTest::newRow("cash in full") << InvoiceType::Normal << cash << "" << false << int(R::Plain) << false << false << false;
        QTest::newRow("cash, too little") << InvoiceType::Normal << short_ << "" << true << int(R::Plain) << false << false << false;
        QTest::newRow("training, too little") << InvoiceType::Training << short_ << "" << true << int(R::Plain) << false << false << false;
        QTest::newRow("proforma, too little") << InvoiceType::Proforma << short_ << "" << false << int(R::Plain) << false << false << false;
        QTest::newRow("card, terminal off") << InvoiceType::Normal << card << "" << false << int(R::CardTerminal) << false << false << false;
        QTest::newRow("card, terminal on") << InvoiceType::Normal << card << "terminal" << false << int(R::CardTerminal) << false << false << true;
        QTest::newRow("no payment, card by default") << InvoiceType::Normal << QList<Payment>{} << "defaultCard" << false << int(R::CardTerminal) << false << false << true;
        QTest::newRow("IPS, the buyer scans") << InvoiceType::Normal << ips << "gateway:100" << false << int(R::Gateway) << true << false << false;
        QTest::newRow("IPS, either way") << InvoiceType::Normal << ips << "gateway:111" << false << int(R::Gateway) << true << true << false;
        QTest::newRow("IPS, showing needs a camera") << InvoiceType::Normal << ips << "gateway:010" << false << int(R::NoIpsMethod) << false << false << false;
        QTest::newRow("IPS, no method allowed") << InvoiceType::Normal << ips << "gateway:001" << false << int(R::NoIpsMethod) << false << false << false;
    }
    void planOfAPress()
    {
        QFETCH(InvoiceType, type);
        QFETCH(QList<Payment>, payments);
        QFETCH(QString, setUp);
        Invoice bill = cashBill();
        bill.invoiceType = type;
        bill.payment = payments;
        m_data->bill()->replace(bill);
        if (setUp == u"terminal" || setUp == u"defaultCard")
            m_prefs.setString(QStringLiteral("prefPtEnabled"), QStringLiteral("enabled"));
        if (setUp == u"defaultCard")
            m_prefs.setInt(QStringLiteral("defaultPaymentType"), 2);
        if (setUp.startsWith(u"gateway:")) {
            mw::forgetIpsStatusForTests();
            m_data->setDeviceSettings(Json{{"zelpUrl", "https://zelp.example"}, {"zelpTerminalId", "T-1"},
                                           {"zelpTerminalApiKey", "terminal-key"}});
            Json &g = standin_gateway::gateway(m_session->standin.state());
            g["allowIpsSkeniraj"] = setUp.at(8) == u'1';
            g["allowIpsPokazi"] = setUp.at(9) == u'1';
            m_session->standin.state().deviceStatus["hasCamera"] = setUp.at(10) == u'1';
        }
        const issuing::Plan plan = QCoro::waitFor(m_issuing->plan());
        QTEST(plan.paidTooLittle, "paidTooLittle");
        QTEST(int(plan.route), "route");
        QTEST(plan.ipsScan, "ipsScan");
        QTEST(plan.ipsShow, "ipsShow");
        QTEST(plan.showCardWaiting, "cardWaiting");
        // Nothing is asked of the cashier, nothing sent.
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert), QStringList());
        QCOMPARE(issuingRequests(), 0);
    }
};

QTEST_GUILESS_MAIN(TstBillIssuing)
#include "tst_bill_issuing.moc"
