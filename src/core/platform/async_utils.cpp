/*
 * Runs coroutines that nobody awaits and sends their exceptions to one shared sink. startDetached
 * wraps the task in guarded, which awaits it and hands a failure to reportError.
 */
#include "core/platform/async_utils.h"

#include <QDebug>

#include <exception>

namespace async {

namespace {

ErrorSink &sink()
{
    static ErrorSink current;
    return current;
}

// Both parameters are taken by value so that they live in the coroutine's own frame after
// startDetached has returned.
QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        reportError(what, QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(what, QStringLiteral("unknown error"));
    }
}

} // namespace

void setErrorSink(ErrorSink newSink)
{
    sink() = std::move(newSink);
}

void reportError(const QString &what, const QString &error)
{
    if (sink())
        sink()(what, error);
    else
        qWarning().noquote() << what << "failed:" << error;
}

void startDetached(QCoro::Task<> task, QString what)
{
    // The returned task may be dropped: its coroutine lives on until it finishes.
    guarded(std::move(task), std::move(what));
}

} // namespace async
