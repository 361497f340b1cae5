// How the stand-in's fiscal processor checks an invoice request, works out its taxes and
// writes the receipt text. No state here; standin_invoices.cpp counts and keeps the journal.
#pragma once

#include "standin_http.h"
#include "standin_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace standin_fiscal {

struct Line
{
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double totalAmount = 0;
    QStringList labels;
};

struct PaymentLine
{
    QString paymentType;
    double amount = 0;
};

// A request that passed the check, in the terms the receipt needs.
struct CheckedInvoice
{
    QString invoiceType;     // member name: Normal, Proforma, Copy, Training, Advance
    QString transactionType; // Sale or Refund
    QList<Line> lines;
    QList<PaymentLine> payments;
    double total = 0; // the lines' totals, to 2 decimals
    double paid = 0;  // the payments, to 2 decimals
};

// Checks the "invoiceRequest" object of an issuing request. Every problem is added to
// errors as a property path of the request and a fiscal status code ("items[1].labels"
// "2310"); the result is meaningful only when errors stays empty. paidInAdvance: what the
// advances a final receipt closes paid, so that its payments need cover only the rest.
CheckedInvoice checkInvoice(const Json &invoice, const QList<StandinTaxRate> &rates,
                            StandinFieldErrors &errors, double paidInAdvance = 0);

struct TaxLine
{
    StandinTaxRate rate;
    double amount = 0; // tax-inclusive amount under the label
    double base = 0;
    double tax = 0;
};

// Per label, in the processor's order of labels: the tax-inclusive amount, the base
// (amount × 100 / (100 + rate), to 2 decimals) and the tax (amount − base). A line with
// several labels is taxed on its one base with each of its rates.
QList<TaxLine> taxLines(const QList<Line> &lines, const QList<StandinTaxRate> &rates);

// The two letters after the printed counter: invoice type, then transaction type ("ПП").
QString counterExtension(const QString &invoiceType, const QString &transactionType);
// The fiscal numbers of the member names (Normal 0 ... Advance 4; Sale 0, Refund 1;
// Other 0, Cash 1, Card 2, Check 3, WireTransfer 4, Voucher 5, MobileMoney 6); -1 for a
// name that is none. Letter case counts.
int invoiceTypeNumber(const QString &name);
int transactionTypeNumber(const QString &name);
int paymentTypeNumber(const QString &name);
// Only Normal and Advance receipts are fiscal receipts.
bool isFiscalReceipt(const QString &invoiceType);

struct ReceiptText
{
    const Json &fiscal;  // the processor's identity (tin, businessName, ...)
    const Json &device;  // the register (posId)
    const Json &invoice; // the request as received
    const CheckedInvoice &checked;
    const QList<TaxLine> &taxes;
    QDateTime sdcDateTime;
    QString invoiceNumber;
    QString invoiceCounter;
    // A final receipt: what its advances paid, and the tax in it.
    double advancePaid = 0;
    double advanceTax = 0;
    // An advance receipt: what its order still owes after it.
    std::optional<double> orderRemaining;
};

// The receipt as 40-column text, the way the processor journals it.
QString journalText(const ReceiptText &receipt);

// Serbian number texts of the receipt: "1.234,50" and "1,5".
QString moneyText(double value);
QString quantityText(double value);

} // namespace standin_fiscal
