// The test build of the program as a process against a stand-in, driven through its
// ESIR_DRIVER commands (src/app/test_driver.h): one command line out, one answer line back.
#pragma once

#include "mw_standin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class E2eProgram
{
public:
    // Preferences the program starts with (its preferences file), e.g. {"prefPtEnabled": "enabled"}.
    bool start(const MwStandin &standin, const QByteArray &preferences = "{}")
    {
        if (!m_home.isValid())
            return false;
        const QDir home(m_home.path());
        home.mkpath(QStringLiteral("config/esir"));
        home.mkpath(QStringLiteral("data/esir"));
        QFile env(home.filePath(QStringLiteral("config/esir/env")));
        if (!env.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        env.write(QStringLiteral("MW_API_URL=http://127.0.0.1:%1/\nAPI_KEY=e2e-key\nSN=E2E00001\n")
                      .arg(standin.port())
                      .toUtf8());
        env.close();
        QFile prefs(home.filePath(QStringLiteral("data/esir/preferences.json")));
        if (!prefs.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        prefs.write(preferences);
        prefs.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ESIR_TEST_MODE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ESIR_DRIVER"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ESIR_INITIAL_ROUTE"), QStringLiteral("login"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(environment);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                         [this] { m_out += m_process->readAllStandardOutput(); });
        QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                         [this] { m_log += m_process->readAllStandardError(); });
        m_process->start(QStringLiteral(ESIR_BINARY), {});
        return m_process->waitForStarted(10000);
    }

    ~E2eProgram()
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
        return command(QStringLiteral("wait inputCode 30000")) == u"ok";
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

private:
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;
    QByteArray m_log;
};
