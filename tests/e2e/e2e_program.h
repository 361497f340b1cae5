// The program as a process (the test build unless told otherwise) in a home of its own,
// driven through its ESIR_DRIVER commands (src/app/test_driver.h): one command line out, one
// answer line back.
#pragma once

#include "mw_standin.h"

#include "core/models/json_rules.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// A request to the stand-in's control endpoint, as a test run from outside makes it; the
// reply's status and body.
inline std::pair<int, Json> standinControl(const MwStandin &standin, const QString &path,
                                           const std::optional<Json> &body = Json::object())
{
    static QNetworkAccessManager manager;
    QNetworkRequest request(standin.baseUrl().resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = body ? manager.post(request, rec::dumpBytes(*body)) : manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Json json;
    try {
        json = rec::parse(reply->readAll());
    } catch (const std::exception &) {
    }
    reply->deleteLater();
    return {status, json};
}

class E2eProgram
{
public:
    // What one start is given: the installation configuration (config/esir/env), the
    // preferences file when there is one, the binary and the page it opens on.
    struct Launch
    {
        QByteArray installationConfig;
        std::optional<QByteArray> preferences;
        QString program = QStringLiteral(ESIR_BINARY);
        QString initialRoute = QStringLiteral("login");
        // Added to the program's environment (ESIR_REQUEST_TIMEOUT_SCALE, say).
        QMap<QString, QString> environment;
    };

    // The configuration of a till against the middleware on that port.
    static QByteArray installationConfigFor(quint16 port)
    {
        return QStringLiteral("MW_API_URL=http://127.0.0.1:%1/\nAPI_KEY=e2e-key\nSN=E2E00001\n")
            .arg(port)
            .toUtf8();
    }

    // Preferences the program starts with (its preferences file), e.g. {"prefPtEnabled": "enabled"}.
    bool start(const MwStandin &standin, const QByteArray &preferences = "{}")
    {
        Launch launch;
        launch.installationConfig = installationConfigFor(standin.port());
        launch.preferences = preferences;
        return start(launch);
    }

    // Its standard error is kept in log(); the page it opens on is written there.
    bool start(const Launch &launch)
    {
        if (!m_home.isValid())
            return false;
        const QDir home(m_home.path());
        home.mkpath(QStringLiteral("config/esir"));
        home.mkpath(QStringLiteral("data/esir"));
        if (!writeFile(home.filePath(QStringLiteral("config/esir/env")), launch.installationConfig))
            return false;
        if (launch.preferences
            && !writeFile(home.filePath(QStringLiteral("data/esir/preferences.json")), *launch.preferences))
            return false;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ESIR_TEST_MODE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ESIR_DRIVER"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ESIR_INITIAL_ROUTE"), launch.initialRoute);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("esir.app.debug=true"));
        for (auto it = launch.environment.begin(); it != launch.environment.end(); ++it)
            environment.insert(it.key(), it.value());
        m_log.clear();
        m_out.clear();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(environment);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                         [this] { m_out += m_process->readAllStandardOutput(); });
        QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                         [this] { m_log += m_process->readAllStandardError(); });
        m_process->start(launch.program, {});
        return m_process->waitForStarted(10000);
    }

    ~E2eProgram() { kill(); }

    // Ends the program at once, as a crash or a power cut would; its home stays for the
    // next start.
    void kill()
    {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    // The answer to one command; "<no answer>" when none came in time. The event loop runs
    // meanwhile, so an in-process stand-in keeps answering the program.
    QString command(const QString &line, int timeoutMs = 30000)
    {
        m_process->write(line.toUtf8() + '\n');
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_out.contains('\n')) {
            if (deadline.hasExpired() || m_process->state() != QProcess::Running)
                return QStringLiteral("<no answer>");
            QTest::qWait(5);
        }
        const qsizetype end = m_out.indexOf('\n');
        const QString answer = QString::fromUtf8(m_out.left(end));
        m_out.remove(0, end + 1);
        return answer;
    }

    // Asks again until the answer is `expected`; the last answer.
    QString commandUntil(const QString &line, const QString &expected, int timeoutMs = 20000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        QString answer;
        do {
            answer = command(line);
            if (answer == expected)
                break;
            QTest::qWait(25);
        } while (!deadline.hasExpired());
        return answer;
    }

    // The sign-in: the first cashier of the shop is preselected; the keypad takes the PIN
    // from the keyboard. True once the sales screen's code field is up.
    bool signIn(const QString &pin)
    {
        return enterPin(pin) && command(QStringLiteral("wait inputCode 30000")) == u"ok";
    }

    // The PIN typed on the sign-in keypad once the cashiers are in; what follows (the
    // loader, its alerts, the sales screen) is the caller's to wait for.
    bool enterPin(const QString &pin)
    {
        if (command(QStringLiteral("wait loginKeypad 30000")) != u"ok")
            return false;
        // The PIN length comes with the cashiers.
        const QDeadlineTimer deadline(20000);
        while (command(QStringLiteral("text cashierDropdown")).isEmpty()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(25);
        }
        for (const QChar digit : pin)
            if (command(QStringLiteral("click numericKey_") + digit) != u"ok")
                return false;
        return true;
    }

    // A scanned code and Enter in the sales screen's code field.
    bool scan(const QString &code)
    {
        return command(QStringLiteral("click inputCode")) == u"ok"
               && command(QStringLiteral("type ") + code) == u"ok"
               && command(QStringLiteral("key Return")) == u"ok";
    }

    QProcess *process() const { return m_process.get(); }
    const QByteArray &log() const { return m_log; }
    // A file under the program's home (its config/ and data/).
    QString homeFile(const QString &relativePath) const { return m_home.filePath(relativePath); }
    // Standard output not yet taken as an answer.
    const QByteArray &output() const { return m_out; }

private:
    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;
    QByteArray m_log;
};
