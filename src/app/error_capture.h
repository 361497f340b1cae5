// The error capture: every error the toolkit reports, every uncaught failure and every
// printed line is forwarded to the middleware as a WebSocket log message. Nothing is shown
// to the user and nothing ends the process. While no WebSocket link is open the link drops
// them, so each is also kept in the local log.
//
// The local log is the process's standard error and, once set, a bounded file (rotated to
// "<file>.1" at kLocalLogMaxBytes). It holds the forwarded texts and the debug log of the
// logging categories "esir.*" and the toolkit's own debug and info categories ("qt.*";
// those are not forwarded); every line is masked.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace error_capture {

// Prefixes naming where an error was caught.
inline const QString kToolkitPrefix = QStringLiteral("QtError");
inline const QString kRuntimePrefix = QStringLiteral("UncaughtError");
inline const QString kInternalPrefix = QStringLiteral("InternalError");
inline const QString kGuardedPrefix = QStringLiteral("Exception");

// Where forwarded texts go (the WebSocket link's log message).
using Sink = std::function<void(const QString &text)>;
void setSink(Sink sink);

// The local log file; an empty path writes standard error only. The file is opened for
// appending when the first line comes.
inline constexpr qint64 kLocalLogMaxBytes = 1024 * 1024;
void setLocalLogFile(const QString &path, qint64 maxBytes = kLocalLogMaxBytes);
// "esir.log" in the app-data folder.
QString defaultLocalLogPath();

// Forwards one captured error: "<prefix>: <error>", then "<prefix>: <stack>" when a stack
// is given. No prefix: the text alone.
void handle(const std::optional<QString> &prefix, const QString &error,
            const std::optional<QString> &stack = std::nullopt);

// A report of the runtime about an uncaught error: [error, stack]. A missing error gives a
// default text, a missing stack an empty one.
void handleRuntimeReport(const QStringList &report);

// Installs the message handler, the sink of detached tasks and the last-resort handler.
void install();
// Restores Qt's own message handler (tests).
void uninstall();

// What the message handler does with one message; exposed for tests.
enum class Route { LocalLog, PrintedLine, ToolkitError };
Route routeFor(QtMsgType type, const char *category);

} // namespace error_capture
