#include "ui/widgets/primitives/text_input_formatter.h"

#include <QLineEdit>

EditValue DigitsOnlyFormatter::formatEditUpdate(const EditValue &, const EditValue &newValue) const
{
    EditValue out{newValue.text, newValue.cursor};
    int pos = out.cursor;
    if (m_validator->validate(out.text, pos) == QValidator::Acceptable)
        return out;
    m_validator->fixup(out.text);
    // What was dropped before the caret moves the caret back.
    QString head = newValue.text.left(newValue.cursor);
    m_validator->fixup(head);
    out.cursor = std::clamp(int(head.size()), 0, int(out.text.size()));
    return out;
}

namespace {

class FormatterBinding : public QObject
{
public:
    FormatterBinding(QLineEdit *field, InputFormatters formatters)
        : QObject(field)
        , m_field(field)
        , m_formatters(std::move(formatters))
        , m_old{field->text(), field->cursorPosition()}
    {
        // QLineEdit announces a user's edit (textEdited) before the change (textChanged), so
        // m_old still holds the value before the edit when apply() runs. The field is read
        // rather than the signal's text, which may already be outdated by apply().
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!m_applying)
                m_old = {m_field->text(), m_field->cursorPosition()};
        });
        connect(field, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
            if (!m_applying)
                m_old.cursor = now;
        });
        connect(field, &QLineEdit::textEdited, this, [this](const QString &text) { apply(text); });
    }

private:
    void apply(const QString &proposed)
    {
        EditValue value{proposed, m_field->cursorPosition()};
        const EditValue before = m_old;
        for (const auto &formatter : m_formatters)
            value = formatter->formatEditUpdate(before, value);
        m_applying = true;
        if (value.text != m_field->text())
            m_field->setText(value.text);
        m_field->setCursorPosition(value.cursor);
        m_applying = false;
        m_old = value;
    }

    QLineEdit *m_field;
    InputFormatters m_formatters;
    EditValue m_old;
    bool m_applying = false;
};

} // namespace

void attachInputFormatters(QLineEdit *field, InputFormatters formatters)
{
    if (!field || formatters.isEmpty())
        return;
    new FormatterBinding(field, std::move(formatters));
}
