// The one-line entry field of the bill entry, the line editor and the inventory editor: a
// labelled field with a leading icon and a clear icon, in a box of a given width.
#pragma once

#include "ui/widgets/primitives/text_input_formatter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FieldFrame;
class QLineEdit;
class QToolButton;

class MainInput : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Called on Enter (the text is not passed); absent: Enter moves to the next field.
        std::function<void()> onSubmit;
        // Called after the clear icon emptied the field.
        std::function<void()> onClear;
        QString hint;
        QString label;
        QString prefixIcon;
        int width = 300;
        InputFormatters inputFormatters;
        // Ask for a number keyboard where the platform shows one.
        bool numericKeyboard = false;
        // The field is disabled and its text grey.
        bool readOnly = false;
    };

    // The caller's field (its text and its focus) goes into the box.
    MainInput(QLineEdit *controller, Options options, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    FieldFrame *frame() const { return m_frame; }
    QToolButton *clearButton() const { return m_clear; }

    QSize sizeHint() const override;

private:
    QPointer<QLineEdit> m_field;
    Options m_options;
    FieldFrame *m_frame;
    QToolButton *m_clear;
};
