/*
 * Compares a bill that was sent with the journal's newest entry to judge whether it was signed.
 * The caller takes markOf from a journal answer before sending, builds the sent bill with
 * sentReceiptOf, and later hands both to judge with a fresh answer. judge first looks at what
 * number and counter show, and only then lets isReceiptOf compare contents. No state is kept
 * between calls.
 */
#include "core/rules/receipt_match.h"

#include "core/text/money.h"
#include "core/middleware/pos_mw_utils.h"

namespace {

// Both sides are brought to the same decimals first, so that floating-point noise does not make
// equal amounts differ.
bool sameAmount(double a, double b, int decimals)
{
    return bringToDecimals(a, decimals) == bringToDecimals(b, decimals);
}

bool sameLine(const Item &a, const Item &b)
{
    return a.name == b.name && sameAmount(a.quantity, b.quantity, 3)
        && sameAmount(a.unitPrice, b.unitPrice, 2) && sameAmount(a.totalAmount, b.totalAmount, 2)
        && a.labels == b.labels;
}

// Compared by position: the same two payments in another order do not match.
bool samePayments(const QList<Payment> &a, const QList<Payment> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].paymentType != b[i].paymentType || !sameAmount(a[i].amount, b[i].amount, 2))
            return false;
    }
    return true;
}

double linesTotal(const QList<Item> &lines)
{
    double sum = 0;
    for (const Item &line : lines)
        sum += line.totalAmount;
    return sum;
}

QString numberOf(const TransactionResponse &entry)
{
    return entry.invoiceResponse.invoiceNumber.value_or(QString());
}

} // namespace

namespace receipt_match {

std::optional<JournalMark> markOf(const PosMwUtils::LastReceiptAnswer &answer)
{
    using Kind = PosMwUtils::LastReceiptAnswer::Kind;
    // An empty journal still gives a mark, so that the first entry to appear later can be compared
    // with the bill.
    if (answer.kind == Kind::Empty)
        return JournalMark{true, {}, std::nullopt};
    if (answer.kind != Kind::Found || !answer.entry)
        return std::nullopt;
    return JournalMark{false, numberOf(*answer.entry), answer.entry->invoiceResponse.totalCounter};
}

SentReceipt sentReceiptOf(const Invoice &bill, const QDateTime &sentAt)
{
    SentReceipt sent{bill, sentAt};
    // Lines are compared one by one by index later, so they must be folded the way the request
    // carries them.
    sent.request.items = PosMwUtils::foldedLines(bill.items);
    return sent;
}

bool isReceiptOf(const TransactionResponse &entry, const SentReceipt &sent)
{
    const Invoice &asked = sent.request;
    const Invoice &signedRequest = entry.invoiceRequest;
    // A missing cashier and an empty one count as equal.
    if (signedRequest.invoiceType != asked.invoiceType
        || signedRequest.transactionType != asked.transactionType
        || signedRequest.cashier.value_or(QString()) != asked.cashier.value_or(QString()))
        return false;
    if (signedRequest.items.size() != asked.items.size())
        return false;
    for (qsizetype i = 0; i < asked.items.size(); ++i) {
        if (!sameLine(signedRequest.items[i], asked.items[i]))
            return false;
    }
    if (!samePayments(signedRequest.payment, asked.payment))
        return false;
    return sameAmount(entry.invoiceResponse.totalAmount, linesTotal(asked.items), 2);
}

Verdict judge(const std::optional<JournalMark> &before, const SentReceipt &sent,
              const PosMwUtils::LastReceiptAnswer &now)
{
    using Kind = PosMwUtils::LastReceiptAnswer::Kind;
    if (now.kind == Kind::Unknown || (now.kind == Kind::Found && !now.entry))
        return Verdict::Unknown;
    if (now.kind == Kind::Empty)
        return Verdict::NotInJournal;
    const TransactionResponse &newest = *now.entry;
    // Without a mark an equal bill signed earlier cannot be told from this one.
    if (!before)
        return Verdict::Undecided;
    if (!before->empty) {
        const std::optional<qint64> counter = newest.invoiceResponse.totalCounter;
        // The same number with a differing counter is not taken for the noted entry: number 7 at
        // counter 120, then 7 at 121, goes on to the content check. A counter missing on either
        // side leaves the number to decide.
        if (numberOf(newest) == before->invoiceNumber
            && (!counter || !before->totalCounter || *counter == *before->totalCounter))
            return Verdict::NotInJournal;
        // A counter that went back is another processor's journal: nothing to go by.
        if (counter && before->totalCounter && *counter < *before->totalCounter)
            return Verdict::Undecided;
    }
    // Another bill on top does not prove that this one was not signed beneath it, hence Undecided.
    return isReceiptOf(newest, sent) ? Verdict::Issued : Verdict::Undecided;
}

} // namespace receipt_match
