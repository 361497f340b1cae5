/*
 * Decides whether an added item joins an existing line and how much stock it needs. Both
 * mergeTarget and stockNeeded search through firstEqual, so they pick the same line.
 */
#include "core/rules/bill_rules.h"

#include "core/text/money.h"

namespace bill_rules {

namespace {

bool samePromotion(const std::optional<ItemPromotion> &a, const std::optional<ItemPromotion> &b)
{
    // Two absent promotions agree; one absent and one present do not.
    if (!a || !b)
        return !a && !b;
    return a->uuid == b->uuid;
}

std::optional<qsizetype> firstEqual(const QList<Item> &lines, const Item &item)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isEqualLine(lines.at(i), item))
            return i;
    }
    return std::nullopt;
}

} // namespace

bool isEqualLine(const Item &line, const Item &item)
{
    return line.name == item.name && line.unitPrice == item.unitPrice
        && line.discount == item.discount && samePromotion(line.promotion, item.promotion)
        && line.labels == item.labels;
}

std::optional<qsizetype> mergeTarget(const QList<Item> &lines, const Item &item, bool grouping)
{
    if (!grouping)
        return std::nullopt;
    return firstEqual(lines, item);
}

double stockNeeded(const QList<Item> &lines, const Item &item, bool replaceQuantity)
{
    double needed = item.quantity;
    for (const Item &line : lines) {
        if (line.articleUuid == item.articleUuid)
            needed += line.quantity;
    }
    if (replaceQuantity) {
        // With lines of 2 and 3 of the article and an item of 5 equal to the first, 10 less 2
        // leaves 8.
        if (const auto equal = firstEqual(lines, item))
            needed -= lines.at(*equal).quantity;
    }
    // Rounding removes the binary residue of sums such as 0.1 + 0.2.
    return bringToDecimals(needed, 3);
}

} // namespace bill_rules
