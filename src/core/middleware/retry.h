// Retrying an asynchronous step a bounded number of times.
#pragma once

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>
#include <type_traits>

// Runs the action (a callable without arguments returning a QCoro::Task) until it succeeds
// or `attempts` runs have failed, waiting `delay` between runs; the last failure is passed
// on as it was thrown. The action runs at least once, also for 0 or fewer attempts.
// Callers pass the delay through timeouts::scaled.
template<typename Action>
auto retry(int attempts, Action action, std::chrono::milliseconds delay)
    -> QCoro::Task<typename std::invoke_result_t<Action &>::value_type>
{
    using T = typename std::invoke_result_t<Action &>::value_type;
    for (;;) {
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await action();
                co_return;
            } else {
                co_return co_await action();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempts < 2)
            std::rethrow_exception(failure);
        --attempts;
        co_await QCoro::sleepFor(delay);
    }
}
