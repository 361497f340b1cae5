// What the bill header and its actions menu offer, from the facts of the state at each
// rebuild (headerStateOf in core/services builds them), and the text rules of the
// whole-bill discount field.
#pragma once

#include "core/models/invoice/fiscal_enums.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace bill_header {

// What the header's offers depend on.
struct HeaderState
{
    InvoiceType invoiceType = InvoiceType::Normal;
    TransactionType transactionType = TransactionType::Sale;
    bool hasLines = false;
    bool eInvoiceMode = false;
    bool readOnly = false;
    bool finalInvoice = false;
    bool hasEfakturaAndApi = false;
    // The terminal's "allowedPaymentTypes"; none when it holds none.
    std::optional<QStringList> allowedPaymentTypes;
    bool signedIn = false;
    // A right of the "invoice" group; rights fail closed, so with nobody signed in none holds.
    std::function<bool(const QString &right)> hasInvoiceRight;
    // The fiscal numbers of the allowed types, the bill's own among them; each throws
    // std::invalid_argument for a stored list that cannot be read.
    std::function<QList<int>()> allowedInvoiceTypes;
    std::function<QList<int>()> allowedTransactionTypes;
    bool canRequestInvoiceEdit = false;
};

// The invoice-type choice that stands for e-invoice mode; the other values are the member
// names of the invoice types.
inline const QString kEInvoice = QStringLiteral("eInvoice");

// The invoice-type choices in the order shown: the fiscal types the cashier may use, then
// "eInvoice". Empty with nobody signed in.
QStringList offeredInvoiceTypes(const HeaderState &state);
// "eInvoice" in e-invoice mode, else the bill's type; none on a register that issues
// e-invoices only.
std::optional<QString> shownInvoiceType(const HeaderState &state);
// Sale and Refund as allowed and as the cashier's rights permit (with nobody signed in the
// rights do not narrow it). Empty in e-invoice mode.
QList<TransactionType> offeredTransactionTypes(const HeaderState &state);
// The fiscal types are offered at all: the register is not e-invoice only and a cashier with
// the right "invoiceCreate" is signed in.
bool offersFiscalTypes(const HeaderState &state);
// The terminal has the e-invoice service and allows no payment type: e-invoices only.
bool eInvoiceOnly(const HeaderState &state);

// The actions menu entry keys in order (each key is also its label's translation key).
QStringList detailsMenuEntries(const HeaderState &state);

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
