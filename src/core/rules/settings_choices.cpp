/*
 * Applies one tick or one typed text to a settings form's values and returns the outcome, leaving
 * the caller's copy untouched. The two payment functions together keep the default among the
 * active codes, provided the choice passed in already does.
 */
#include "core/rules/settings_choices.h"

#include <QRegularExpression>

namespace settings_choices {

PaymentChoice tickActive(PaymentChoice choice, int code, bool on)
{
    // With 1 and 3 active and 1 the default, un-ticking 3 leaves 1; un-ticking 1 changes nothing.
    if (on) {
        if (!choice.active.contains(code))
            choice.active.append(code);
    } else if (code != choice.defaultCode) {
        choice.active.removeAll(code);
    }
    return choice;
}

PaymentChoice tickDefault(PaymentChoice choice, int code, bool on)
{
    if (!on)
        return choice;
    if (!choice.active.contains(code))
        choice.active.append(code);
    choice.defaultCode = code;
    return choice;
}

QList<int> tickAllowed(QList<int> list, int code, bool on, int fallback)
{
    if (on) {
        if (!list.contains(code))
            list.append(code);
    } else {
        list.removeAll(code);
    }
    if (list.isEmpty())
        list.append(fallback);
    return list;
}

PinDecision decidePin(const QString &typed, const QString &confirmation, int pinLength)
{
    // Tested first, since an empty text would otherwise fail the length check and count as Wrong
    // instead of Keep.
    if (typed.isEmpty())
        return {};
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (typed.size() != pinLength || typed != confirmation || !digits.match(typed).hasMatch())
        return {PinDecision::Kind::Wrong, {}};
    return {PinDecision::Kind::Use, typed};
}

// The digit is the length's last one: 6 gives "666666", 10 gives ten zeros. A negative length
// gives an empty text.
QString samplePin(int length)
{
    return QString(qMax(0, length), QChar(u'0' + (length % 10)));
}

std::optional<QString> newCashierPin(const std::optional<QString> &configured)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!configured || !fourDigits.match(*configured).hasMatch())
        return std::nullopt;
    return configured;
}

std::optional<qint64> wholeDays(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Four digits at most, so the conversion below cannot overflow; "007" reads as 7.
    if (trimmed.isEmpty() || trimmed.size() > 4)
        return std::nullopt;
    for (QChar c : trimmed)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return trimmed.toLongLong();
}

} // namespace settings_choices
