/*
 * Checks typed texts without keeping state. The two model 97 checks share one digit-by-digit
 * remainder, which is why numbers longer than any integer type can be handled. The field rule
 * returns a translated error text, while the other checks only answer yes or no.
 */
#include "core/rules/validators.h"

#include "core/localization/localization.h"

#include <QRegularExpression>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Remainder modulo 97 of a decimal digit string, digit by digit (no length limit).
int mod97(QStringView digits)
{
    int remainder = 0;
    // The remainder stays below 97, so each step computes at most 96 * 10 + 9 and cannot overflow.
    for (const QChar c : digits)
        remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
    return remainder;
}

} // namespace

bool validateMod97(const QString &account)
{
    QString digits;
    for (const QChar c : account)
        if (isAsciiDigit(c))
            digits.append(c);
    return !digits.isEmpty() && mod97(digits) == 1;
}

bool validateMod97ReferenceNumber(const QString &reference)
{
    QString compact;
    for (const QChar c : reference)
        if (!c.isSpace() && c != u'-')
            compact.append(c);
    compact = compact.toUpper();
    // Two control digits and at least one character of body are needed.
    if (compact.size() < 3)
        return false;

    bool isNumber = false;
    const int control = compact.first(2).toInt(&isNumber);
    if (!isNumber)
        return false;

    const QStringView body = QStringView(compact).sliced(2);
    if (body.size() > 20)
        return false;
    QString expanded;
    for (const QChar c : body) {
        // A letter becomes two digits, so the expanded text can be up to twice as long as the
        // body: "1A" becomes "110".
        if (isAsciiDigit(c))
            expanded.append(c);
        else if (c >= u'A' && c <= u'Z')
            expanded.append(QString::number(c.unicode() - u'A' + 10));
        else
            return false;
    }
    // Multiplying by 100 makes room for the two control digits. For body "1", 100 % 97 = 3 and 98
    // - 3 = 95, so "951" is accepted.
    return control == 98 - (mod97(expanded) * 100) % 97;
}

std::optional<QString> requiredField(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return l10n::tr(QStringLiteral("errorInformationRequired"));
    return std::nullopt;
}

bool isValidEmail(const QString &address)
{
    // Anchored at the very end: a "$" alone would also accept a line break after the address.
    static const QRegularExpression kEmail(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(^(([^<>()[\]\\.,;:\s@\"]+(\.[^<>()[\]\\.,;:\s@\"]+)*)|(\".+\"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)")));
    return !address.isEmpty() && kEmail.match(address).hasMatch();
}
