// The cash-register amount rule: typed digits shift in from the right, so 1, 2 and 5 typed
// into a money field show 0,01, 0,12 and 1,25. Money has 2 decimals; any other count means
// a quantity with 3. "," and "." of the shown text are dropped before the digits are read.
#pragma once

#include <QValidator>

class DecimalValidator : public QValidator
{
    Q_OBJECT
public:
    explicit DecimalValidator(int decimals, QObject *parent = nullptr);

    int decimals() const { return m_decimals; }

    // Acceptable: the text is already written in the money or quantity pattern.
    // Intermediate: empty, or a number that fixup() writes anew. Invalid: not a number.
    State validate(QString &input, int &pos) const override;
    // Writes a number in the pattern (1,2 becomes 0,12); anything else becomes empty.
    void fixup(QString &input) const override;

private:
    int m_decimals;
};
