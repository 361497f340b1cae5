// Telling whether a fiscal request whose answer never came (time-out, a connection lost on
// the way, a reply that cannot be read) was signed all the same.
//
// The till's clock and the fiscal processor's are two machines' clocks, seconds apart as a
// rule, so no time is compared: before a request leaves, the journal's newest entry is
// noted, and afterwards only a newer entry that holds the same bill counts as its receipt.
// Whatever cannot be decided that way stays undecided; it is never taken for "not issued".
#pragma once

#include "core/models/internal/unconfirmed_receipt.h"
#include "core/models/invoice/invoice.h"
#include "core/models/invoice/invoice_result.h"
#include "core/middleware/pos_mw_issuing.h"

#include <QDateTime>

#include <optional>

namespace receipt_match {

// The mark a journal answer gives; none when the journal could not be read.
std::optional<JournalMark> markOf(const PosMwUtils::LastReceiptAnswer &answer);

// The bill as the request carries it (folded lines), sent now.
SentReceipt sentReceiptOf(const Invoice &bill, const QDateTime &sentAt);

// The entry holds the bill of that request: the same invoice and transaction type,
// cashier, lines (name, quantity, unit price, labels, total), payments and total.
bool isReceiptOf(const TransactionResponse &entry, const SentReceipt &sent);

enum class Verdict {
    // A newer entry than the mark holds the bill: it was signed.
    Issued,
    // The journal's newest entry is still the one noted: nothing was signed yet (the
    // request may still be on its way or held by the middleware).
    NotInJournal,
    // Something newer was signed that is not this bill, or no mark was noted: the journal
    // cannot tell.
    Undecided,
    // The journal could not be read.
    Unknown,
};

// What the journal's newest entry now says about the request sent after `before` was
// noted (none: the journal could not be read then).
Verdict judge(const std::optional<JournalMark> &before, const SentReceipt &sent,
              const PosMwUtils::LastReceiptAnswer &now);

} // namespace receipt_match
