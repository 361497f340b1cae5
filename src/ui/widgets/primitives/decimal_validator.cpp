/*
 * validate() and fixup() share one reformatting step: the first compares its result with the
 * input, the second replaces the input with it.
 */
#include "ui/widgets/primitives/decimal_validator.h"

#include "core/text/number_texts.h"

namespace {

std::optional<QString> shifted(const QString &input, int decimals)
{
    return decimals == 2 ? getPriceInFormat(input) : getQuantityInFormat(input);
}

} // namespace

DecimalValidator::DecimalValidator(int decimals, QObject *parent)
    : QValidator(parent)
    , m_decimals(decimals)
{
}

QValidator::State DecimalValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    const std::optional<QString> shown = shifted(input, m_decimals);
    if (!shown)
        return Invalid;
    // With 2 decimals, 1,2 is reformatted to 0,12, which differs from the input, so the state is
    // Intermediate.
    return *shown == input ? Acceptable : Intermediate;
}

void DecimalValidator::fixup(QString &input) const
{
    input = shifted(input, m_decimals).value_or(QString());
}
