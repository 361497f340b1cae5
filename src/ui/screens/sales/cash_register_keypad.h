// The cash-register keypad mode of the bill entry: a one-line display, the panel of pending
// values (or of the line just added), the digit keypad with "," and "PLU", and the row of
// X, price, % and backspace. Hardware keys work while it holds the focus, which it keeps
// while the state's keypad part holds the keyboard (DataService::legacyInputFocus).
#pragma once

#include "ui/screens/sales/cash_register_keypad_logic.h"
#include "ui/screens/sales/sales_parts.h"

#include <QWidget>

class DataService;
class KeypadFocusKeeper;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

class CashRegisterKeypad : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        double keyWidth = 100;
        double keyHeight = 60;
        CashRegisterKeypadLogic::OnPlu onPlu;
        // Shown when there is a camera and a scanner to open.
        bool showScanner = false;
        sales::ScannerOpener scanner;
        bool showDrawer = false;
        bool showScale = false;
    };

    // Parts: "keypadInputLine", "keypadDisplayPanel", "keypadDisplayText",
    // "keypadDisplayClose", "keypadScan", "keypadDrawer", "keypadScale", the keypad's
    // "numericKey_<d>", "keypadComma", "keypadPlu", "keypadX", "keypadPrice",
    // "keypadPercent", "keypadBackspace".
    CashRegisterKeypad(DataService *state, Options options, QWidget *parent = nullptr);

    CashRegisterKeypadLogic *logic() const { return m_logic; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    void typed(const QString &fieldText);
    void startPlu();
    QCoro::Task<> openDrawer();

    DataService *m_state;
    Options m_options;
    CashRegisterKeypadLogic *m_logic;
    QLineEdit *m_keypadField; // what the keypad types into; mirrored from the display text
    QLabel *m_input;
    QWidget *m_underline = nullptr;
    QLabel *m_panel;
    QTimer *m_blink;
    bool m_blinkOn = true;
    bool m_billHadLines = false;
    KeypadFocusKeeper *m_focus = nullptr;
};
