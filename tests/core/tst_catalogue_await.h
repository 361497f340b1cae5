// Running catalogue coroutines to their end in a test: failures are caught inside the
// coroutine, so a throwing call cannot hang the wait.
#pragma once

#include "core/models/api_request/error_response.h"

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <variant>

namespace {

// The value of a task, or what it threw: exceptions are caught inside the coroutine, so a
// failing call cannot hang the wait.
template<typename T>
using Outcome = std::variant<T, std::exception_ptr>;

template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome<T>> {
        try {
            co_return Outcome<T>(co_await std::move(inner));
        } catch (...) {
            co_return Outcome<T>(std::current_exception());
        }
    };
    return QCoro::waitFor(guarded(std::move(task)));
}

// The failure of a task without a value, or null.
inline std::exception_ptr runVoid(QCoro::Task<> task)
{
    auto done = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    const Outcome<bool> outcome = run(done(std::move(task)));
    const auto *failure = std::get_if<std::exception_ptr>(&outcome);
    return failure ? *failure : nullptr;
}

template<typename T>
T value(Outcome<T> outcome)
{
    if (auto *failure = std::get_if<std::exception_ptr>(&outcome)) {
        try {
            std::rethrow_exception(*failure);
        } catch (const std::exception &e) {
            qFatal("unexpected failure: %s", e.what());
        }
    }
    return std::get<T>(std::move(outcome));
}

// The ErrorException a call threw, or nothing.
template<typename T>
std::optional<ErrorResponse> errorOf(const Outcome<T> &outcome)
{
    const auto *failure = std::get_if<std::exception_ptr>(&outcome);
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(*failure);
    } catch (const ErrorException &e) {
        return e.errorResponse();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace
