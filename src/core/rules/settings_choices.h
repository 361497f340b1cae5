// The rules of the settings forms that choose types and PINs, as pure functions: the
// payment types offered with their default, the invoice and transaction types a new bill
// may take, and the PIN a cashier form saves.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace settings_choices {

// ---- payment types: the active codes in the order they were ticked, and the default ----

struct PaymentChoice
{
    QList<int> active;
    int defaultCode = 1; // Cash

    bool operator==(const PaymentChoice &) const = default;
};
// A tick of an active box; the default type cannot be taken out.
PaymentChoice tickActive(PaymentChoice choice, int code, bool on);
// A tick of a default box: that type becomes the default and is made active. Un-ticking
// the default does nothing: there is always one.
PaymentChoice tickDefault(PaymentChoice choice, int code, bool on);

// ---- invoice and transaction types: the codes read for the redraw ----

// A tick appends the code, an un-tick removes it; a list left empty takes the fallback
// (Normal, respectively Sale), so a new bill always has a type.
QList<int> tickAllowed(QList<int> list, int code, bool on, int fallback);

// ---- the PIN a cashier form saves ----

struct PinDecision
{
    enum class Kind { Keep, Use, Wrong };
    Kind kind = Kind::Keep;
    QString pin; // with Use
};
// An empty typed PIN keeps the cashier's PIN (the confirmation is ignored); otherwise it
// must have the PIN length and equal its confirmation.
PinDecision decidePin(const QString &typed, const QString &confirmation, int pinLength);
// A PIN of the length made of that one digit ("6" x 6), to show what a length means.
QString samplePin(int length);
// The new cashier's PIN from the configuration: only a text of 4 digits counts.
std::optional<QString> newCashierPin(const std::optional<QString> &configured);

// ---- the e-invoice form's value days ----

// The trimmed text as a whole number of days from 0 to 9999; none for anything else (an
// empty text, a sign, a fraction, letters).
std::optional<qint64> wholeDays(const QString &text);

} // namespace settings_choices
