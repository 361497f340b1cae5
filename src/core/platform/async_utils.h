// Starting a coroutine that nobody awaits. An exception thrown inside such a task would be
// lost; here it reaches the error capture instead.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace async {

// Receives every failure of a detached task: what was running and the error's text. The
// program's error capture installs itself here; the default writes a warning.
using ErrorSink = std::function<void(const QString &what, const QString &error)>;
void setErrorSink(ErrorSink sink);
void reportError(const QString &what, const QString &error);

// Runs the task to its end without anybody awaiting it.
void startDetached(QCoro::Task<> task, QString what);

template<typename T>
void startDetached(QCoro::Task<T> task, QString what)
{
    startDetached([](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(
                      std::move(task)),
                  std::move(what));
}

} // namespace async
