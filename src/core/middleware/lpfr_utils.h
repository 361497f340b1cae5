// The fiscal processor's own calls. They go to the middleware's base URL, which passes them
// on to the local (or virtual) fiscal processor. The last status reported is kept by the
// application state (DeviceState::lpfrStatus).
#pragma once

#include "core/models/lpfr/internal_status.h"
#include "core/models/lpfr/status.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LpfrUtils
{
public:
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

    // The middleware's base URL (HttpUtils::baseUrl), ending with "/".
    static QString apiUrl();
};
