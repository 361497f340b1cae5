// The invoice details of the bill's header.
#include "core/services/current_bill.h"

// Number and date are written together, so a new number never keeps an earlier document's date;
// passing none clears that field.
void CurrentBill::setReferentDocument(std::optional<QString> number,
                                      std::optional<Timestamp> dateTime)
{
    m_invoice.referentDocumentNumber = std::move(number);
    m_invoice.referentDocumentDT = std::move(dateTime);
}

void CurrentBill::setBuyerIds(std::optional<QString> buyerId, std::optional<QString> costCenterId)
{
    m_invoice.buyerId = std::move(buyerId);
    m_invoice.buyerCostCenterId = std::move(costCenterId);
}

void CurrentBill::setDateAndTimeOfIssue(std::optional<Timestamp> dateTime)
{
    m_invoice.dateAndTimeOfIssue = std::move(dateTime);
}

// Writes the same invoice field as setNbsIpsQrCodeData(), so the later of the two calls wins.
void CurrentBill::setIpsQrCodeData(std::optional<NbsIpsQrCodeData> data)
{
    m_invoice.nbsIpsQrCodeData = std::move(data);
}
