#include "ui/widgets/primitives/decimal_text_input_formatter.h"

#include "core/utils/builders.h"

EditValue DecimalTextInputFormatter::formatEditUpdate(const EditValue &, const EditValue &newValue) const
{
    const std::optional<QString> shown = m_decimals == 2 ? getPriceInFormat(newValue.text)
                                                         : getQuantityInFormat(newValue.text);
    const QString text = shown.value_or(QString());
    return {text, int(text.size())};
}
