// The stand-in middleware as a process of its own, so that its work is not counted in the
// benchmark's timings: started with --port 0 and a port file, stopped with the object.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cstdio>

#ifndef ESIR_STANDIN_PROGRAM
#define ESIR_STANDIN_PROGRAM "mw_standin"
#endif

namespace bench {

class StandinProcess
{
public:
    ~StandinProcess() { stop(); }

    // Starts the stand-in and waits until it listens; false when it did not.
    bool start(const QStringList &extraArguments = {})
    {
        if (!m_dir.isValid())
            return false;
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ESIR_STANDIN_PROGRAM),
                        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                                    portFile}
                            + extraArguments);
        if (!m_process.waitForStarted(10000))
            return false;
        // The port file is written (whole) once the server listens; its line follows it.
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly)) {
                m_port = file.readAll().trimmed().toUShort();
                if (m_port != 0)
                    return true;
            }
            m_process.waitForReadyRead(50);
        }
        std::fprintf(stderr, "the stand-in program did not start listening\n");
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    quint16 port() const { return m_port; }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace bench
