// The advance data of a final receipt and the invoice details of the bill's header.
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"

// Writes the advance figures of a final receipt and the header details into the current bill, then
// tells the listeners. Each method first asks refusedWhileUnconfirmed and leaves the bill
// untouched on a refusal. A missing last number or time falls back to the one on the bill, while a
// missing advance map is passed on as missing.
void DataService::setFinalInvoiceData(std::optional<CurrentBill::AdvancePaidMap> advancePaidMap,
                                      std::optional<QString> lastNumber,
                                      std::optional<Timestamp> lastDateTime)
{
    if (refusedWhileUnconfirmed())
        return;
    m_bill->setAdvancePaidMap(std::move(advancePaidMap));
    std::optional<QString> number
        = lastNumber ? std::move(lastNumber) : m_bill->advanceLastInvoiceNumber();
    std::optional<Timestamp> dateTime
        = lastDateTime ? std::move(lastDateTime) : m_bill->advanceLastInvoiceDateTime();
    m_bill->setAdvanceLastInvoice(std::move(number), std::move(dateTime));
    notifyListeners();
}

void DataService::setInvoiceDetails(InvoiceDetailsData details, std::optional<Json> ipsPreference)
{
    if (refusedWhileUnconfirmed())
        return;
    // Without a given value the stored preference stays as it is.
    if (ipsPreference && m_prefs)
        pref::kCurrentIpsQrData.setObject(*m_prefs, *ipsPreference);
    m_bill->setReferentDocument(std::move(details.referentDocumentNumber),
                                std::move(details.referentDocumentDT));
    m_bill->setBuyerIds(std::move(details.buyerId), std::move(details.buyerCostCenterId));
    m_bill->setDateAndTimeOfIssue(std::move(details.dateAndTimeOfIssue));
    m_bill->setIpsQrCodeData(std::move(details.nbsIpsQrCodeData));
    m_bill->setNote(std::move(details.note));
    notifyListeners();
}

bool DataService::chooseBuyer(QString buyerId)
{
    if (m_bill->readOnly() || refusedWhileUnconfirmed())
        return false;
    // Both ids go in one call, so the present cost centre is passed back to keep it.
    m_bill->setBuyerIds(std::move(buyerId), m_bill->invoice().buyerCostCenterId);
    notifyListeners();
    return true;
}
