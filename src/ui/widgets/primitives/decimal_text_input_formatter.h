// Cash-register entry of amounts in a field: the rule is DecimalValidator's; the caret
// always goes to the end.
#pragma once

#include "ui/widgets/primitives/decimal_validator.h"
#include "ui/widgets/primitives/text_input_formatter.h"

#include <memory>

class DecimalTextInputFormatter : public TextInputFormatter
{
public:
    explicit DecimalTextInputFormatter(int decimals);

    int decimals() const { return m_validator->decimals(); }

    // The proposed text written anew by the validator's fixup (empty when it is not a
    // number); the old value is not consulted.
    EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const override;

private:
    std::shared_ptr<DecimalValidator> m_validator;
};
