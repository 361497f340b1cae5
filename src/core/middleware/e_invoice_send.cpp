/*
 * Posts an e-invoice and sorts what happened into one Result. A reply that is not an error ends
 * the work at once, and so does an error that rules out arrival. Otherwise the last e-invoice is
 * read and its number compared with the sent one.
 */
#include "core/middleware/e_invoice_send.h"

#include "core/middleware/pos_mw_e_invoice_send.h"
#include "core/middleware/pos_mw_utils.h"

namespace e_invoice_send {

bool mayHaveArrived(const ErrorResponse &error)
{
    return error.outcome == HttpOutcome::timedOut || error.outcome == HttpOutcome::transportFailure
        || error.outcome == HttpOutcome::unreadableReply;
}

QCoro::Task<Outcome> send(EInvoice invoice)
{
    Outcome outcome;
    // Starts as a value that is no error: when the catch below leaves it untouched, the check
    // after it reports sent.
    PosMwUtils::OrError<Json> reply = Json(nullptr);
    try {
        reply = co_await PosMwUtils::printEInvoice(invoice.toJson());
    } catch (const UnreadableReplyError &) {
        // A success reply without a readable body still means the middleware took it.
    }
    if (!std::holds_alternative<ErrorResponse>(reply)) {
        outcome.result = Result::sent;
        co_return outcome;
    }
    outcome.error = std::get<ErrorResponse>(reply);
    if (!mayHaveArrived(*outcome.error)) {
        outcome.result = Result::refused;
        co_return outcome;
    }
    try {
        outcome.last = co_await PosMwUtils::getLastEInvoice();
    } catch (const UnreadableReplyError &) {
        outcome.last.reset(); // not known: the cashier is told to look first
    }
    // An empty look-up must be ruled out first, since the number is read through the optional.
    if (!outcome.last)
        outcome.result = Result::unknown;
    else if (outcome.last->invoiceNumber == invoice.invoiceNumber)
        outcome.result = Result::issuedAfterTimeout;
    else
        outcome.result = Result::notIssued;
    co_return outcome;
}

} // namespace e_invoice_send
