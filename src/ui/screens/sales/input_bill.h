// The bill entry of the sales screen: the standard form (code, price and quantity fields,
// the on-screen keypad, confirm and cancel) or, by the preference "billInputType", the
// cash-register keypad, whose PLU entries go through the same look-up. The rules are
// BillEntryController's; this widget shows its texts and forwards keys and taps.
#pragma once

#include "ui/screens/sales/bill_entry_controller.h"
#include "ui/screens/sales/cash_register_keypad_logic.h"
#include "ui/screens/sales/sales_parts.h"

#include <QPointer>
#include <QWidget>

class KeypadFocusKeeper;
class KitButton;
class CashRegisterKeypad;
class MainInput;
class NumericKeyboard;
class QLabel;
class QLineEdit;
class QToolButton;
class QuantityItem;

class InputBill : public QWidget
{
    Q_OBJECT
public:
    // Parts: "inputCode", "inputPrice", "inputQuantity" (the fields), "inputArticleName",
    // "inputScan", "inputDrawer", "inputConfirm", "inputCancel", the keypad "inputKeypad"
    // with its "numericKey_*" keys; in keypad mode "cashRegisterKeypad".
    explicit InputBill(const sales::Parts &parts, BillEntryController::Lookups lookups = {},
                       QWidget *parent = nullptr);
    ~InputBill() override;

    BillEntryController *controller() const { return m_controller; }
    bool keypadMode() const { return m_keypadMode; }
    CashRegisterKeypad *keypad() const { return m_keypad; }

    // The keypad mode's PLU: look the code up, take over the pending texts, add the line.
    QCoro::Task<std::optional<CashRegisterKeypadLogic::PluAnswer>> bridgePlu(QVariantMap texts);
    // A scanned code: looked up and added at once; an empty one is refused.
    void setCode(const QString &code);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widget's size is far enough from the one its content was built for.
    bool needsRebuild() const;
    enum class Target { Code = 1, Price = 2, Quantity = 3 };

    void build();
    void buildStandard(double width, double height);
    void buildKeypad(double width, double height);
    void syncFromController();
    void focusField(BillEntryController::Field field);
    void keypadTyped(const QString &text);
    void retarget();
    QLineEdit *targetField() const;
    QCoro::Task<> codeSubmitted();
    QCoro::Task<> quantitySubmitted();
    QCoro::Task<> confirmPressed();
    QCoro::Task<> keypadConfirm();
    QCoro::Task<> openDrawer();
    QCoro::Task<> askForCamera();

    DataService *m_state;
    sales::ScannerOpener m_scanner;
    BillEntryController *m_controller;
    bool m_keypadMode = false;
    bool m_hasCamera = false;
    QWidget *m_content = nullptr;
    QLineEdit *m_code;
    QLineEdit *m_price;
    QLineEdit *m_quantity;
    QLineEdit *m_keypadField; // what the on-screen keypad types into
    QLabel *m_name = nullptr;
    MainInput *m_priceInput = nullptr;
    QuantityItem *m_quantityItem = nullptr;
    KitButton *m_confirm = nullptr;
    CashRegisterKeypad *m_keypad = nullptr;
    QString m_keypadText;
    Target m_target = Target::Code;
    QSize m_builtFor;
    bool m_rebuildScheduled = false;
    KeypadFocusKeeper *m_focus = nullptr;
};
