// The on-screen keypad: 1 2 3 / 4 5 6 / 7 8 9 / left key, 0, right key. It only types into
// the caller's field and reports the new text; the caller decides what it means.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class KeyboardButton;
class QLineEdit;

class NumericKeyboard : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        qreal keyWidth = 0;  // ignored by circular keys
        qreal keyHeight = 0; // also sets the label size
        QPointer<QLineEdit> controller;
        std::function<void(const QString &)> onChange; // the field's whole new text
        std::function<void(const QString &)> onSubmit; // from the default right key
        bool circular = false;
        std::optional<int> maxLength;
        bool showLetters = false;
        // The keypad takes the focus and also reads the physical keyboard: digits,
        // Backspace, Delete or Escape (clear) and Enter (as onSubmit).
        bool hardwareKeys = false;
        // Placed as given (the keypad gives them no field and no action); the keypad takes
        // ownership. Absent: backspace and submit.
        KeyboardButton *leftKey = nullptr;
        KeyboardButton *rightKey = nullptr;
    };

    // Its own keys are "numericKey_0" … "numericKey_9", "numericKey_left" and
    // "numericKey_right"; keys given in the options keep their names.
    explicit NumericKeyboard(Options options, QWidget *parent = nullptr);

    // The phone letters of a digit key ("PRQS" on 7), empty for 0 and 1.
    static QString lettersFor(int digit);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    KeyboardButton *makeDigit(int digit);
    void notify();

    Options m_options;
    QList<KeyboardButton *> m_keys;
    bool m_focusAsked = false;
};
