/*
 * Turns typed amounts into whole cents and adds them up per entry, per tax group and over a whole
 * invoice. Both sums read their amounts through usedCents and so through parsePriceCents, which is
 * why a missing, empty or unreadable amount counts as 0 instead of stopping the sum. The remaining
 * functions turn found invoices into entries and leave out those that are already entered.
 */
#include "core/rules/e_invoice_prepayments.h"

#include "core/text/number_texts.h"

#include <cmath>

qint64 parsePriceCents(const std::optional<QString> &text)
{
    const std::optional<double> value = readShownNumber(text.value_or(QString()));
    if (!value)
        return 0;
    // Rounding rather than truncating matters: 19.99 * 100 lies just below 1999 in binary and
    // would lose a cent. "1.234,56" gives 123456.
    return std::llround(*value * 100); // llround takes halves away from zero
}

qint64 EInvoicePrepaymentEntry::usedCents(const QString &key) const
{
    const auto found = amounts.constFind(key);
    return found == amounts.constEnd() ? 0 : parsePriceCents(*found);
}

qint64 EInvoicePrepaymentEntry::totalCents(const QStringList &keys) const
{
    qint64 sum = 0;
    for (const QString &key : keys)
        sum += usedCents(key);
    return sum;
}

namespace e_invoice_prepayments {

QStringList groupKeys(const EInvoiceTotals &totals)
{
    QStringList keys;
    for (const EInvoiceTaxGroup &group : totals.groups)
        keys.append(group.key());
    return keys;
}

qint64 prepaidCents(const EInvoiceTotals &totals, const QList<EInvoicePrepaymentEntry> &entries)
{
    qint64 sum = 0;
    for (const EInvoiceTaxGroup &group : totals.groups) {
        // One amount per entry, zeros included, so the split sees the entries in their own order.
        QList<qint64> used;
        for (const EInvoicePrepaymentEntry &entry : entries)
            used.append(entry.usedCents(group.key()));
        for (const EInvoiceAmountSplit &part : group.split(used))
            sum += part.taxableCents + part.taxCents;
    }
    return sum;
}

// The amounts stay empty, so the entry totals 0 and prepaymentsFrom refuses it until an amount is
// typed.
std::optional<EInvoicePrepaymentEntry> entryFromFound(const EInvoice &found)
{
    if (!found.issueDate)
        return std::nullopt;
    EInvoicePrepaymentEntry entry;
    entry.invoiceNumber = found.invoiceNumber;
    entry.issueDate = found.issueDate->dateTime();
    return entry;
}

QList<EInvoice> pickablePrepayments(const QList<EInvoice> &found,
                                    const QList<EInvoicePrepaymentEntry> &entries)
{
    static const QStringList kGone = {QStringLiteral("Storno"), QStringLiteral("Cancelled"),
                                      QStringLiteral("Deleted"), QStringLiteral("Mistake"),
                                      QStringLiteral("Rejected")};
    QList<EInvoice> result;
    for (const EInvoice &invoice : found) {
        // An invoice without a status passes; status names compare exactly, case included.
        if (invoice.status && kGone.contains(*invoice.status))
            continue;
        if (hasEntryNumbered(entries, invoice.invoiceNumber))
            continue;
        result.append(invoice);
    }
    return result;
}

bool hasEntryNumbered(const QList<EInvoicePrepaymentEntry> &entries, const QString &number)
{
    for (const EInvoicePrepaymentEntry &entry : entries)
        if (entry.invoiceNumber == number)
            return true;
    return false;
}

} // namespace e_invoice_prepayments
