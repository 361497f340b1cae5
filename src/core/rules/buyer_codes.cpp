/*
 * Splits and joins texts of the form "code:value" and builds the labels for the codes. read and
 * isCode depend on the kind's code list, while write prefixes whichever code it is given.
 */
#include "core/rules/buyer_codes.h"

#include "core/localization/localization.h"

#include <QRegularExpression>
#include <QStringList>

namespace buyer_codes {

const QList<int> &codes(Kind kind)
{
    static const QList<int> buyer = {10, 11, 12, 13, 14, 15, 16, 20, 21, 22,
                                     23, 30, 31, 32, 33, 34, 35, 36, 40};
    static const QList<int> costCenter = {10, 11, 20, 21, 30, 31, 32, 33, 40};
    return kind == Kind::BuyerId ? buyer : costCenter;
}

bool isCode(int code, Kind kind)
{
    return codes(kind).contains(code);
}

Parsed read(const QString &text, Kind kind)
{
    const qsizetype colon = text.indexOf(u':');
    // Only the first colon splits, so the value may hold more. "10:123" gives code 10 and "123";
    // "99:5" has no listed code and stays whole as the value.
    if (colon > 0) {
        bool ok = false;
        const int code = text.left(colon).toInt(&ok);
        if (ok && isCode(code, kind))
            return {code, text.mid(colon + 1)};
    }
    return {std::nullopt, text};
}

std::optional<QString> write(std::optional<int> code, const QString &value)
{
    const QString trimmed = value.trimmed();
    // Without a value the code is dropped too.
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!code)
        return trimmed;
    return QString::number(*code) + u':' + trimmed;
}

bool isValidValue(const QString &value)
{
    // The range from space to tilde is printable ASCII; an empty value passes.
    static const QRegularExpression outside(QStringLiteral("[^ -~]"));
    return !outside.match(value).hasMatch();
}

QString labelKey(std::optional<int> code, Kind kind)
{
    const QString base = kind == Kind::BuyerId ? QStringLiteral("buyerId")
                                               : QStringLiteral("buyerCostCenterId");
    return code ? base + QString::number(*code) : base;
}

QString menuText(int code, Kind kind)
{
    return QString::number(code) + QStringLiteral(": ") + l10n::tr(labelKey(code, kind));
}

} // namespace buyer_codes
