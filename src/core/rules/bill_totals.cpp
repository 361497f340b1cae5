/*
 * Words the bill's discount note and lists its promotion names, both from a pass over the lines.
 */
#include "core/rules/bill_totals.h"

#include "core/text/money.h"

namespace bill_totals {

std::optional<QString> discountNote(double defaultDiscount, const QList<Item> &lines)
{
    // The negated test also turns away NaN.
    if (!(defaultDiscount > 0))
        return std::nullopt;
    for (const Item &line : lines)
        if (line.discount != defaultDiscount)
            return std::nullopt;
    QString text = toFixedDecimals(defaultDiscount, 2);
    // The ending is cut while the point is still there: 10 gives "10.00", then "10"; 12.5 gives
    // "12,50".
    if (text.endsWith(QStringLiteral(".00")))
        text.chop(3);
    return text.replace(u'.', u',');
}

QStringList promotionNames(const QList<Item> &lines)
{
    QStringList names;
    for (const Item &line : lines)
        if (line.promotion && !names.contains(line.promotion->name))
            names.append(line.promotion->name);
    return names;
}

} // namespace bill_totals
