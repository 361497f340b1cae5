/*
 * Prepares the texts of the bill line editor and turns the edited texts back into a line.
 * validate() parses the texts and stops at the first failed check or refused right; when all pass,
 * it builds the new line from a copy of the old one. addEqualLineQuantity() can then merge the
 * result with an equal line of the bill. The known tax rates are flattened by knownTaxRates() and
 * searched by label in rateOf() and knownLabels().
 */
#include "core/rules/line_edit_rules.h"

#include "core/text/number_texts.h"
#include "core/text/money.h"

#include <cmath>

namespace line_edit {

namespace {

// No promotion reads as an empty text, so two lines without one compare as equal.
QString promotionUuid(const Item &line)
{
    return line.promotion ? line.promotion->uuid : QString();
}

} // namespace

QList<TaxRate> knownTaxRates(const std::optional<Status> &status)
{
    QList<TaxRate> rates;
    if (!status || !status->currentTaxRates)
        return rates;
    for (const TaxCategory &category : status->currentTaxRates->taxCategories)
        rates += category.taxRates;
    return rates;
}

std::optional<TaxRate> rateOf(const QString &label, const QList<TaxRate> &rates)
{
    // When several rates bear the same label, the first in category order wins.
    for (const TaxRate &rate : rates)
        if (rate.label == label)
            return rate;
    return std::nullopt;
}

QStringList knownLabels(const QStringList &labels, const QList<TaxRate> &rates)
{
    QStringList out;
    for (const QString &label : labels)
        if (rateOf(label, rates))
            out.append(label);
    return out;
}

QString priceText(double unitPrice)
{
    return getPriceInFormat(toFixedDecimals(unitPrice, 2)).value_or(QString());
}

QString quantityText(double quantity, bool noDecimals)
{
    if (noDecimals)
        return toFixedDecimals(quantity, 0);
    return getQuantityInFormat(toFixedDecimals(quantity, 3)).value_or(QStringLiteral("1,000"));
}

QString discountText(double discount)
{
    return getPriceInFormat(toFixedDecimals(discount, 2)).value_or(QStringLiteral("0.00"));
}

QString discountPlus(const QString &text)
{
    // An unreadable text counts as 0, so the button still works and steps it to 1.
    const double value = readShownNumber(text).value_or(0);
    if (value >= 99)
        return QStringLiteral("99,00");
    return getDoubleInPriceFormat(value + 1);
}

QString discountMinus(const QString &text)
{
    const double value = readShownNumber(text).value_or(0);
    // Below 1 the text is handed back untouched, so "0,50" stays as it is and the result cannot
    // become negative.
    if (value >= 1)
        return getDoubleInPriceFormat(value - 1);
    return text;
}

Outcome validate(const Item &line, bool existingLine, const Texts &texts, const Rights &rights)
{
    Outcome outcome;
    // Sets the shared outcome and returns a copy; its line stays a default Item, so callers must
    // look at kind before using it.
    auto invalid = [&outcome](const char *key) {
        outcome.kind = Outcome::Kind::Invalid;
        outcome.messageKey = QString::fromLatin1(key);
        return outcome;
    };

    const std::optional<double> price = readShownNumber(texts.price);
    if (!price || *price <= 0)
        return invalid("errorPrice");
    const std::optional<double> quantity = readShownNumber(texts.quantity);
    if (!quantity || *quantity <= 0)
        return invalid("errorAmount");
    // An unset callback counts as a refusal. The right is asked for only when an existing line's
    // quantity goes down, because asking may show an alert.
    if (existingLine && *quantity < line.quantity && !(rights.canRemoveItems && rights.canRemoveItems())) {
        outcome.kind = Outcome::Kind::RightRefused;
        return outcome;
    }
    // Called for every valid price, even an unchanged one; the callback gets both prices and
    // decides whether a right is needed.
    if (!(rights.priceChange && rights.priceChange(line.unitPrice, *price))) {
        outcome.kind = Outcome::Kind::RightRefused;
        return outcome;
    }
    const std::optional<double> discount = readShownNumber(texts.discount);
    if (!discount || *discount < 0 || *discount >= 100)
        return invalid("errorDiscount");
    QStringList labels;
    for (const QString &label : texts.selectedLabels)
        if (!label.isEmpty())
            labels.append(label);
    if (labels.isEmpty())
        return invalid("errorTax");

    // Starting from a copy keeps the members that the editor does not touch.
    Item next = line;
    next.quantity = *quantity;
    next.unitPrice = *price;
    next.labels = labels;
    next.discount = *discount;
    next.discountAmount = 0;
    // The field shows two decimals, so a discount of 33.333 opens as 33.33 and reads back 0.003
    // off. The tolerance keeps the promotion in that case, while a change from 10 to 10.01 drops
    // it.
    if (std::abs(*discount - line.discount) >= 0.005)
        next.promotion.reset();
    outcome.line = next;
    return outcome;
}

void addEqualLineQuantity(Item &line, const QList<Item> &others, bool grouping)
{
    if (!grouping)
        return;
    for (const Item &other : others) {
        // Prices and discounts are compared exactly, without a tolerance. Only the first match is
        // added, and it stays in the list, which is read-only here.
        if (other.uniqueId() == line.uniqueId() && other.unitPrice == line.unitPrice
            && other.discount == line.discount && promotionUuid(other) == promotionUuid(line)) {
            // Rounding removes binary residue, so 0.1 + 0.2 gives 0.3.
            line.quantity = bringToDecimals(line.quantity + other.quantity, 3);
            return;
        }
    }
}

} // namespace line_edit
