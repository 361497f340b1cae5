// How a middleware request ended. The status code alone cannot say it: the request routine
// reports its own time-out as 408 and a failure on the way as 500, both of which the
// middleware may also answer. Whether a request may have reached the middleware decides
// whether a fiscal request has to be checked before it is sent again.
#pragma once

enum class HttpOutcome {
    // The middleware answered; the status and body are its own.
    answered,
    // No answer within the time-out; the request may have arrived and may still be handled.
    timedOut,
    // The connection failed or was abandoned on the way; the request may have arrived.
    transportFailure,
    // An answer came, but its body could not be read as what the call expects.
    unreadableReply,
    // Refused before anything was sent (a closed client, a URL that cannot be sent).
    notSent,
};
