// The prepayments a final e-invoice uses: one entry per prepayment invoice with the amount
// typed for each tax group, and the reading of a typed amount as cents.
#pragma once

#include "core/rules/e_invoice_totals.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A typed amount as cents: trimmed, "." dropped and "," read as the decimal point; halves
// away from zero. An empty or unreadable text is 0.
qint64 parsePriceCents(const std::optional<QString> &text);

struct EInvoicePrepaymentEntry
{
    QString invoiceNumber;
    QDateTime issueDate;
    bool issuedOutsideSef = false;
    // Typed amount per tax-group key ("S-20.00"). Keys no group has any more stay and are
    // ignored: readers ask for the keys of the current groups only.
    QMap<QString, QString> amounts;

    qint64 usedCents(const QString &key) const;
    qint64 totalCents(const QStringList &keys) const;
};

namespace e_invoice_prepayments {
// The keys of the groups, in group order.
QStringList groupKeys(const EInvoiceTotals &totals);
// What the entries prepay in all: each group's used amounts, split in entry order and so
// capped at the group's net plus tax.
qint64 prepaidCents(const EInvoiceTotals &totals, const QList<EInvoicePrepaymentEntry> &entries);
// The entry an invoice found at the middleware gives, or nothing for a found invoice with no
// issue date: the date must then be asked for, not made up.
std::optional<EInvoicePrepaymentEntry> entryFromFound(const EInvoice &found);
// Found prepayment invoices the cashier may still pick: not cancelled, rejected or the like,
// and not already among the entries. The middleware's order stays.
QList<EInvoice> pickablePrepayments(const QList<EInvoice> &found,
                                    const QList<EInvoicePrepaymentEntry> &entries);
// True when some entry has exactly this number.
bool hasEntryNumbered(const QList<EInvoicePrepaymentEntry> &entries, const QString &number);
} // namespace e_invoice_prepayments
