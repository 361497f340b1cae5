// The bill panel's content that the sales host embeds: the header facts, the line table and
// the totals (the totals hidden while the bill is an e-invoice). Everything follows the
// installed state's signals; nothing here keeps its own copy of the bill.
#pragma once

#include <QWidget>

class BillLinesTable;
class InvoiceTop;
class InvoiceTopInfo;
class PaymentInfo;

class BillPanel : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // The panel may show a discount column in the line table.
        bool discountColumnAllowed = true;
    };

    explicit BillPanel(Options options, QWidget *parent = nullptr);
    explicit BillPanel(QWidget *parent = nullptr) : BillPanel(Options{}, parent) {}

    InvoiceTop *header() const { return m_header; }
    InvoiceTopInfo *topInfo() const { return m_topInfo; }
    BillLinesTable *table() const { return m_table; }
    PaymentInfo *paymentInfo() const { return m_paymentInfo; }

    // The panel as the host's factory builds it.
    static QWidget *create(QWidget *parent);
    // Registers the panel's factory under kScreenName (screens::setFactory).
    static void registerFactory();
    static inline const QString kScreenName = QStringLiteral("BillPanel");

private:
    void followMode();

    InvoiceTop *m_header = nullptr;
    InvoiceTopInfo *m_topInfo;
    BillLinesTable *m_table;
    PaymentInfo *m_paymentInfo;
};
