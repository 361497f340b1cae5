/*
 * Decides whether a journal entry is the receipt of a request whose answer was lost. sentReceiptOf
 * must record the request with its time of leaving; isReceiptOf later compares that record with
 * the entry and refuses at the first difference.
 */
#include "core/utils/receipt_match.h"

#include "core/utils/money.h"
#include "core/utils/pos_mw_utils.h"

namespace receipt_match {

namespace {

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

// Compares by position, so the same payments in another order do not match. The size test must
// come first, as it keeps b[i] in range.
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

} // namespace

SentReceipt sentReceiptOf(const Invoice &bill, const QDateTime &sentAt)
{
    SentReceipt sent{bill, sentAt};
    // Only the lines are replaced, as the journal's lines are compared with the form that was
    // sent.
    sent.request.items = PosMwUtils::foldedLines(bill.items);
    return sent;
}

bool isReceiptOf(const TransactionResponse &entry, const SentReceipt &sent)
{
    const Invoice &asked = sent.request;
    const Invoice &signedRequest = entry.invoiceRequest;
    // An absent cashier and an empty one count as the same.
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
    if (!sameAmount(entry.invoiceResponse.totalAmount, linesTotal(asked.items), 2))
        return false;
    // The processor's clock counts whole seconds on some devices; a receipt signed before
    // the request left is an earlier one.
    const QDateTime signedAt = entry.invoiceResponse.sdcDateTime.dateTime();
    if (!signedAt.isValid() || !sent.sentAt.isValid())
        return false;
    // Milliseconds are dropped on both sides: sent at 10:00:05.700 and signed at 10:00:05 matches,
    // signed at 10:00:04 does not.
    const qint64 sentSecond = sent.sentAt.toSecsSinceEpoch();
    return signedAt.toSecsSinceEpoch() >= sentSecond;
}

} // namespace receipt_match
