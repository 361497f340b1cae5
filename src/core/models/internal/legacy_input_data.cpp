/*
 * Keeps the values typed for the next bill line and reads numbers from their display form. The
 * setters pass the text through readDisplayNumber and hand the result to copyWith, where an absent
 * value means no change, so unreadable text leaves the old number. They return a new object and
 * leave this one as it was; only clean changes it in place.
 */
#include "core/models/internal/legacy_input_data.h"

#include <cmath>

namespace {

template<typename T>
void keepOr(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

} // namespace

std::optional<double> readDisplayNumber(QStringView text)
{
    QString plain = text.toString();
    // The grouping dots must go before the comma becomes a dot: "1.234,5" turns into "1234,5" and
    // then "1234.5". In the other order the decimal mark would be removed too, giving 12345. A
    // typed "12.5" reads as 125.
    plain.remove(QLatin1Char('.'));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    plain = plain.trimmed();
    // Only plain decimals: no exponent, no "inf" or "nan" from the keypad or a scale.
    for (const QChar c : std::as_const(plain)) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('+'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

LegacyInputData LegacyInputData::copyWith(const Changes &changes) const
{
    LegacyInputData copy = *this;
    if (changes.quantity)
        copy.quantity = changes.quantity;
    if (changes.price)
        copy.price = changes.price;
    if (changes.discount)
        copy.discount = changes.discount;
    keepOr(copy.article, changes.article);
    keepOr(copy.prevQuantity, changes.prevQuantity);
    keepOr(copy.prevPrice, changes.prevPrice);
    keepOr(copy.prevDiscount, changes.prevDiscount);
    keepOr(copy.showOld, changes.showOld);
    return copy;
}

void LegacyInputData::clean()
{
    quantity.reset();
    price.reset();
    discount.reset();
}

LegacyInputData LegacyInputData::setQuantity(QStringView text) const
{
    return copyWith({.quantity = readDisplayNumber(text)});
}

LegacyInputData LegacyInputData::setPrice(QStringView text) const
{
    return copyWith({.price = readDisplayNumber(text)});
}

LegacyInputData LegacyInputData::setDiscount(std::optional<QString> text) const
{
    if (!text) {
        // copyWith cannot clear a field, so the discount is reset on a copy directly.
        LegacyInputData copy = *this;
        copy.discount.reset();
        return copy;
    }
    return copyWith({.discount = readDisplayNumber(*text)});
}
