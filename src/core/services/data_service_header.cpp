// The bill header's choices of invoice type, e-invoice mode and transaction type.
#include "core/services/current_bill.h"
#include "core/services/data_service.h"

void DataService::selectInvoiceType(InvoiceType type)
{
    if (refusedWhileUnconfirmed())
        return;
    m_bill->setEInvoiceMode(false);
    m_bill->setInvoiceType(type);
    if (type == InvoiceType::Proforma)
        m_bill->setPayments({});
    notifyListeners();
}

std::optional<QString> DataService::selectEInvoiceMode()
{
    if (refusedWhileUnconfirmed())
        return std::nullopt;
    m_bill->setEInvoiceMode(true);
    m_bill->setDefaultDiscount(0);
    std::optional<QString> withoutCategory;
    for (qsizetype row = 0; row < m_bill->lines().size(); ++row) {
        Item line = m_bill->lines().at(row);
        if (!withoutCategory && (!line.taxCategory || line.taxCategory->isEmpty()))
            withoutCategory = line.name;
        line.discount = 0;
        line.discountAmount = 0;
        line.promotion.reset();
        // E-invoice totals are exact: the product stays unrounded here.
        line.totalAmount = line.quantity * line.unitPrice;
        m_bill->setLine(row, std::move(line));
    }
    notifyListeners();
    return withoutCategory;
}

void DataService::switchToEInvoiceMode()
{
    // A panel made while the bill is locked leaves it as it is, without a word.
    if (m_unconfirmed->isHeld())
        return;
    m_bill->setEInvoiceMode(true);
    notifyListeners();
}

bool DataService::selectTransactionType(TransactionType type)
{
    if (refusedWhileUnconfirmed())
        return false;
    if (type == TransactionType::Sale && !checkCanSwitchToSale())
        return false;
    m_bill->setTransactionType(type);
    notifyListeners();
    return true;
}
