// The cash-register keypad mode of the bill entry: a one-line display, the panel of pending
// values (or of the line just added), the digit keypad with "," and "PLU", and the row of
// X, price, % and backspace. Hardware keys work while it holds the focus, which it keeps
// while DataService::legacyInputFocus is set.
#pragma once

#include "ui/screens/sales/legacy_input_logic.h"

#include <QWidget>

class KeypadFocusKeeper;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

class LegacyInputBill : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        double keyWidth = 100;
        double keyHeight = 60;
        LegacyInputLogic::OnPlu onPlu;
        bool showScanner = false;
        bool showDrawer = false;
        bool showScale = false;
    };

    // Parts: "legacyInputLine", "legacyDisplayPanel", "legacyDisplayText",
    // "legacyDisplayClose", "legacyScan", "legacyDrawer", "legacyScale", the keypad's
    // "numericKey_<d>", "legacyComma", "legacyPlu", "legacyX", "legacyPrice",
    // "legacyPercent", "legacyBackspace".
    explicit LegacyInputBill(Options options, QWidget *parent = nullptr);

    LegacyInputLogic *logic() const { return m_logic; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    void typed(const QString &fieldText);
    void startPlu();
    QCoro::Task<> openDrawer();

    Options m_options;
    LegacyInputLogic *m_logic;
    QLineEdit *m_keypadField; // what the keypad types into; mirrored from the display text
    QLabel *m_input;
    QWidget *m_underline = nullptr;
    QLabel *m_panel;
    QTimer *m_blink;
    bool m_blinkOn = true;
    bool m_billHadLines = false;
    KeypadFocusKeeper *m_focus = nullptr;
};
