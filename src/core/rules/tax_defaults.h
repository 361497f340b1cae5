// The defaults a new article is proposed with: the VAT label among the rates the fiscal
// processor applies now, and the e-invoice VAT category with its exemption reason.
#pragma once

#include "core/models/lpfr/status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tax_defaults {

// One rate of the fiscal processor's current rates, as the VAT label list shows it.
struct LabelRow
{
    QString name; // the category's name
    QString label;
    double rate = 0;
};

// The current rates, categories in their order and each category's rates in theirs; empty
// without a status or without current rates.
QList<LabelRow> labelRows(const std::optional<Status> &status);
// "<label> - <category> - <rate with two decimals and a point>%": "Ђ - ECAL - 20.00%".
QString labelRowText(const LabelRow &row);
// What "defaultTax" holds after a row's switch: its label when switched on, an empty text
// (no default) when switched off.
QString labelAfterSwitch(const LabelRow &row, bool on);

// The e-invoice VAT category codes in the order of the lists.
const QStringList &eInvoiceCategories();
// "<code> - <translation of eInvoiceTax_<code>>".
QString eInvoiceCategoryText(const QString &code);

} // namespace tax_defaults
