/*
 * Accepts text made up of 0 to 9 and deletes other characters in place, so 12a3 becomes 123.
 */
#include "ui/widgets/primitives/digits_only_validator.h"

DigitsOnlyValidator::DigitsOnlyValidator(QObject *parent)
    : QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent)
{
}

void DigitsOnlyValidator::fixup(QString &input) const
{
    input.removeIf([](QChar c) { return c < u'0' || c > u'9'; });
}
