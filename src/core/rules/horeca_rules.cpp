// Totals, default position and removal rules of the positions grid.
#include "core/rules/horeca_rules.h"

#include "core/models/invoice/invoice.h"

#include <cmath>
#include <exception>

namespace horeca_rules {

// A stored bill that cannot be parsed has no total here, while storedLineCount counts it as one
// line.
std::optional<double> openTotal(const Position &position)
{
    if (!position.invoice || position.invoice->isEmpty())
        return std::nullopt;
    try {
        return openTotal(invoiceFromJson(position.invoice->toUtf8()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<double> openTotal(const Invoice &bill)
{
    double sum = 0;
    for (const Item &line : bill.items)
        sum += line.totalAmount;
    // Written with two decimals and read back.
    sum = QString::number(sum, 'f', 2).toDouble();
    // The negated test also refuses NaN. A sum of 0.004 has already become 0.00 and gives none.
    if (!(sum > 0))
        return std::nullopt;
    return sum;
}

QHash<qint64, double> totals(const QList<Position> &positions)
{
    QHash<qint64, double> out;
    for (const Position &position : positions) {
        // Positions without an id share key 0, so the last of them with a total wins; totalText
        // looks up with the same fallback.
        if (const std::optional<double> total = openTotal(position))
            out.insert(position.id.value_or(0), *total);
    }
    return out;
}

QString totalText(const QHash<qint64, double> &totals, const Position &position)
{
    const auto found = totals.constFind(position.id.value_or(0));
    return found == totals.constEnd() ? QString() : QString::number(*found, 'f', 2);
}

int storedLineCount(const Position &position)
{
    if (!position.invoice || position.invoice->isEmpty())
        return 0;
    try {
        return int(invoiceFromJson(position.invoice->toUtf8()).items.size());
    } catch (const std::exception &) {
        return 1;
    }
}

bool isDefault(const std::optional<qint64> &defaultPreference, const Position &position)
{
    // A position without an id counts as 0 and so does not match an absent preference, which
    // counts as 1.
    return defaultPreference.value_or(1) == position.id.value_or(0);
}

std::optional<QString> removalRefusal(const Position &position,
                                      const std::optional<qint64> &defaultPreference)
{
    // Lines are tested first, so a default position that still holds a bill is refused as not
    // empty.
    if (storedLineCount(position) > 0)
        return QStringLiteral("notEmptyPosition");
    if (isDefault(defaultPreference, position))
        return QStringLiteral("defaultPosition");
    return std::nullopt;
}

std::optional<Position> inList(const QList<Position> &positions, int index)
{
    for (const Position &position : positions) {
        // The index counts from 0 and the stored cell from 1: index 4 finds position 5.
        if (position.position && *position.position == index + 1)
            return position;
    }
    return std::nullopt;
}

bool closesSheet(bool showInputBill, bool isLarge, int screenWidth, bool expandable)
{
    // The sheet stays open only if it is expandable, no input bill is shown, and the layout is
    // large or at least 750 wide.
    return showInputBill || (!isLarge && screenWidth < 750) || !expandable;
}

int buttonFontSize(qsizetype length)
{
    if (length <= 5)
        return 16;
    if (length <= 8)
        return 14;
    if (length <= 10)
        return 11;
    return 9;
}

} // namespace horeca_rules
