// The quantity field of the bill entry and the editors: a MainInput between a plus and a
// minus button, optionally with a button that reads the weight from the scale, and keys for
// stepping (numeric-pad + and -), clearing (Delete), moving between fields (arrows, Escape)
// and reading the scale (PageDown).
#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class KitButton;
class MainInput;
class QLineEdit;

class QuantityItem : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int width = 200;         // of the quantity field
        bool digitsOnly = false; // whole quantities only
        bool numericKeyboard = false;
        bool scaleEnabled = false;
        QPointer<QWidget> nextFocus;
        QPointer<QWidget> previousFocus;
        // Absent: submitting moves the focus to nextFocus.
        std::function<void()> onSubmit;
    };

    // Reads the weight on the scale: the weight, or nothing when the middleware answered
    // with an error or without a weight. The middleware's GET scale unless replaced.
    using ScaleReader = std::function<QCoro::Task<std::optional<double>>()>;
    static void setScaleReader(ScaleReader reader);

    // The caller's field is the quantity field (its text and its focus). The buttons are
    // "quantity_plus", "quantity_minus" and "quantity_scale".
    QuantityItem(QLineEdit *controller, Options options, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    MainInput *input() const { return m_input; }

    // The field's value: empty is 0; throws std::invalid_argument on a text that is not a
    // number.
    double valueFromField() const;
    void increment();
    void decrement();
    void clearField();
    // Asks the scale and writes its weight; the caret goes to the end in every case.
    QCoro::Task<> readScale();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeValue(double value);
    void caretToEnd();
    // A step whose text does not parse reaches the error capture; the field stays.
    void guarded(const char *what, void (QuantityItem::*step)());

    QPointer<QLineEdit> m_field;
    Options m_options;
    MainInput *m_input;
    KitButton *m_plus;
    KitButton *m_minus;
    KitButton *m_scale = nullptr;
};
