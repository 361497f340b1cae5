// What a middleware call came to: its value, or the error record that says how the request
// ended (answered with a refusal, timed out, failed on the way, unreadable, not sent). New
// endpoint functions return it; the older failure conventions of pos_mw_utils.h (throw,
// error record, false, none) are its adapters, so a caller that needs one asks for it at
// the call.
#pragma once

#include "core/models/api_request/error_response.h"

#include <optional>
#include <utility>
#include <variant>

template<typename T>
class MwResult
{
public:
    static MwResult success(T value) { return MwResult(std::move(value)); }
    static MwResult failure(ErrorResponse error) { return MwResult(std::move(error)); }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    // Only on success.
    const T &value() const { return std::get<T>(m_state); }
    T &value() { return std::get<T>(m_state); }
    // Only on failure.
    const ErrorResponse &error() const { return std::get<ErrorResponse>(m_state); }
    // answered on success.
    HttpOutcome outcome() const { return ok() ? HttpOutcome::answered : error().outcome; }
    // No answer says what became of the request: it may have arrived and been handled.
    bool mayHaveArrived() const
    {
        const HttpOutcome how = outcome();
        return how == HttpOutcome::timedOut || how == HttpOutcome::transportFailure
            || how == HttpOutcome::unreadableReply;
    }

    // The conventions, as adapters: the value or ErrorException (T), the value or none (N),
    // the value or the error record (E).
    T orThrow() const
    {
        if (!ok())
            throw ErrorException(error());
        return value();
    }
    std::optional<T> orNone() const { return ok() ? std::optional<T>(value()) : std::nullopt; }
    std::variant<T, ErrorResponse> orError() const
    {
        if (ok())
            return value();
        return error();
    }

private:
    explicit MwResult(T value) : m_state(std::move(value)) {}
    explicit MwResult(ErrorResponse error) : m_state(std::move(error)) {}

    std::variant<T, ErrorResponse> m_state;
};

// A reply read into a result: a 2xx reply through read (a body that does not fit becomes a
// failure marked unreadableReply, with the reply's status), any other reply its error
// record with the reply's outcome.
template<typename T, typename Read>
MwResult<T> mwResultOf(const HttpResponse &response, Read &&read)
{
    if (response.status < 200 || response.status > 299) {
        ErrorResponse error = errorResponseFromJson(response.text());
        error.outcome = response.outcome;
        return MwResult<T>::failure(std::move(error));
    }
    try {
        return MwResult<T>::success(read());
    } catch (const JsonReadError &unreadable) {
        ErrorResponse error;
        error.message = QString::fromUtf8(unreadable.what());
        error.statusCode = response.status;
        error.outcome = HttpOutcome::unreadableReply;
        return MwResult<T>::failure(std::move(error));
    }
}
