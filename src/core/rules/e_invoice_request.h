// The e-invoice request built from the bill's lines, the e-invoice form, the supplier data
// of the middleware settings and the exact tax totals. Pure: the dialog gathers the input,
// shows the alerts in order and holds the record.
#pragma once

#include "core/models/e_invoice/e_invoice.h"
#include "core/models/e_invoice/unit_measures.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/models/lpfr/status.h"
#include "core/rules/e_invoice_prepayments.h"
#include "core/rules/e_invoice_totals.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace e_invoice_request {

inline constexpr char kInvoice[] = "Invoice";
inline constexpr char kPrepaymentInvoice[] = "PrepaymentInvoice";
inline constexpr char kFinalInvoice[] = "FinalInvoice";
// UN/ECE Recommendation 20: one piece.
inline constexpr char kPieceUnitCode[] = "H87";

// A refusal: the text the cashier sees in an error alert, already translated.
struct Refusal
{
    QString text;
};

// What the form holds when it is confirmed; texts as typed.
struct Form
{
    QString documentType = QString::fromLatin1(kInvoice);
    std::optional<QString> periodCode;
    bool sendToCir = false;
    QString number;
    QString deliveryDate; // dd.MM.yyyy
    QString dueDate;      // dd.MM.yyyy
    QString buyerName;
    QString buyerTaxId;
    QString buyerRegistrationId;
    QString buyerAddress;
    QString buyerCity;
    QString buyerEmail;
    QString buyerPhone;
    QString note;
    QString buyerReference;
    QString orderReference;
    QString contractReference;
    QString prepaymentBasis;
    QMap<QString, QString> advanceAmounts; // per group key, as typed
    QList<EInvoicePrepaymentEntry> prepayments;
    QStringList attachments; // Base64 contents
};

// What the rest of the program gives.
struct Sources
{
    QList<Item> lines;
    std::optional<Json> settings;   // the middleware's terminal settings
    QString numberPrefix;           // "eInvoiceNrPrefix"
    QString numberSuffix;           // "eInvoiceNrSuffix"
    std::optional<QList<UnitMeasures>> units;
    std::optional<QList<TaxRate>> taxRates;
};

// The rates of the current rate group of the fiscal processor's status, in order; none
// without a status or a current group.
std::optional<QList<TaxRate>> currentTaxRates(const std::optional<Status> &status);

// The supplier from the settings; none without "eFakturaCompanyName".
std::optional<Stakeholder> supplierFrom(const std::optional<Json> &settings);

// The rate of the line's first label among the current rates; none when it cannot be
// told (no label, an unknown label, or no rates known): such a line is never sent at a
// guessed rate.
std::optional<double> percentFor(const QStringList &labels,
                                 const std::optional<QList<TaxRate>> &taxRates);

// The line's name without its " /<unit>" ending.
QString nameWithoutUnit(const Item &line);

// The lines to send, or the refusal of the first line that cannot be sent.
std::variant<QList<EItem>, Refusal> itemsFrom(const Sources &sources);
// The lines the totals shown while the form is open come from: those with a tax category
// and a known rate.
QList<EItem> itemsForTotals(const Sources &sources);

// The advance lines of a prepayment invoice, one per group with an amount.
std::variant<QList<EItem>, Refusal> advanceItems(const EInvoiceTotals &totals, const Form &form);
// The prepayment records of a final invoice, split per tax group.
std::variant<QList<EPrepayment>, Refusal> prepaymentsFrom(const EInvoiceTotals &totals,
                                                          const QList<EInvoicePrepaymentEntry> &entries);

// The outcome of a confirmation, in the order the cashier sees it: the alerts to show, the
// record to hold (none when nothing is to be held) and whether it may be sent.
struct Build
{
    QList<Refusal> alerts;
    std::optional<EInvoice> record;
    bool sendable = false;
};
Build build(const Form &form, const Sources &sources);

// The number as typed, without the configured prefix and suffix around it.
QString removePrefixAndSuffix(const QString &number, const QString &prefix, const QString &suffix);

} // namespace e_invoice_request
