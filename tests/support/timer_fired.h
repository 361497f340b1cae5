// Awaiting a timer's next timeout in a test coroutine. The generic signal awaiter trips the
// undefined-behaviour checker on QTimer::timeout (its private-signal tag is bound through a
// null reference), so this one connects plainly and resumes from the slot.
#pragma once

#include <QObject>
#include <QTimer>

#include <coroutine>

namespace testing_support {

struct TimerFired
{
    QTimer *timer;
    QMetaObject::Connection connection;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume)
    {
        connection = QObject::connect(timer, &QTimer::timeout, timer, [this, resume] {
            QObject::disconnect(connection);
            resume.resume();
        });
    }
    void await_resume() const noexcept {}
};

} // namespace testing_support
