// Whole numbers of ASCII digits only (counts, PINs, codes). fixup() drops every other
// character; the empty text is allowed.
#pragma once

#include <QRegularExpressionValidator>

class DigitsOnlyValidator : public QRegularExpressionValidator
{
    Q_OBJECT
public:
    explicit DigitsOnlyValidator(QObject *parent = nullptr);

    void fixup(QString &input) const override;
};
