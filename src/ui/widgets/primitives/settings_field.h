// A labelled form field of the settings and e-invoice forms, with a clear icon. It reports
// no change; the form reads the field and runs validate() when it checks itself.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FieldFrame;
class QLineEdit;
class QToolButton;

class SettingsField : public QWidget
{
    Q_OBJECT
public:
    // The error text for a value, or nothing when it is fine.
    using Validator = std::function<std::optional<QString>(const QString &)>;

    struct Options
    {
        QString label; // the floating label and the hint
        QString prefixIcon;
        Qt::InputMethodHints keyboardType = Qt::ImhNone;
        Validator validator;
        bool obscureText = false;
    };

    SettingsField(QLineEdit *controller, Options options, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    FieldFrame *frame() const { return m_frame; }
    QToolButton *clearButton() const { return m_clear; }

    // Runs the validator and shows its error under the field; true when there is none.
    bool validate();
    QString errorText() const;

private:
    QPointer<QLineEdit> m_field;
    Options m_options;
    FieldFrame *m_frame;
    QToolButton *m_clear;
};
