// The cashier login: a cashier and a PIN (or the PIN alone), checked on the device against
// the middleware's list of cashiers by the PIN rule (core/rules/pin_sign_in.h); the screen
// shows its outcome. The temporary form signs in, over the current screen, a cashier who
// holds a bill-editing right that the signed-in cashier lacks.
#pragma once

#include "core/models/auth/cashier.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class NumericKeyboard;
class PinDots;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class Login : public QWidget
{
    Q_OBJECT

public:
    explicit Login(bool temporary, QWidget *parent = nullptr);

    // Fetches the cashiers and selects one.
    QCoro::Task<> getCashiers();
    void submitPin(const QString &pin);

    // Whether the cashier may sign in temporarily.
    static bool canUnlockInvoiceEdit(const std::optional<Cashier> &cashier);

    bool isTemporary() const { return m_temporary; }
    bool pinOnly() const { return m_pinOnly; }
    int pinLength() const { return m_pinLength; }
    const std::optional<Cashier> &selectedCashier() const { return m_selected; }
    QList<Cashier> dropdownCashiers() const;
    bool cashiersLoaded() const { return m_loaded; }
    // Its parts: "cashierDropdown", "loginPinField", "loginPinDots", "loginKeypad", and
    // "messageBar" with its text "messageText".

Q_SIGNALS:
    void cashiersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void showMessageBar(const QString &text);
    void clearPin();
    void chooseInDropdown(int index);

    bool m_temporary = false;
    bool m_pinOnly = false;
    bool m_loaded = false;
    QString m_message;
    // Held only while this screen needs it; forgotten after a sign-in.
    QList<Cashier> m_cashiers;
    std::optional<Cashier> m_selected = Cashier{};
    int m_pinLength = 4;

    QLineEdit *m_field = nullptr;
    QComboBox *m_dropdown = nullptr;
    PinDots *m_dots = nullptr;
    NumericKeyboard *m_keypad = nullptr;
    QWidget *m_messageBar = nullptr;
    QLabel *m_messageLabel = nullptr;
};
