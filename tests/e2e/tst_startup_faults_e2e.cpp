// The program as a process against faults of the middleware at start: for each it stays
// alive, writes what failed to its local log file (its WebSocket link is not open yet), and
// goes on once the fault is gone. The test build opens on the shell, whose link asks for the
// state once it is up.
//
// Not covered here: a reply slower than the request's time-out (GET device waits the
// default minute, too long for this table) and a text frame of invalid UTF-8 (the stand-in's
// WebSocket sends text frames as Qt strings, which cannot carry one).
#include "e2e_program.h"
#include "mw_standin.h"
#include "support/test_standin.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

int countOf(const MwStandin &standin, const QString &path)
{
    int n = 0;
    for (const StandinRequest &request : standin.receivedRequests())
        n += request.method == "GET" && request.path == path;
    return n;
}

bool askedForTheState(const MwStandin &standin)
{
    for (const QByteArray &message : standin.receivedWebSocketMessages())
        if (message.contains("GetAll"))
            return true;
    return false;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray deepArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray manyKeys(int count)
{
    QByteArray body = "{";
    for (int i = 0; i < count; ++i)
        body += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    return body + "}";
}

} // namespace

class TstStartupFaultsE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eProgram> m_program;

    void start(quint16 port)
    {
        E2eProgram::Launch launch;
        launch.installationConfig = E2eProgram::installationConfigFor(port);
        launch.initialRoute = QStringLiteral("shell");
        m_program = std::make_unique<E2eProgram>();
        QVERIFY(m_program->start(launch));
    }

    QByteArray localLog() const
    {
        QFile file(m_program->homeFile(QStringLiteral("data/esir/esir.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool alive() const { return m_program && m_program->process()->state() == QProcess::Running; }

private Q_SLOTS:
    void cleanup()
    {
        if (m_program && QTest::currentTestFailed())
            qWarning().noquote() << "program's log:\n" << m_program->log().right(4000);
        m_program.reset();
    }

    // Nothing on the port, or a port that resets every connection: the sign-in keeps
    // trying, says so in the log, and signs in once the middleware is there.
    void unreachableMiddlewareIsLoggedAndWaitedFor_data()
    {
        QTest::addColumn<bool>("resetting");
        QTest::newRow("nothing listens") << false;
        QTest::newRow("connection reset") << true;
    }

    void unreachableMiddlewareIsLoggedAndWaitedFor()
    {
        QFETCH(bool, resetting);
        const quint16 port = freePort();
        QVERIFY(port != 0);
        QTcpServer resetter;
        if (resetting) {
            QVERIFY(resetter.listen(QHostAddress::LocalHost, port));
            connect(&resetter, &QTcpServer::newConnection, this, [&] {
                while (QTcpSocket *socket = resetter.nextPendingConnection()) {
                    socket->abort();
                    socket->deleteLater();
                }
            });
        }
        start(port);
        QTRY_VERIFY_WITH_TIMEOUT(localLog().contains("GET device at http://127.0.0.1:" + QByteArray::number(port)),
                                 15000);
        QVERIFY(localLog().contains("attempt 1 of 150"));
        QVERIFY(!localLog().contains("e2e-key"));
        QVERIFY(alive());
        resetter.close();

        TestShopStandin standin;
        QVERIFY(standin.listen(port));
        QTRY_VERIFY_WITH_TIMEOUT(countOf(standin, QStringLiteral("device/token")) > 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 15000);
        QVERIFY(alive());
    }

    // An error status is a middleware still starting: asked again until it answers.
    void errorStatusOnDeviceIsLoggedAndRetried()
    {
        TestShopStandin standin;
        QVERIFY(standin.listen(0));
        StandinFault fault;
        fault.path = QStringLiteral("device");
        fault.method = "GET";
        fault.status = 500;
        fault.times = 2;
        standin.addFault(fault);
        start(standin.port());

        QTRY_VERIFY_WITH_TIMEOUT(countOf(standin, QStringLiteral("device/token")) > 0, 15000);
        QVERIFY(countOf(standin, QStringLiteral("device")) >= 3);
        QVERIFY(localLog().contains("attempt 1 of 150): answered with an error status"));
        QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 15000);
        QVERIFY(alive());
    }

    // A reply that is no device record would be the same when asked again: the sign-in
    // fails at once (the intro offers "repeat") instead of after minutes, and says why.
    void unreadableDeviceReplyFailsTheSignInAtOnce_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>Service unavailable</html>");
        QTest::newRow("deep arrays") << deepArrays(80 * 1024);
        QTest::newRow("100k keys") << manyKeys(100'000);
    }

    void unreadableDeviceReplyFailsTheSignInAtOnce()
    {
        QFETCH(QByteArray, body);
        TestShopStandin standin;
        QVERIFY(standin.listen(0));
        StandinFault fault;
        fault.path = QStringLiteral("device");
        fault.method = "GET";
        fault.body = body;
        fault.times = 5; // the shell's status request (GET device/) may take one
        standin.addFault(fault);
        start(standin.port());

        // Well before the minutes that 150 attempts would take.
        QTRY_VERIFY_WITH_TIMEOUT(localLog().contains("Device sign-in failed at"), 15000);
        QVERIFY(localLog().contains("unreadable reply; not asked again"));
        QCOMPARE(countOf(standin, QStringLiteral("device/token")), 0);
        // The rest of the program goes on: the shell's link is up.
        QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 15000);
        QVERIFY(alive());
    }

    // A dropped link, also after frames that are no message: the program reads past the
    // frames and its link comes back.
    void brokenWebSocketLinkComesBack_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("dropped") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("}{ not a message");
        QTest::newRow("deep arrays") << deepArrays(80 * 1024);
    }

    void brokenWebSocketLinkComesBack()
    {
        QFETCH(QByteArray, frame);
        TestShopStandin standin;
        QVERIFY(standin.listen(0));
        start(standin.port());
        QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 15000);
        if (!frame.isEmpty())
            standin.pushToAll(frame);
        const qsizetype handshakes = standin.webSocketHandshakes().size();
        QVERIFY(standin.dropWebSockets() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(standin.webSocketHandshakes().size() > handshakes, 15000);
        QVERIFY(alive());
    }
};

QTEST_GUILESS_MAIN(TstStartupFaultsE2e)
#include "tst_startup_faults_e2e.moc"
