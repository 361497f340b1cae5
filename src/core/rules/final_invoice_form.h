// The rules of the final-receipt form: the advance already paid, its tax, and the number
// and date-time of the last advance receipt that the bill closes.
#pragma once

#include "core/models/invoice/invoice_result.h"
#include "core/models/timestamp.h"
#include "core/models/invoice/advance_paid.h"

#include <QString>

#include <optional>

namespace final_invoice_form {

inline const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
// A date-time taken from the journal carries a point after the year.
inline const QString kJournalDateTimeFormat = QStringLiteral("dd.MM.yyyy. HH:mm:ss");

// The four texts as typed.
struct Fields
{
    QString number;
    QString dateTime;
    QString advancePaid;
    QString advanceTax;
};

// What a confirmation stores; error set: nothing is stored.
struct Decision
{
    std::optional<QString> error; // translation key
    // Absent: the bill carries no advance paid.
    std::optional<AdvancePaidMap> advancePaidMap;
    // Absent: the stored one stays.
    std::optional<QString> number;
    std::optional<Timestamp> dateTime;
};

// An amount text: trimmed, every "." dropped, "," read as the decimal point. Absent when
// blank or no number.
std::optional<double> readAmount(const QString &text);

// "<uid>-<uid>-": the bare prefix that means "no number typed yet"; "" without a uid.
QString barePrefix(const std::optional<QString> &uid);

// The confirmation: every text is checked before anything is kept, so a date-time that
// cannot be read leaves the bill as it was.
Decision decide(const Fields &fields, const QString &barePrefix);

// The texts that a found advance receipt gives: its fiscal date-time (local, point after
// the year), the advance totals with two decimals (0,00 when missing).
Fields fromAdvanceReceipt(const TransactionResponse &entry, QString number);

} // namespace final_invoice_form
