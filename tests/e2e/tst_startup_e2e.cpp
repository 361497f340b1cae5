// The program against a stand-in: it signs the device in, shows the shell (which opens the
// WebSocket link and asks for the state), survives a middleware that starts late and stops at
// a configuration it cannot use. These run the test build, which can start at the shell; the
// installed program is shown to ignore that build's switches.
#include "e2e_program.h"
#include "mw_standin.h"
#include "support/test_standin.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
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

// The shared libraries mapped into a running process, by file name.
QStringList mappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0 && line.contains(".so"))
            names.append(QString::fromUtf8(line.mid(slash + 1)));
    }
    names.removeDuplicates();
    return names;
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

    std::unique_ptr<E2eProgram> m_program;

    // Starts `program` against the middleware on `port`; the test switches are set either way.
    void start(quint16 port, const QString &program = QStringLiteral(ESIR_BINARY))
    {
        start(E2eProgram::installationConfigFor(port), program);
    }

    void start(const QByteArray &installationConfig, const QString &program)
    {
        E2eProgram::Launch launch;
        launch.installationConfig = installationConfig;
        launch.program = program;
        launch.initialRoute = QStringLiteral("shell");
        m_program = std::make_unique<E2eProgram>();
        QVERIFY(m_program->start(launch));
    }

    QProcess::ProcessState state() const { return m_program->process()->state(); }

private Q_SLOTS:
    void cleanup() { m_program.reset(); }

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
        QCOMPARE(state(), QProcess::Running);
    }

    // The viewers, the printer, the barcode reader and the camera bring big libraries that
    // the first screens do not need: they come with their modules, on first use, so a start
    // does not load them. Both programs are looked at once the device is signed in.
    void startsWithoutTheLibrariesOfItsModules_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("installed program") << QStringLiteral(ESIR_INSTALLED_BINARY);
        QTest::newRow("test build") << QStringLiteral(ESIR_BINARY);
    }

    void startsWithoutTheLibrariesOfItsModules()
    {
        QFETCH(QString, program);
        TestShopStandin standin;
        QVERIFY(standin.listen(0));
        start(standin.port(), program);
        QTRY_VERIFY_WITH_TIMEOUT(received(standin, QStringLiteral("device/token")), 20000);
        const QStringList mapped = mappedLibraries(m_program->process()->processId());
        QVERIFY(!mapped.filter(QStringLiteral("libQt6Widgets")).isEmpty()); // the maps were read
        for (const char *library : {"libQt6Pdf", "libQt6PrintSupport", "libZXing", "libQt6Multimedia",
                                    "libesir_pdf", "libesir_print", "libesir_barcode", "libesir_camera"})
            QVERIFY2(mapped.filter(QLatin1String(library)).isEmpty(), library);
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

        QTRY_VERIFY_WITH_TIMEOUT(m_program->log().contains("Opened on " + firstPage), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(received(standin, QStringLiteral("device/token")), 20000);
        if (firstPage == "introPage") {
            QVERIFY(standin.webSocketHandshakes().isEmpty());
            QVERIFY(!askedForTheState(standin));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 20000);
        }
        QCOMPARE(state(), QProcess::Running);

        // The driver: the test build answers on its standard output; the installed program
        // has no driver in it at all.
        m_program->process()->write("visible " + firstPage + "\n");
        if (firstPage == "introPage") {
            QFile binary(program);
            QVERIFY(binary.open(QIODevice::ReadOnly));
            QVERIFY(!binary.readAll().contains("TestDriver"));
            QVERIFY(m_program->output().isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_program->output(), QByteArray("yes\n"), 20000);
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
        QCOMPARE(state(), QProcess::Running);
        nobody.close();

        TestShopStandin standin;
        QVERIFY(standin.listen(port));
        QTRY_VERIFY_WITH_TIMEOUT(received(standin, QStringLiteral("device/token")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(askedForTheState(standin), 20000);
        QCOMPARE(state(), QProcess::Running);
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
        QTRY_VERIFY_WITH_TIMEOUT(m_program->log().contains("installation configuration"), 20000);
        const QByteArray line = m_program->log().mid(m_program->log().indexOf("installation configuration")).split('\n').first();
        QVERIFY2(line.contains("line 1") && line.contains("(key MW_API_URL)"), line.constData());
        QVERIFY(!line.contains(QByteArray::number(standin.port()))); // values are never logged
        QCOMPARE(state(), QProcess::Running); // the start-up failure window is open
        QVERIFY(standin.receivedRequests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstStartupE2e)
#include "tst_startup_e2e.moc"
