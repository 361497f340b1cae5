/*
 * Changes one invoice in place and announces changes of its lines and payments, so that a view can
 * follow them row by row. Valid rows are a precondition, checked only by Q_ASSERT, which does
 * nothing in builds with QT_NO_DEBUG. The header setters write to the same invoice without a
 * signal.
 */
#include "core/services/current_bill.h"

CurrentBill::CurrentBill(QObject *parent)
    : QObject(parent)
{
}

void CurrentBill::replace(Invoice invoice)
{
    m_invoice = std::move(invoice);
    m_pendingInvoiceResult.reset();
    Q_EMIT billReset();
    Q_EMIT paymentsChanged();
}

void CurrentBill::insertLine(qsizetype row, Item line)
{
    Q_ASSERT(row >= 0 && row <= m_invoice.items.size());
    Q_EMIT lineAboutToBeInserted(int(row));
    m_invoice.items.insert(row, std::move(line));
    Q_EMIT lineInserted(int(row));
}

void CurrentBill::setLine(qsizetype row, Item line)
{
    Q_ASSERT(row >= 0 && row < m_invoice.items.size());
    m_invoice.items[row] = std::move(line);
    Q_EMIT lineChanged(int(row));
}

Item CurrentBill::takeLine(qsizetype row)
{
    Q_ASSERT(row >= 0 && row < m_invoice.items.size());
    Q_EMIT lineAboutToBeRemoved(int(row));
    Item taken = m_invoice.items.takeAt(row);
    Q_EMIT lineRemoved(int(row));
    return taken;
}

void CurrentBill::moveLineToTop(qsizetype row)
{
    // Row 0 is already on top, and a negative row is dropped here before takeLine() could assert
    // on it.
    if (row <= 0)
        return;
    // With lines A, B, C and row 2, takeLine() leaves A, B and insertLine() then gives C, A, B.
    Item line = takeLine(row);
    insertLine(0, std::move(line));
}

void CurrentBill::setEInvoiceMode(bool on)
{
    if (on == m_eInvoiceMode)
        return;
    m_eInvoiceMode = on;
    Q_EMIT eInvoiceModeChanged();
}

void CurrentBill::setLines(QList<Item> lines)
{
    if (lines.isEmpty() && m_invoice.items.isEmpty())
        return;
    m_invoice.items = std::move(lines);
    Q_EMIT billReset();
}

void CurrentBill::setPayments(QList<Payment> payments)
{
    m_invoice.payment = std::move(payments);
    Q_EMIT paymentsChanged();
}

void CurrentBill::setCashierName(std::optional<QString> name)
{
    m_invoice.cashier = std::move(name);
}

void CurrentBill::setInvoiceType(InvoiceType type)
{
    m_invoice.invoiceType = type;
}

void CurrentBill::setTransactionType(TransactionType type)
{
    m_invoice.transactionType = type;
}

void CurrentBill::setAdvanceLastInvoice(std::optional<QString> number,
                                        std::optional<Timestamp> dateTime)
{
    m_advanceLastInvoiceNumber = std::move(number);
    m_advanceLastInvoiceDateTime = std::move(dateTime);
}

// The invoice and m_locked are left alone, so a bill held for an unconfirmed receipt stays
// read-only although m_readOnly is cleared.
void CurrentBill::clearExtras()
{
    m_advancePayments.reset();
    m_advanceLastInvoiceNumber.reset();
    m_advanceLastInvoiceDateTime.reset();
    m_advancePaidMap.reset();
    m_defaultDiscount = 0;
    m_note.clear();
    m_pendingInvoiceResult.reset();
    m_readOnly = false;
    m_finalInvoice = false;
    m_advanceRemaining.reset();
    // The setter emits eInvoiceModeChanged() if the mode was on; the draft is still there while
    // that signal runs.
    setEInvoiceMode(false);
    m_eInvoice.reset();
}
