#include "app/error_capture.h"

#include "core/platform/async_utils.h"
#include "core/middleware/http_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageLogContext>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

namespace error_capture {

namespace {

Sink &sink()
{
    static Sink current;
    return current;
}

// A forwarded text that itself logs (the link reporting its state) must not come back.
thread_local bool forwarding = false;

QtMessageHandler &previousHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

struct LocalLogFile
{
    QString path;
    qint64 maxBytes = kLocalLogMaxBytes;
    QFile file;
    bool failed = false; // not writable: standard error only, without asking again
};

LocalLogFile &localLog()
{
    static LocalLogFile log;
    return log;
}

// Qt may report from its own threads (the network's, the image readers'): the file is the
// one thing here that is shared, so its writes take turns.
std::mutex &localLogMutex()
{
    static std::mutex mutex;
    return mutex;
}

void appendToFile(const QByteArray &line)
{
    const std::lock_guard<std::mutex> lock(localLogMutex());
    LocalLogFile &log = localLog();
    if (log.path.isEmpty() || log.failed)
        return;
    if (!log.file.isOpen()) {
        QDir().mkpath(QFileInfo(log.path).absolutePath());
        log.file.setFileName(log.path);
        if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            log.failed = true;
            return;
        }
    }
    log.file.write(line);
    log.file.flush();
    if (log.file.size() < log.maxBytes)
        return;
    // Rotated: the newest lines stay in the file, the ones before in "<file>.1".
    log.file.close();
    const QString older = log.path + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(log.path, older);
}

// Never through Qt's logging (that would come back here).
void writeLocal(const QString &text)
{
    QString masked;
    try {
        masked = HttpUtils::maskedBodyText(text);
    } catch (...) {
        masked = QStringLiteral("(a log line that could not be masked)");
    }
    const QByteArray line = masked.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    appendToFile(line);
}

void forward(const QString &text)
{
    if (forwarding)
        return;
    forwarding = true;
    try {
        writeLocal(text);
        // A body that reached an error text keeps no secret, also where the body is only
        // part of the text ("Exception: {...}").
        if (sink())
            sink()(HttpUtils::maskedBodyText(text));
    } catch (...) {
        // The capture never fails its caller.
    }
    forwarding = false;
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    switch (routeFor(type, context.category)) {
    case Route::LocalLog:
        writeLocal(QStringLiteral("[%1] %2").arg(QLatin1String(context.category ? context.category : ""), message));
        break;
    case Route::PrintedLine:
        handle(std::nullopt, message);
        break;
    case Route::ToolkitError: {
        std::optional<QString> where;
        if (context.file && context.line > 0)
            where = QStringLiteral("%1 (%2:%3)")
                        .arg(QLatin1String(context.function ? context.function : ""),
                             QLatin1String(context.file))
                        .arg(context.line);
        handle(kToolkitPrefix, message, where);
        break;
    }
    }
    if (type == QtFatalMsg)
        std::abort();
}

void onTerminate()
{
    QString error = QStringLiteral("terminate called");
    try {
        if (const std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown exception");
    }
    handleRuntimeReport({error});
    std::abort();
}

} // namespace

void setSink(Sink newSink)
{
    sink() = std::move(newSink);
}

void setLocalLogFile(const QString &path, qint64 maxBytes)
{
    const std::lock_guard<std::mutex> lock(localLogMutex());
    LocalLogFile &log = localLog();
    log.file.close();
    log.path = path;
    log.maxBytes = maxBytes;
    log.failed = false;
}

QString defaultLocalLogPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/esir.log");
}

void handle(const std::optional<QString> &prefix, const QString &error, const std::optional<QString> &stack)
{
    const QString p = prefix ? *prefix + QStringLiteral(": ") : QString();
    forward(p + error);
    if (stack)
        forward(p + *stack);
}

void handleRuntimeReport(const QStringList &report)
{
    try {
        const QString error = report.isEmpty() ? QStringLiteral("Uncaught error") : report.at(0);
        const QString stack = report.size() >= 2 ? report.at(1) : QString();
        handle(kRuntimePrefix, error, stack);
    } catch (const std::exception &e) {
        handle(kInternalPrefix, QString::fromUtf8(e.what()));
    }
}

Route routeFor(QtMsgType type, const char *category)
{
    const bool ours = category && std::strncmp(category, "esir.", 5) == 0;
    if (ours)
        return Route::LocalLog;
    if (type == QtDebugMsg || type == QtInfoMsg) {
        // A printed line is the program's own (the default category); the toolkit's own
        // debug categories (accessibility, input, ...) would flood the middleware's log.
        const bool printed = !category || !*category || std::strcmp(category, "default") == 0;
        return printed ? Route::PrintedLine : Route::LocalLog;
    }
    return Route::ToolkitError;
}

void install()
{
    previousHandler() = qInstallMessageHandler(messageHandler);
    async::setErrorSink([](const QString &what, const QString &error) {
        handle(kGuardedPrefix, what + QStringLiteral(": ") + error);
    });
    std::set_terminate(onTerminate);
}

void uninstall()
{
    qInstallMessageHandler(previousHandler());
    async::setErrorSink({});
}

} // namespace error_capture
