// The header data of the bill that the invoice details form confirms in one go.
#pragma once

#include "core/models/invoice/invoice.h"
#include "core/models/timestamp.h"

#include <QString>

#include <optional>

struct InvoiceDetailsData
{
    std::optional<QString> referentDocumentNumber;
    std::optional<Timestamp> referentDocumentDT;
    std::optional<QString> buyerCostCenterId;
    std::optional<QString> buyerId;
    std::optional<Timestamp> dateAndTimeOfIssue;
    std::optional<NbsIpsQrCodeData> nbsIpsQrCodeData;
    QString note;
};
