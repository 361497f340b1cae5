// Turning what a user typed into what a field shows. A formatter sees the field's value
// before the edit and the value the edit proposes, and returns the value to show; it never
// runs on text that the program writes into the field. The rules themselves are
// QValidators; a formatter only says where the caret goes.
#pragma once

#include "ui/widgets/primitives/digits_only_validator.h"

#include <QList>
#include <QString>

#include <memory>

class QLineEdit;

struct EditValue
{
    QString text;
    int cursor = 0; // a collapsed selection

    bool operator==(const EditValue &) const = default;
};

class TextInputFormatter
{
public:
    virtual ~TextInputFormatter() = default;
    virtual EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const = 0;
};

// Lets digits through and nothing else (DigitsOnlyValidator); the caret stays after the
// same typed characters.
class DigitsOnlyFormatter : public TextInputFormatter
{
public:
    EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const override;

private:
    std::shared_ptr<DigitsOnlyValidator> m_validator = std::make_shared<DigitsOnlyValidator>();
};

using InputFormatters = QList<std::shared_ptr<const TextInputFormatter>>;

// Applies the rules, in order, to every edit the user makes in the field.
void attachInputFormatters(QLineEdit *field, InputFormatters formatters);
