// Sending an e-invoice, with the look-up that follows a send whose fate is unknown: after a
// time-out or a broken connection the middleware may still have issued it, so the last sales
// e-invoice is asked for before the cashier may send the same invoice again.
#pragma once

#include "core/models/api_request/error_response.h"
#include "core/models/e_invoice/e_invoice.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace e_invoice_send {

enum class Result {
    sent,               // the middleware took it
    refused,            // the middleware answered with an error: nothing was issued
    issuedAfterTimeout, // no answer, but the last sales e-invoice carries its number
    notIssued,          // no answer, and the last sales e-invoice is another one
    unknown,            // no answer, and the last sales e-invoice could not be asked for
};

struct Outcome
{
    Result result = Result::refused;
    std::optional<ErrorResponse> error; // the send's failure, for every result but sent
    std::optional<EInvoice> last;       // what the look-up found
};

// True when the failure leaves open whether the request arrived.
bool mayHaveArrived(const ErrorResponse &error);

QCoro::Task<Outcome> send(EInvoice invoice);

} // namespace e_invoice_send
