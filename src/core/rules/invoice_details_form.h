// The rules of the invoice details form: reading and writing the coded buyer IDs, the
// instant-payment (IPS) fields of a proforma, and the checks of a confirmation in their
// order.
#pragma once

#include "core/rules/buyer_codes.h"

#include "core/models/invoice/invoice.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/models/lpfr/status.h"
#include "core/models/internal/invoice_details_data.h"

#include <QList>
#include <QString>

#include <optional>

namespace invoice_details_form {

inline const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
inline const QString kJournalDateTimeFormat = QStringLiteral("dd.MM.yyyy. HH:mm:ss");

// Buyer and cost-centre codes are buyer_codes'; a stored "<code>:<value>" reads with
// buyer_codes::read.
using CodedValue = buyer_codes::Parsed;
// A picked client's number or a found receipt's ID: any integer before the first colon is
// the code; otherwise no code and the whole text.
CodedValue readPicked(const QString &text);

struct IpsFields
{
    QString paymentCode;
    bool purposeFiscal = true;
    QString purpose;
    QString model;
    QString reference;
};

// The settings text of the IPS payee; anything but a JSON object counts as empty.
Json ipsSettings(const std::optional<QString> &text);
// The IPS fields the form opens with: the bill's own data, then the settings' default
// payment code when the bill gives none.
IpsFields ipsFieldsFrom(const std::optional<NbsIpsQrCodeData> &data, const Json &settings);
// The first failed IPS check's translation key.
std::optional<QString> checkIps(const IpsFields &ips);
// The allowed characters of a payment purpose, one or more.
bool isPaymentPurpose(const QString &purpose);
NbsIpsQrCodeData ipsRecord(const IpsFields &ips, const Json &settings);
// The preference "currentIpsQrData".
Json ipsPreference(const IpsFields &ips);

struct Fields
{
    QString refDocNr;
    QString refDocDate;
    std::optional<int> buyerIdType;
    QString buyerId;
    std::optional<int> costCenterType;
    QString costCenter;
    QString issueDate;
    QString note;
    IpsFields ips;
};

struct Context
{
    // A proforma sale with the IPS QR code enabled.
    bool ipsApplies = false;
    QString refNrPrefix;
    Json ipsSettings = Json::object();
};

struct Decision
{
    std::optional<QString> error; // translation key; nothing is written then
    InvoiceDetailsData details;
    std::optional<Json> ipsPreference;
};

Decision decide(const Fields &fields, const Context &context);

// Some line carries a current tax label whose rate is above 0.
bool hasArticlesWithTax(const QList<Item> &lines, const std::optional<Status> &status);

} // namespace invoice_details_form
