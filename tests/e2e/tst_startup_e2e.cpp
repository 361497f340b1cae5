// The program against a stand-in: it signs the device in, shows the shell (which opens the
// WebSocket link and asks for the state), survives a middleware that starts late and stops at
// a configuration it cannot use. These run the test build, which can start at the shell; the
// installed program is shown to ignore that build's switches.
#include "mw_standin.h"
#include "support/test_standin.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

bool received(const MwStandin &standin, const QString &path)
{
    for (const StandinRequest &request : standin.receivedRequests())
        if (request.method == "GET" && request.path == path)
            return true;
    return false;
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

} // namespace

class TstStartupE2e : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_program;

    // Starts `program` against the middleware on `port`; the test switches are set either way.
    void start(quint16 port, const QString &program = QStringLiteral(ESIR_BINARY))
    {
        start(QStringLiteral("MW_API_URL=http://127.0.0.1:%1/\nAPI_KEY=e2e-key\nSN=E2E00001\n")
                  .arg(port)
                  .toUtf8(),
              program);
    }

    // Its standard error is kept in m_log.
    void start(const QByteArray &installationConfig, const QString &program)
    {
        QDir(m_home.path()).mkpath(QStringLiteral("config/esir"));
        QFile env(m_home.filePath(QStringLiteral("config/esir/env")));
        QVERIFY(env.open(QIODevice::WriteOnly | QIODevice::Truncate));
        env.write(installationConfig);
        env.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ESIR_TEST_MODE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ESIR_INITIAL_ROUTE"), QStringLiteral("shell"));
        environment.insert(QStringLiteral("ESIR_DRIVER"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        // The page it opens on is written to the log.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("esir.app.debug=true"));
        m_log.clear();
        m_out.clear();
        m_program = std::make_unique<QProcess>();
        m_program->setProcessEnvironment(environment);
        connect(m_program.get(), &QProcess::readyReadStandardError, this,
                [this] { m_log += m_program->readAllStandardError(); });
        connect(m_program.get(), &QProcess::readyReadStandardOutput, this,
                [this] { m_out += m_program->readAllStandardOutput(); });
        m_program->start(program, {});
        QVERIFY(m_program->waitForStarted(10000));
    }

    QByteArray m_log;
    QByteArray m_out;

private Q_SLOTS:
    void cleanup()
    {
        if (m_program) {
            m_program->kill();
            m_program->waitForFinished(5000);
            m_program.reset();
        }
    }

    void signsInAndShowsTheShell()
    {
        TestShopStandin standin;
        QVERIFY(standin.listen(0));
        start(standin.port());

        QTRY_VERIFY_WITH_TIMEOUT(received(standin, QStringLiteral("device")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(received(standin, QStringLiteral("device/token")), 20000);
        // The shell opens the link once it is shown; the link asks for the whole state.
        QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 20000);
        QVERIFY(!standin.webSocketHandshakes().isEmpty());
        QCOMPARE(standin.webSocketHandshakes().first().header("Authorization"),
                 QByteArray("Bearer e2e-key"));
        QCOMPARE(m_program->state(), QProcess::Running);
    }

    // The installed program has no test switches: with them set it still opens on the intro
    // and signs the device in there, and does not go on to the shell (whose link would ask
    // for the state) or end after its first frame. The test build shows the switches work.
    void onlyTheTestBuildHonoursTheTestSwitches_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("firstPage");
        QTest::newRow("installed program") << QStringLiteral(ESIR_INSTALLED_BINARY) << QByteArray("introPage");
        QTest::newRow("test build") << QStringLiteral(ESIR_BINARY) << QByteArray("homeLayout");
    }

    void onlyTheTestBuildHonoursTheTestSwitches()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, firstPage);
        MwStandin standin;
        QVERIFY(standin.listen(0));
        start(standin.port(), program);

        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("Opened on " + firstPage), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(received(standin, QStringLiteral("device/token")), 20000);
        if (firstPage == "introPage") {
            QVERIFY(standin.webSocketHandshakes().isEmpty());
            QVERIFY(!askedForTheState(standin));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 20000);
        }
        QCOMPARE(m_program->state(), QProcess::Running);

        // The driver: the test build answers on its standard output; the installed program
        // has no driver in it at all.
        m_program->write("visible " + firstPage + "\n");
        if (firstPage == "introPage") {
            QFile binary(program);
            QVERIFY(binary.open(QIODevice::ReadOnly));
            QVERIFY(!binary.readAll().contains("TestDriver"));
            QVERIFY(m_out.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_out, QByteArray("yes\n"), 20000);
            QFile binary(program);
            QVERIFY(binary.open(QIODevice::ReadOnly));
            QVERIFY(binary.readAll().contains("TestDriver"));
        }
    }

    void keepsTryingWhileTheMiddlewareIsDown()
    {
        const quint16 port = freePort();
        QVERIFY(port != 0);
        // Until the middleware comes, whatever the program reaches on its port hangs up at
        // once; the program keeps coming back.
        QTcpServer nobody;
        QVERIFY(nobody.listen(QHostAddress::LocalHost, port));
        int attempts = 0;
        connect(&nobody, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = nobody.nextPendingConnection()) {
                ++attempts;
                socket->abort();
                socket->deleteLater();
            }
        });
        start(port);
        QTRY_VERIFY_WITH_TIMEOUT(attempts >= 3, 20000);
        QCOMPARE(m_program->state(), QProcess::Running);
        nobody.close();

        TestShopStandin standin;
        QVERIFY(standin.listen(port));
        QTRY_VERIFY_WITH_TIMEOUT(received(standin, QStringLiteral("device/token")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 20000);
        QCOMPARE(m_program->state(), QProcess::Running);
    }

    void mistypedBaseAddressStopsStartUp()
    {
        MwStandin standin;
        QVERIFY(standin.listen(0));
        // No "=": the bundled address must not silently take the place of this one.
        start(QStringLiteral("MW_API_URL http://127.0.0.1:%1/\nAPI_KEY=e2e-key\n")
                  .arg(standin.port())
                  .toUtf8(),
              QStringLiteral(ESIR_INSTALLED_BINARY));
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("installation configuration"), 20000);
        const QByteArray line = m_log.mid(m_log.indexOf("installation configuration")).split('\n').first();
        QVERIFY2(line.contains("line 1") && line.contains("(key MW_API_URL)"), line.constData());
        QVERIFY(!line.contains(QByteArray::number(standin.port()))); // values are never logged
        QCOMPARE(m_program->state(), QProcess::Running); // the start-up failure window is open
        QVERIFY(standin.receivedRequests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstStartupE2e)
#include "tst_startup_e2e.moc"
