#include "mw_standin.h"
#include "support/test_standin.h"
#include "core/middleware/http_utils.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "core/middleware/time_outs.h"
#include "core/middleware/ws_utils.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Filled by the sink set in initTestCase and emptied in init, so its size is the number of errors
// in the current test.
QStringList g_errors;

// The decoded frames the stand-in received, as "type/data" texts ("Request/GetAll",
// "Log/<message>"). Pings come at their own pace, so they are left out unless asked for.
QStringList received(const MwStandin &standin, bool withPings = false)
{
    QStringList out;
    for (const QByteArray &frame : standin.receivedWebSocketMessages()) {
        const Json json = rec::parse(frame);
        const Json &data = json.at("data");
        // Request frames carry data as plain text, Log frames as an object whose message is taken
        // here.
        const QString text = QString::fromStdString(json.at("type").get<std::string>()) + u'/'
            + (data.is_string() ? QString::fromStdString(data.get<std::string>())
                                : QString::fromStdString(data.at("message").get<std::string>()));
        if (withPings || text != u"Request/Ping")
            out << text;
    }
    return out;
}

// Port 0 lets the system choose a free port. Nothing listens there after the return, so connecting
// to it fails.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort(); // closed again when server goes
}

} // namespace

class TestWsUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void addressFromBaseUrl_data();
    void addressFromBaseUrl();
    void pushedMessagesChangeState_data();
    void pushedMessagesChangeState();
    void progressNotifiesOnlyItsOwnListeners();
    void badFrameStopsWhereItFails();

    void connectOpensOneLinkAndAsksForEverything();
    void pingGoesOutOnlyWhileReady();
    void stateChangesInTheStandinArePushed();
    void droppedLinkReconnectsAfterScaledDelay();
    void failedOpeningsWaitLongerEachTime();
    void logMessagesHeldWhileOpeningDroppedWhileClosed();
    void framesThatAreNotJsonOrNotUtf8();
    void slowAnswersStillArrive();

private:
    void connectAndWait();
    void control(const QString &path, const QByteArray &body);

    // Created once for all tests and owned by this object as its QObject parent.
    MwStandin *m_standin = nullptr;
    QNetworkAccessManager m_http;
};

void TestWsUtils::initTestCase()
{
    // Before the first use of the link: its keep-alive runs every 600 ms here.
    timeouts::setScaleForTests(0.01);
    async::setErrorSink([](const QString &what, const QString &error) { g_errors << what + ": " + error; });
    // connectOpensOneLinkAndAsksForEverything expects these two values in the handshake headers.
    EnvConfig::setForTests({{"API_KEY", "test-key"}, {"SN", "SN-42"}});
    m_standin = new TestShopStandin(this);
    QVERIFY(m_standin->listen());
}

// Qt Test calls this before each data row as well, so values left by one row cannot satisfy the
// next.
void TestWsUtils::init()
{
    WsUtils::install(std::make_unique<WsUtils>());
    m_standin->reset();
    // Links of the previous test may take a moment to close. Clearing has to wait for that, or
    // their traffic could be counted in this test.
    QTRY_COMPARE(m_standin->webSocketCount(), 0);
    m_standin->clearReceived();
    HttpUtils::setBaseUrl(m_standin->baseUrl().toString());
    g_errors.clear();
}

void TestWsUtils::cleanup()
{
    WsUtils::install(std::make_unique<WsUtils>());
}

// Being connected only means that the handshake is done. The state of a new link is empty, so
// reading "Running" shows that an answer has been processed too.
void TestWsUtils::connectAndWait()
{
    WsUtils *ws = WsUtils::instance();
    ws->connect();
    QTRY_VERIFY(ws->connected());
    // The answers to GetAll.
    QTRY_COMPARE(ws->lpfrState(), QString("Running"));
}

void TestWsUtils::control(const QString &path, const QByteArray &body)
{
    QNetworkRequest request(m_standin->baseUrl().resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = m_http.post(request, body);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();
}

// http turns into ws and https into wss, and the endpoint is appended to the base path. The null
// in the query is literal text.
void TestWsUtils::addressFromBaseUrl_data()
{
    QTest::addColumn<QString>("base"); // "-" = none
    QTest::addColumn<QString>("expected");
    QTest::newRow("http") << "http://host:5000/api/" << "ws://host:5000/api/messaging?s=null";
    QTest::newRow("https") << "https://mw.example.rs/api/" << "wss://mw.example.rs/api/messaging?s=null";
    QTest::newRow("none") << "-" << "ws://127.0.0.1:3566/api/messaging?s=null";
}

void TestWsUtils::addressFromBaseUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(WsUtils::address(base == u"-" ? std::nullopt : std::optional(base)), expected);
}

// Each row sends one frame to a new link, and field picks the getter to read; alerts are written
// as criticals/warnings/informations. Absent values count as 0, empty or false without an error,
// whereas values of a wrong type belong to badFrameStopsWhereItFails.
void TestWsUtils::pushedMessagesChangeState_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("alerts counted, absent list is 0")
        << R"({"type":"AlertsUpdate","data":{"criticals":["SmartCardExpired"],"warnings":[]}})"
        << "alerts" << QVariant("1/0/0");
    QTest::newRow("alerts with null list")
        << R"({"type":"AlertsUpdate","data":{"criticals":null,"warnings":["a","b"],"informations":["c"]}})"
        << "alerts" << QVariant("0/2/1");
    QTest::newRow("unread e-invoices") << R"({"type":"EFakturaUpdate","data":{"purchaseInvoicesUnreadCount":4}})"
                                       << "purchase" << QVariant(4);
    QTest::newRow("unread e-invoices absent") << R"({"type":"EFakturaUpdate","data":{}})"
                                              << "purchase" << QVariant(0);
    QTest::newRow("unread despatch") << R"({"type":"EOtpremnicaUpdate","data":{"despatchAdvicesUnreadCount":2}})"
                                     << "despatch" << QVariant(2);
    QTest::newRow("amount sum") << R"({"type":"AmountSumUpdate","data":"12.5"})" << "amount" << QVariant(12.5);
    QTest::newRow("amount sum not a number") << R"({"type":"AmountSumUpdate","data":"abc"})" << "amount"
                                             << QVariant(0.0);
    QTest::newRow("amount sum without data") << R"({"type":"AmountSumUpdate"})" << "amount" << QVariant(0.0);
    QTest::newRow("tax core queue") << R"({"type":"TaxCoreQueueSizeUpdate","data":"3"})" << "taxCore"
                                    << QVariant(3);
    // Queue sizes come as text that must be a whole number; other text gives 0 without an error.
    QTest::newRow("tax core queue 3.0 is no integer")
        << R"({"type":"TaxCoreQueueSizeUpdate","data":"3.0"})" << "taxCore" << QVariant(0);
    QTest::newRow("fis queue") << R"({"type":"FisQueueSizeUpdate","data":"17"})" << "fis" << QVariant(17);
    QTest::newRow("fis queue null") << R"({"type":"FisQueueSizeUpdate","data":null})" << "fis" << QVariant(0);
    QTest::newRow("status") << R"({"type":"StatusUpdate","data":"PinRequired"})" << "status"
                            << QVariant("PinRequired");
    QTest::newRow("status without data") << R"({"type":"StatusUpdate"})" << "status" << QVariant("");
    QTest::newRow("vpfr true") << R"({"type":"VpfrModeEnabled","data":true})" << "vpfr" << QVariant("true");
    QTest::newRow("vpfr without data is false") << R"({"type":"VpfrModeEnabled"})" << "vpfr"
                                                << QVariant("false");
    QTest::newRow("other type changes nothing") << R"({"type":"Hello","data":{"x":1}})" << "status"
                                                << QVariant("");
    // "none" stands for an empty optional: the VPFR mode is unknown until a message sets it.
    QTest::newRow("no type changes nothing") << R"({"data":1})" << "vpfr" << QVariant("none");
}

void TestWsUtils::pushedMessagesChangeState()
{
    QFETCH(QString, frame);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    WsUtils *ws = WsUtils::instance();
    QSignalSpy changed(ws, &WsUtils::changed);
    QSignalSpy progress(ws, &WsUtils::progressChanged);
    ws->processMessage(frame);
    // A processed frame sends one signal even if its type is unknown or absent.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(progress.count(), 0);
    QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join("; ")));

    QVariant got;
    if (field == u"alerts")
        got = QStringLiteral("%1/%2/%3").arg(ws->criticalsCount()).arg(ws->warningsCount()).arg(ws->informationsCount());
    else if (field == u"purchase")
        got = ws->purchaseInvoicesUnreadCount();
    else if (field == u"despatch")
        got = ws->despatchAdvicesUnreadCount();
    else if (field == u"amount")
        got = ws->amountSum();
    else if (field == u"taxCore")
        got = ws->taxCoreQueueSize();
    else if (field == u"fis")
        got = ws->fisQueueSize();
    else if (field == u"status")
        got = ws->lpfrState();
    else if (field == u"vpfr")
        got = ws->vpfrModeEnabled() ? QString(*ws->vpfrModeEnabled() ? "true" : "false") : QString("none");
    QCOMPARE(got, expected);

    // Alerts keep the whole message; the clock alert is looked up in it.
    if (field == u"alerts")
        QCOMPARE(rec::dumpText(ws->lastWsMessage()), rec::dumpText(rec::parse(frame.toUtf8())));
}

// The progress signal follows a change of the stored value: the first frame sends it, an equal one
// does not, and data that is only text clears the value and sends it again.
void TestWsUtils::progressNotifiesOnlyItsOwnListeners()
{
    WsUtils *ws = WsUtils::instance();
    QSignalSpy changed(ws, &WsUtils::changed);
    QSignalSpy progress(ws, &WsUtils::progressChanged);

    ws->processMessage(R"({"type":"ProgressUpdate","data":{"id":"r1","total":10,"current":3}})");
    QVERIFY(ws->progress());
    QCOMPARE(ws->progress()->at("current"), Json(3));
    QCOMPARE(progress.count(), 1);
    ws->processMessage(R"({"type":"ProgressUpdate","data":{"id":"r1","total":10,"current":3}})");
    QCOMPARE(progress.count(), 1); // same value: no news
    ws->processMessage(R"({"type":"ProgressUpdate","data":"done"})");
    QVERIFY(!ws->progress());
    QCOMPARE(progress.count(), 2);
    QCOMPARE(changed.count(), 0);
}

// A frame that cannot be processed reports one error and sends no changed signal.
void TestWsUtils::badFrameStopsWhereItFails()
{
    WsUtils *ws = WsUtils::instance();
    // Set before the spy exists, so it is not counted. The bad frame carrying the number 6 must
    // leave this 5 in place.
    ws->processMessage(R"({"type":"FisQueueSizeUpdate","data":"5"})");
    QSignalSpy changed(ws, &WsUtils::changed);

    // Types are strict both ways: unread counts must be JSON numbers, while queue sizes, the
    // amount sum and the status must be text.
    const QStringList bad{
        "not json",
        R"(["AlertsUpdate"])",
        R"({"type":"EFakturaUpdate","data":null})",
        R"({"type":"EFakturaUpdate","data":{"purchaseInvoicesUnreadCount":"4"}})",
        R"({"type":"FisQueueSizeUpdate","data":6})",
        R"({"type":"AmountSumUpdate","data":12.5})",
        R"({"type":"StatusUpdate","data":1})",
        R"({"type":"VpfrModeEnabled","data":"true"})",
        // Would wrap to 1 in an int.
        R"({"type":"EFakturaUpdate","data":{"purchaseInvoicesUnreadCount":4294967297}})",
        // Deep enough to overflow the stack while read or while kept as the last message.
        QString(60000, u'[') + QString(60000, u']'),
        R"({"type":"AlertsUpdate","data":{"criticals":[],"x":)" + QString(60000, u'[')
            + QString(60000, u']') + "}}",
    };
    for (const QString &frame : bad)
        ws->processMessage(frame);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(g_errors.size(), bad.size());
    QCOMPARE(ws->fisQueueSize(), 5);
    QCOMPARE(ws->purchaseInvoicesUnreadCount(), 0);
    QVERIFY(!ws->vpfrModeEnabled());

    // Alerts store the whole message before counting; the counts that failed stay.
    ws->processMessage(R"({"type":"AlertsUpdate","data":{"criticals":["x"]}})");
    // This one fails at warnings, after the message was stored and criticals set to 2 but before
    // the signal, so the count below stays at the 1 from the frame before.
    ws->processMessage(R"({"type":"AlertsUpdate","data":{"criticals":["x","y"],"warnings":"w"}})");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ws->lastWsMessage().at("data").at("warnings"), Json("w"));
    QCOMPARE(ws->criticalsCount(), 2);
    QCOMPARE(ws->warningsCount(), 0);
}

// connect() creates the channel at once, but the link counts as connected only after the
// handshake, which needs the event loop. The second call finds the channel and opens no other, as
// the single handshake shows.
void TestWsUtils::connectOpensOneLinkAndAsksForEverything()
{
    WsUtils *ws = WsUtils::instance();
    QCOMPARE(ws->lastWsMessage().at("data").at("criticals"), Json::array());
    ws->connect();
    ws->connect();
    QVERIFY(ws->hasChannel());
    QVERIFY(!ws->connected());
    QTRY_VERIFY(ws->connected());
    QCOMPARE(ws->retries(), 0);
    QTRY_COMPARE(ws->lpfrState(), QString("Running"));

    QCOMPARE(m_standin->webSocketCount(), 1);
    QCOMPARE(m_standin->webSocketHandshakes().size(), 1);
    const StandinRequest handshake = m_standin->webSocketHandshakes().first();
    QCOMPARE(handshake.header("authorization"), QByteArray("Bearer test-key"));
    QCOMPARE(handshake.header("x-dunex-serialnumber"), QByteArray("SN-42"));
    QCOMPARE(handshake.query.queryItemValue("s"), QString("null"));
    QCOMPARE(received(*m_standin), QStringList{"Request/GetAll"});
    // The demo shop reports one information alert.
    QCOMPARE(ws->informationsCount(), 1);
    // Compared without waiting, so this answer must have been processed by the time the status
    // reads "Running".
    QCOMPARE(ws->vpfrModeEnabled(), std::optional<bool>(false));
}

void TestWsUtils::pingGoesOutOnlyWhileReady()
{
    // A link of its own whose keep-alive ticks every 120 ms.
    timeouts::setScaleForTests(0.002);
    const int tick = int(timeouts::scaled(timeouts::kWsKeepAlive).count());
    // The link takes its keep-alive interval when it is created, so the smaller scale is needed
    // only around this line.
    WsUtils::install(std::make_unique<WsUtils>());
    timeouts::setScaleForTests(0.01);
    // Link down: two ticks go by and send nothing.
    QTest::qWait(tick * 2);
    QVERIFY(received(*m_standin, true).isEmpty());

    connectAndWait();
    QTRY_VERIFY_WITH_TIMEOUT(received(*m_standin, true).contains("Request/Ping"), 3000);
    // The timer ticks before the link opens too, but no ping may go out ahead of GetAll.
    QCOMPARE(received(*m_standin, true).first(), QString("Request/GetAll"));
}

void TestWsUtils::stateChangesInTheStandinArePushed()
{
    connectAndWait();
    WsUtils *ws = WsUtils::instance();
    QSignalSpy changed(ws, &WsUtils::changed);
    control("__control/ws/state",
            R"({"alerts":{"criticals":["DateTimeIncorrect"],"warnings":[],"informations":[]},)"
            R"("purchaseInvoicesUnreadCount":3,"fisQueueSize":9,"lpfrState":"SmartCardNotPresent",)"
            R"("vpfrEnabled":true,"amountSum":250.5})");
    // The status and the VPFR mode are waited for; the values after them are compared directly and
    // must have arrived by then.
    QTRY_COMPARE(ws->lpfrState(), QString("SmartCardNotPresent"));
    QTRY_COMPARE(ws->vpfrModeEnabled(), std::optional<bool>(true));
    QCOMPARE(ws->criticalsCount(), 1);
    QCOMPARE(ws->lastWsMessage().at("data").at("criticals").at(0), Json("DateTimeIncorrect"));
    QCOMPARE(ws->purchaseInvoicesUnreadCount(), 3);
    QCOMPARE(ws->fisQueueSize(), 9);
    QCOMPARE(ws->amountSum(), 250.5);
    // One signal each for the alerts, purchase invoices, FIS queue, status, VPFR mode and amount
    // sum.
    QCOMPARE(changed.count(), 6);
}

void TestWsUtils::droppedLinkReconnectsAfterScaledDelay()
{
    connectAndWait();
    WsUtils *ws = WsUtils::instance();
    // A status set by hand: it shows that values survive the loss, and its change back to
    // "Running" shows that the new link asked again.
    ws->processMessage(R"({"type":"StatusUpdate","data":"Stopped"})");
    // Clears the handshakes too, so those counted below belong to the new link.
    m_standin->clearReceived();

    QCOMPARE(m_standin->dropWebSockets(), 1);
    QTRY_VERIFY(!ws->connected());
    QCOMPARE(ws->retries(), 1);
    // The first wait is one step, 2 s, which the scale of 0.01 turns into 20 ms.
    QCOMPARE(ws->pendingReconnect(), std::optional(timeouts::scaled(timeouts::kWsReconnectStep)));
    QVERIFY(!ws->hasChannel());
    // Values are kept while the link is down.
    QCOMPARE(ws->lpfrState(), QString("Stopped"));

    QTRY_VERIFY(ws->connected());
    QCOMPARE(ws->retries(), 0);
    QTRY_COMPARE(ws->lpfrState(), QString("Running"));
    QCOMPARE(received(*m_standin).first(), QString("Request/GetAll"));
    QCOMPARE(m_standin->webSocketHandshakes().size(), 1); // the new link's
}

// Wait n lasts n steps, and a successful opening sets the count back to 0. The scale is applied
// when a wait is planned, so changing it after the link was created is enough.
void TestWsUtils::failedOpeningsWaitLongerEachTime()
{
    // Waits of 100, 200 and 300 ms here, so that each one can be seen.
    timeouts::setScaleForTests(0.05);
    // QVERIFY and QCOMPARE leave the function on failure, so a guard restores the scale on every
    // way out.
    const auto restoreScale = qScopeGuard([] { timeouts::setScaleForTests(0.01); });
    WsUtils *ws = WsUtils::instance();
    HttpUtils::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    ws->connect();
    for (int n = 1; n <= 3; ++n) {
        // Polled closely: each count lasts only as long as its wait.
        QVERIFY(QTest::qWaitFor([&] { return ws->retries() >= n; }, 5000));
        QCOMPARE(ws->retries(), n);
        QCOMPARE(ws->pendingReconnect(), std::optional(timeouts::scaled(timeouts::kWsReconnectStep * n)));
    }
    // The middleware comes back: the next attempt succeeds and the count starts again.
    HttpUtils::setBaseUrl(m_standin->baseUrl().toString());
    QTRY_VERIFY(ws->connected());
    QCOMPARE(ws->retries(), 0);
    m_standin->dropWebSockets();
    QTRY_COMPARE(ws->retries(), 1);
    QCOMPARE(ws->pendingReconnect(), std::optional(timeouts::scaled(timeouts::kWsReconnectStep)));
}

// Without a channel a log message is dropped, while the channel opens it is held, and once it is
// open the message goes out directly. Held messages are sent in order before GetAll.
void TestWsUtils::logMessagesHeldWhileOpeningDroppedWhileClosed()
{
    WsUtils *ws = WsUtils::instance();
    WsUtils::logMessage("lost: no link yet");
    ws->connect();
    WsUtils::logMessage("held 1");
    WsUtils::logMessage("held 2");
    QTRY_VERIFY(ws->connected());
    QTRY_COMPARE(received(*m_standin).size(), 3);
    QCOMPARE(received(*m_standin), (QStringList{"Log/held 1", "Log/held 2", "Request/GetAll"}));
    // The exact frame: keys in order, compact.
    QCOMPARE(m_standin->receivedWebSocketMessages().first(),
             QByteArray(R"({"type":"Log","data":{"level":"Debug","message":"held 1"}})"));

    // Nothing is cleared in this test, so the expected sizes 4, 5 and 6 each stand for one more
    // frame.
    WsUtils::sendLog("Info", "stock changed");
    QTRY_COMPARE(received(*m_standin).size(), 4);
    QCOMPARE(m_standin->receivedWebSocketMessages().last(),
             QByteArray(R"({"type":"Log","data":{"level":"Info","message":"stock changed"}})"));

    // A body carrying a secret goes out masked.
    WsUtils::sendLog("Debug", R"({"user":"Марко","pin":"1234"})");
    QTRY_COMPARE(received(*m_standin).size(), 5);
    QVERIFY(!m_standin->receivedWebSocketMessages().last().contains("1234"));
    QVERIFY(m_standin->receivedWebSocketMessages().last().contains("***"));

    // Dropped while the link is down.
    m_standin->dropWebSockets();
    QTRY_VERIFY(!ws->hasChannel());
    WsUtils::logMessage("lost while down");
    QTRY_VERIFY(ws->connected());
    QTRY_COMPARE(received(*m_standin).size(), 6);
    // Had the message been held, it would have gone out ahead of GetAll as the sixth frame.
    QCOMPARE(received(*m_standin).last(), QString("Request/GetAll"));
}

// Text that is not JSON reports an error and leaves the link open, while invalid UTF-8 costs the
// link itself.
void TestWsUtils::framesThatAreNotJsonOrNotUtf8()
{
    connectAndWait();
    WsUtils *ws = WsUtils::instance();
    QSignalSpy changed(ws, &WsUtils::changed);

    control("__control/ws/raw", R"({"text":"<html>busy</html>"})");
    QTRY_COMPARE(g_errors.size(), 1);
    QVERIFY(ws->connected());
    QCOMPARE(ws->retries(), 0);
    QCOMPARE(changed.count(), 0);

    // The client refuses a text frame that is not UTF-8 and closes the link, which then
    // reopens like after any loss; the frame changes nothing.
    QCOMPARE(m_standin->webSocketHandshakes().size(), 1);
    control("__control/ws/invalid-utf8", "{}");
    // Handshakes are counted because the link can close and open again between two polls, which
    // connected() would not show.
    QTRY_COMPARE(m_standin->webSocketHandshakes().size(), 2);
    QTRY_VERIFY(ws->connected());
    QCOMPARE(ws->lpfrState(), QString("Running"));
    // Still the one error from the HTML text; the refused frame adds none.
    QCOMPARE(g_errors.size(), 1);
}

void TestWsUtils::slowAnswersStillArrive()
{
    // Set before connecting, so that the answers to GetAll are delayed.
    control("__control/ws/delay", R"({"delayMs":300})");
    WsUtils *ws = WsUtils::instance();
    ws->processMessage(R"({"type":"StatusUpdate","data":"Stopped"})");
    ws->connect();
    QTRY_VERIFY(ws->connected());
    // Connected but not yet answered: the status set by hand must still stand, and only the
    // delayed answer may replace it.
    QCOMPARE(ws->lpfrState(), QString("Stopped"));
    QTRY_COMPARE_WITH_TIMEOUT(ws->lpfrState(), QString("Running"), 3000);
}

// The link needs an event loop but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestWsUtils)
#include "tst_ws_utils.moc"
