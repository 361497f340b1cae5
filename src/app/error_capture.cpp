#include "app/error_capture.h"

#include "core/utils/async_utils.h"
#include "core/utils/http_utils.h"

#include <QMessageLogContext>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <exception>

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

void forward(const QString &text)
{
    if (forwarding || !sink())
        return;
    forwarding = true;
    try {
        // A body that reached an error text keeps no secret, also where the body is only
        // part of the text ("Exception: {...}").
        sink()(HttpUtils::maskedBodyText(text));
    } catch (...) {
        // The capture never fails its caller.
    }
    forwarding = false;
}

void writeLocal(const QString &text)
{
    // The local log keeps no secret and no serial number either.
    const QByteArray line = HttpUtils::maskedBodyText(text).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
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
    if (type == QtDebugMsg || type == QtInfoMsg)
        return Route::PrintedLine;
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
