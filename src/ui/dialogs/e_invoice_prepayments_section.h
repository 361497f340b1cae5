// The prepayments a final e-invoice uses: one card per prepayment invoice with the amount
// used from each tax group, a way to add one (found at the middleware for the buyer, or
// typed by hand), and the total, prepaid and payable amounts.
#pragma once

#include "core/rules/e_invoice_prepayments.h"
#include "core/rules/e_invoice_totals.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QVBoxLayout;

class EInvoicePrepaymentsSection : public QWidget
{
    Q_OBJECT

public:
    // entries belongs to the e-invoice form, which outlives the section; the section adds to
    // and removes from that very list. getCustomerTaxId gives the buyer's tax ID as typed.
    EInvoicePrepaymentsSection(QList<EInvoicePrepaymentEntry> *entries,
                               std::function<QString()> getCustomerTaxId, QWidget *parent = nullptr);

    void setTotals(EInvoiceTotals totals);
    // The entries changed outside (the form was cleared or filled).
    void entriesChanged() { rebuild(); }

    // The add button's choices, also for tests.
    QCoro::Task<> addFromRecords();
    QCoro::Task<> addManually();

    // Object names: cards "prepaymentCard" (title "prepaymentTitle", delete
    // "prepaymentRemove", fields "prepaymentAmount" with the group key as their property
    // "groupKey"), the add button "prepaymentAdd", the rows "prepaymentsTotal",
    // "prepaymentsPrepaid", "prepaymentsPayable".

private:
    QCoro::Task<> addPrepayment();
    // True, after saying so, when the number is already an entry.
    bool isDuplicate(const QString &number);
    void add(EInvoicePrepaymentEntry entry);
    void remove(int index);
    void rebuild();
    void refreshTotals();

    QList<EInvoicePrepaymentEntry> *m_entries;
    std::function<QString()> m_getCustomerTaxId;
    EInvoiceTotals m_totals;
    QVBoxLayout *m_cards;
    QLabel *m_total;
    QLabel *m_prepaid;
    QLabel *m_payable;
};
