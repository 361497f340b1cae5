// The bill panel: the header, the temporary cashier's logout, the header facts, the line
// table, the totals, the payment-type shortcuts and the bottom row with the main button (or,
// while the bill is an e-invoice, only the e-invoice button). Everything follows the
// state's notifications; nothing here keeps its own copy of the bill. The main button,
// F10/F12 (while the panel is shown) and the send menu are forwarded to the panel's
// BillActions: the print flow on the program's one issuing routine, or a test's own.
#pragma once

#include "core/rules/bill_panel_rules.h"
#include "ui/screens/bill/print_flow.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BillActions;
class BillLinesTable;
class DataService;
class EInvoiceButton;
class InvoiceTop;
class InvoiceTopInfo;
class KitButton;
class PaymentInfo;
class PaymentShortcuts;
class PrintButton;
class QLabel;
class QMenu;
class QLabel;
class QVariantAnimation;

class BillPanel : public QWidget
{
    Q_OBJECT
public:
    // The panel's actions, owned by the panel (their parent). embedded: the panel sits in
    // a layout slot; otherwise it is a modal sheet that closes itself after a receipt.
    using ActionsMaker = std::function<BillActions *(QWidget *panel, bool embedded)>;

    struct Parts
    {
        DataService *state = nullptr;
        // The print flow's parts: the program's one issuing routine, its work orders and
        // its dialogs. Without an issuing routine the panel has no actions.
        PrintFlow::Parts printing;
        // Tests: their own actions instead of the print flow.
        ActionsMaker actions;
    };

    struct Options
    {
        // Set for the panel in a layout slot; a modal sheet has it unset and closes itself
        // after a receipt.
        bool embedded = false;
    };

    BillPanel(Parts parts, Options options, QWidget *parent = nullptr);

    InvoiceTop *header() const { return m_header; }
    InvoiceTopInfo *topInfo() const { return m_topInfo; }
    BillLinesTable *table() const { return m_table; }
    PaymentInfo *paymentInfo() const { return m_paymentInfo; }
    bool embedded() const { return m_embedded; }
    // True: the main button prints; false: it e-mails the receipt. Decided at creation.
    bool printMode() const { return m_printMode; }

    // Objects: "printButton", "sendMenuButton" (its menu "sendMenu" with "invoiceToEmail"),
    // "paymentShortcuts" with the "shortcut..." buttons, "billTypeButton", "eInvoiceButton",
    // "temporaryCashierLogout".

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Decided once per panel: the e-invoice switch and print or e-mail mode.
    void decideModes();
    // Every notification of the state.
    void follow();
    // F10/F12 released in the shell: only a panel that is shown takes it.
    void printKeyReleased();
    void applyWidths();
    void scrollToEnd();
    void press();
    void sendAsEmail();
    void tapped();
    void shortcutPressed(bill_panel_rules::Shortcut shortcut);
    void openPaymentDialog();
    void openSendMenu();
    void updateMainButton();

    DataService *m_state;
    bool m_embedded;
    bool m_printMode = true;
    InvoiceTop *m_header = nullptr;
    KitButton *m_temporaryLogout;
    InvoiceTopInfo *m_topInfo;
    BillLinesTable *m_table;
    QLabel *m_unconfirmedNotice = nullptr;
    PaymentInfo *m_paymentInfo;
    PaymentShortcuts *m_shortcuts;
    QWidget *m_bottomRow;
    PrintButton *m_printButton;
    KitButton *m_sendMenuButton;
    KitButton *m_billTypeButton;
    EInvoiceButton *m_eInvoiceButton;
    QMenu *m_sendMenu = nullptr;
    QVariantAnimation *m_scroll;
    QPointer<BillActions> m_actions;
};
