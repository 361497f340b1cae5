// Advance receipts as the middleware keeps them for an order. An advance is signed for what
// it pays, per tax label (the request's "advancePayment" list), while the order's lines go
// into its journal entry; a later advance that names the earlier one as its referent pays
// more of what the order still owes; a final receipt names the last advance, closes them
// all and pays only the rest. Plain functions over the state; standin_invoices.cpp signs.
#pragma once

#include "standin_fiscal.h"
#include "standin_http.h"
#include "standin_state.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace standin_advances {

// An Advance request made ready to be signed.
struct AdvanceReceipt
{
    Json invoice;                           // the request's invoice with the advance's own lines
    standin_fiscal::CheckedInvoice checked; // those lines with the request's payments
    Json entryKeys = Json::object();        // the journal entry's advance keys
    QString continues;                      // the earlier advance of the order, or empty
    std::optional<double> orderRemaining;   // a sale: what the order owes after it
};

// Checks an Advance request (already through checkInvoice) against its order and the advances
// before it. Each problem is added to errors; the result is meaningful only when errors
// stays empty. Without an "advancePayment" list the advance is what was paid, up to what
// the order still owes, spread over the order's labels.
AdvanceReceipt advanceReceipt(const StandinState &state, const Json &body, const Json &invoice,
                              const standin_fiscal::CheckedInvoice &checked,
                              StandinFieldErrors &errors);

// The advances a final receipt closes, named by the last of them.
struct Closing
{
    QStringList advances; // receipt numbers, the last one first
    double paid = 0;      // what they paid together
    double tax = 0;       // the tax in it
    Json lastDateTime;    // the last advance's sdcDateTime
    Json buyerId;         // the buyer the advances were taken for
};

// The closing, or the refusal in the middleware's error shape: an unknown number, a receipt
// that is no advance sale, an advance that a final receipt closed already or that a later
// advance continued.
std::variant<Closing, StandinReply> closingOf(const StandinState &state, const QString &lastNumber);

// An advance sale of this journal (an Advance receipt that is no refund).
bool isAdvanceSale(const Json &entry);

} // namespace standin_advances
