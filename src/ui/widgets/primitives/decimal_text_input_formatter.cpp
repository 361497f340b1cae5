/*
 * Judges an edit by its new text alone: text the validator does not call Acceptable, empty text
 * included, is replaced by what fixup() makes of it.
 */
#include "ui/widgets/primitives/decimal_text_input_formatter.h"

DecimalTextInputFormatter::DecimalTextInputFormatter(int decimals)
    : m_validator(std::make_shared<DecimalValidator>(decimals))
{
}

EditValue DecimalTextInputFormatter::formatEditUpdate(const EditValue &, const EditValue &newValue) const
{
    QString text = newValue.text;
    int pos = newValue.cursor;
    if (m_validator->validate(text, pos) != QValidator::Acceptable)
        m_validator->fixup(text);
    return {text, int(text.size())};
}
