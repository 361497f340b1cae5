// Cash-register entry of amounts: typed digits shift in from the right, so 1, 2 and 5 typed
// into a money field show 0,01, 0,12 and 1,25. Money has 2 decimals; any other count means
// a quantity with 3.
#pragma once

#include "ui/widgets/primitives/text_input_formatter.h"

class DecimalTextInputFormatter : public TextInputFormatter
{
public:
    explicit DecimalTextInputFormatter(int decimals)
        : m_decimals(decimals)
    {}

    int decimals() const { return m_decimals; }

    // The proposed text with "," and "." dropped, read as hundredths (money) or thousandths,
    // in the money or quantity pattern; empty when it is not a number. The caret goes to
    // the end; the old value is not consulted.
    EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const override;

private:
    int m_decimals;
};
