/*
 * Checks that an exception thrown in a detached coroutine reaches the error sink with the task's
 * label, and that scaled time-outs stay above zero. Sink and scale are set through free functions,
 * so each test resets them at its end.
 */
#include "core/platform/async_utils.h"
#include "core/middleware/time_outs.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace {

QCoro::Task<int> failAfterAWait()
{
    QTimer timer;
    timer.start(5);
    co_await timer;
    throw std::runtime_error("boom");
}

} // namespace

class TstAsyncUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failureOfADetachedTaskReachesTheSink()
    {
        QString what, error;
        async::setErrorSink([&](const QString &w, const QString &e) {
            what = w;
            error = e;
        });
        async::startDetached(failAfterAWait(), QStringLiteral("refresh"));
        QVERIFY(error.isEmpty()); // still waiting on its timer
        QTRY_COMPARE(error, QStringLiteral("boom"));
        QCOMPARE(what, QStringLiteral("refresh"));
        // The sink writes to this function's locals, so it is replaced before they go.
        async::setErrorSink({});
    }

    void scaledTimeOutsNeverReachZero()
    {
        using namespace std::chrono_literals;
        timeouts::setScaleForTests(0.001);
        QCOMPARE(timeouts::scaled(60s), 60ms);
        // 100 ms × 0.001 is 0.1 ms, yet a whole millisecond comes back.
        QCOMPARE(timeouts::scaled(100ms), 1ms);
        timeouts::setScaleForTests(1);
        QCOMPARE(timeouts::scaled(2s), 2000ms);
    }
};

QTEST_GUILESS_MAIN(TstAsyncUtils)
#include "tst_async_utils.moc"
