// The split of an advance over the bill's tax labels, without the dialog: the labels in the
// order they first occur on the lines, the proposed amount per label, and the checks of the
// cashier's split in the order they are made.
#pragma once

#include "core/models/invoice/invoice.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/models/lpfr/status.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace advance_split {

struct Input
{
    QList<Item> lines;
    double currentSum = 0;        // the bill total
    double currentPaymentSum = 0; // payments plus the advance already paid
    // {"advanceRemainingAmount", "advanceRemainingByTax"} of the advance this one continues.
    std::optional<Json> advanceRemaining;
};

// Each distinct label of the lines, line by line, first occurrence wins.
QStringList labelsInOrder(const QList<Item> &lines);

// A field of the dialog: the label and its rate in the last fiscal-processor status.
struct Field
{
    QString label;
    std::optional<TaxRate> rate;
};
// The fields sorted by label text (character codes), as the dialog shows them.
QList<Field> sortedFields(const QStringList &labels, const std::optional<Status> &status);
// "Ђ  20.0%"; the label alone when its rate is not known.
QString caption(const Field &field);

struct Proposal
{
    double remainingAmount = 0; // what the advances may still cover
    double advanceAmount = 0;   // what is spread over the labels
    QMap<QString, QString> texts; // label -> field text in price format
};
// The proposed split. A total or remaining amount of 0 proposes 0,00 rather than dividing
// by it; a sum of the rounded shares below the amount puts the difference on the greatest
// label.
Proposal propose(const Input &input, const QList<Field> &fields);

// The sum of the amounts in the non-empty texts.
double sumTexts(const QMap<QString, QString> &texts);

enum class Check {
    Accepted,
    AboveRemaining,  // "advancesAmountsLimit"
    PaymentMismatch, // "advancesAmountsSumWarn"
    Zero,            // "advancesAmountsZero"
    LabelAboveLimit, // "advancesItemAmountWarn" {p: label}
};
struct CheckResult
{
    Check check = Check::Accepted;
    QString label; // the label above its limit
    // Accepted: one record per non-empty field, in the order of labelsInOrder.
    QList<AdvancePayment> payments;
};
// The checks in their order; the first that fails answers.
CheckResult check(const Input &input, double remainingAmount, const QStringList &labels,
                  const QMap<QString, QString> &texts);

// The translation key of a failed check.
QString messageKey(Check check);

} // namespace advance_split
