// What the bill header and its actions menu offer, read from the state on every rebuild,
// and the text rules of the whole-bill discount field.
#pragma once

#include "core/models/invoice/fiscal_enums.h"

#include <QString>
#include <QStringList>

#include <optional>

class DataService;

namespace bill_header {

// The invoice-type choice that stands for e-invoice mode; the other values are the member
// names of the invoice types.
inline const QString kEInvoice = QStringLiteral("eInvoice");

// The invoice-type choices in the order shown: the fiscal types the cashier may use, then
// "eInvoice". Empty with nobody signed in.
QStringList offeredInvoiceTypes(const DataService &data);
// "eInvoice" in e-invoice mode, else the bill's type; none on a register that issues
// e-invoices only.
std::optional<QString> shownInvoiceType(const DataService &data);
// Sale and Refund as allowed and as the cashier's rights permit (with nobody signed in the
// rights do not narrow it). Empty in e-invoice mode.
QList<TransactionType> offeredTransactionTypes(const DataService &data);
// The fiscal types are offered at all: the register is not e-invoice only and a cashier with
// the right "invoiceCreate" is signed in.
bool offersFiscalTypes(const DataService &data);
// The terminal has the e-invoice service and allows no payment type: e-invoices only.
bool eInvoiceOnly(const DataService &data);

// The actions menu entry keys in order (each key is also its label's translation key).
QStringList detailsMenuEntries(const DataService &data);

// ---- the whole-bill discount field, in the price form "#,##0.00" ----

// The value the field's text stands for; an empty text is 0, a text that does not read as a
// number is none.
std::optional<double> discountValue(const QString &text);
// Plus: one more while below 99; else the text stays.
QString discountPlus(const QString &text);
// Minus: one less from 1 up; else the text stays.
QString discountMinus(const QString &text);
// The percentage to apply, brought to 2 decimals; none for an empty text, a text that is no
// number, below 0, or 100 and more.
std::optional<double> acceptedDiscount(const QString &text);

} // namespace bill_header
