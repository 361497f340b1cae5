// The fiscal processor's own calls, and the last status it reported. The calls go to the
// middleware's base URL, which passes them on to the local (or virtual) fiscal processor.
#pragma once

#include "core/models/lpfr/internal_status.h"
#include "core/models/lpfr/status.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LpfrUtils
{
public:
    // The last status a successful status call returned; none before the first one. Every
    // screen takes the tax labels and rates in force from it. A failed call leaves it.
    // Writers assign it themselves, right after getStatus returns.
    static inline std::optional<Status> currentStatus;

    // GET status. Throws ErrorException on a failure status; a body that is no status
    // throws JsonReadError.
    static QCoro::Task<Status> getStatus();
    // GET status/internal. None on any failure or an unreadable body.
    static QCoro::Task<std::optional<InternalStatus>> getInternalStatus();
    // POST pin/internal. Never fails on a status: anything but 200 gives statusCode "9999"
    // with the HTTP status as secureElementStatusCode. A 200 body that is no answer throws
    // JsonReadError.
    static QCoro::Task<VerifyPinResponse> verifyPin(QString pin);
    // GET attention: true only on status 200.
    static QCoro::Task<bool> getAttention();

    // The base URL, fixed at the first call (the middleware's, ending with "/").
    static QString apiUrl();
    // Tests only: the next call takes the base URL afresh.
    static void resetApiUrlForTests();

private:
    static inline std::optional<QString> s_apiUrl;
};
