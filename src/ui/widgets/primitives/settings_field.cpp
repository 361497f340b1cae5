/*
 * The caller's line edit is wrapped in a FieldFrame that carries the label, the icons and the
 * error line. The text stays in the line edit; validate() reads it there and passes the result to
 * the frame, which errorText() reads back.
 */
#include "ui/widgets/primitives/settings_field.h"

#include "ui/widgets/primitives/field_frame.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

SettingsField::SettingsField(QLineEdit *controller, Options options, QWidget *parent)
    : QWidget(parent)
    , m_field(controller)
    , m_options(std::move(options))
    , m_frame(new FieldFrame(controller, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
    m_frame->setLabel(m_options.label);
    m_frame->setPrefixIcon(m_options.prefixIcon);
    controller->setPlaceholderText(m_options.label);
    controller->setInputMethodHints(m_options.keyboardType);
    if (m_options.obscureText)
        controller->setEchoMode(QLineEdit::Password);
    // The line edit is the caller's and may be gone by the click, hence the check.
    m_clear = m_frame->addTrailingButton(QStringLiteral("close"), [this] {
        if (m_field)
            m_field->clear();
    });
}

bool SettingsField::validate()
{
    std::optional<QString> error;
    // Without a validator or a line edit the field passes. An error with empty text still fails,
    // though no text shows.
    if (m_options.validator && m_field)
        error = m_options.validator(m_field->text());
    m_frame->setErrorText(error.value_or(QString()));
    return !error;
}

QString SettingsField::errorText() const
{
    return m_frame->errorText();
}
