// The bill header row: the invoice-type choice (the fiscal types or e-invoice mode), the
// transaction type, the discard button and the actions menu (in e-invoice mode the edit
// sign-in and the whole-bill discount instead). It keeps nothing of its own: every change
// of the state rebuilds it from the state.
#pragma once

#include "core/models/invoice/fiscal_enums.h"

#include <QPointer>
#include <QWidget>

class DataService;
class DetailsMenu;
class QComboBox;
class QToolButton;

class InvoiceTop : public QWidget
{
    Q_OBJECT
public:
    // Below this window width the bill panel is a page of its own, closed with an emptied
    // bill.
    static constexpr int kNarrowWidth = 635;

    explicit InvoiceTop(DataService *data, QWidget *parent = nullptr);

    // The handler of the invoice-type choice: a member name of InvoiceType or "eInvoice".
    void selectType(const QString &value);
    void selectTransactionType(TransactionType type);
    // The discard button: the rights check, the confirmation, then a new bill.
    void discard();

    DetailsMenu *detailsMenu() const { return m_menu; }

    // Objects: "invoiceTypeChoice", "transactionTypeChoice", "discardBill", "editInvoice",
    // "billDiscount", and the actions menu "detailsMenu".

Q_SIGNALS:
    // The bill was discarded and is empty on a narrow window: its page should close.
    void closePageRequested();

private:
    void rebuild();
    void openDiscount();

    QPointer<DataService> m_data;
    QComboBox *m_types;
    QComboBox *m_transactions;
    QToolButton *m_discard;
    QToolButton *m_edit;
    QToolButton *m_percent;
    DetailsMenu *m_menu;
    bool m_rebuilding = false;
};
