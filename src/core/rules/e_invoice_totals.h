// The tax totals of an e-invoice per tax category and percent, to the cent, in exact
// integer arithmetic, and the split of prepaid amounts into their taxable and tax parts.
// No floating-point operation touches an amount after it has been read: each real number
// is taken at its exact binary value and written with a fixed number of decimals.
#pragma once

#include "core/models/e_invoice/e_invoice.h"

#include <QList>
#include <QString>

#include <optional>

struct EInvoiceAmountSplit
{
    qint64 taxableCents = 0;
    qint64 taxCents = 0;

    friend bool operator==(const EInvoiceAmountSplit &, const EInvoiceAmountSplit &) = default;
};

struct EInvoiceTaxGroup
{
    QString taxCategory;
    double taxPercent = 0;
    std::optional<QString> taxExemptionReasonCode; // of the first line of the group
    qint64 netCents = 0;
    qint64 taxCents = 0;
    qint64 grossCents = 0; // the lines' own 2-decimal totals added up

    // "S-20.00": also the key of the prepayment amount fields.
    QString key() const;
    // "S 20%", "S 8.5%".
    QString label() const;
    // One split per amount (gross cents used from this group, in the caller's order). The
    // running sum is split, so the parts of all amounts add up to the split of their total;
    // what goes beyond the group's net plus tax is not split.
    QList<EInvoiceAmountSplit> split(const QList<qint64> &amounts) const;
};

struct EInvoiceTotals
{
    QList<EInvoiceTaxGroup> groups; // in order of the first line of each key
    qint64 grandTotalCents = 0;
};

EInvoiceTotals computeEInvoiceTotals(const QList<EItem> &lines);

namespace e_invoice_totals {
// The group key of a category and percent ("S-20.00").
QString groupKey(const QString &taxCategory, double taxPercent);
// x written with that many decimals, halves away from zero from its exact value ("8.50").
QString fixedDecimals(double x, int decimals);
} // namespace e_invoice_totals
