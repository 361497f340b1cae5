// The buyer form's rules without its widgets: how a stored client number opens, the checks
// of the fields, the record a save sends, which stored buyer a save writes to, and what a
// company from the registry fills in; also the buyer list's search request.
#pragma once

#include "core/models/api_request/search_request.h"
#include "core/models/client.h"
#include "core/models/company_search.h"

#include <QList>
#include <QString>

#include <optional>

namespace client_form {

// A stored client number split for the form: any integer before the first ":" is the type
// (also one outside the code table), the rest the value; else no type and the whole text.
struct BuyerId
{
    std::optional<int> type;
    QString value;
    bool operator==(const BuyerId &) const = default;
};
BuyerId readBuyerId(const std::optional<QString> &clientNumber);
// What is stored: none for an empty trimmed value (also with a type), else "<type>:<value>"
// or the value alone.
std::optional<QString> writeBuyerId(std::optional<int> type, const QString &value);

// The texts of the form's fields as typed.
struct Fields
{
    QString name;
    std::optional<int> buyerIdType;
    QString buyerIdValue;
    bool cir = false;
    QString identificationNumber;
    QString street;
    QString city;
    QString email;
    QString phone;
    QString externalId;
    QString discount; // as shown: "12,50"
};

// The form's fields for a client (empty ones for none).
Fields fieldsOf(const std::optional<Client> &client);

// The registration-number and e-mail checks, also of the seller's company data: an empty
// value passes; else the translation key of the failure.
std::optional<QString> checkIdentificationNumber(const QString &value); // 8 to 13 characters
std::optional<QString> checkEmail(const QString &value);

// The failed checks as field -> translation key; empty fields always pass. Fields:
// "buyerId", "identificationNumber", "email", "discount".
QList<std::pair<QString, QString>> check(const Fields &fields);

// The record a save sends, under the given uuid.
Client record(const Fields &fields, std::optional<QString> uuid);

// Which stored buyer a save writes to; none makes a new buyer. A buyer that has a uuid
// always writes to it, so editing one buyer can never overwrite another; only a record
// without uuid (a registry company's client) is matched by its client number, and then
// only with exactly one stored buyer of exactly that number.
std::optional<QString> targetUuid(const std::optional<Client> &given, bool isNewClient,
                                  const QList<Client> &sameNumber);
// Whether the save must look the number up first (a given record without uuid and a number).
bool needsLookUp(const std::optional<Client> &given, bool isNewClient);

// The registry company taken over by the form's own company search: type 12 with the
// budget id for a budget user, else 10; e-mail, phone, external id and discount stay.
Fields takeOverCompany(Fields fields, const CompanySearch &company);

// ---- the buyer list's search ----

inline constexpr int kListLimit = 500;

// The typed search: six "~" conditions joined by OR, each "%<text>%" (text as typed).
Filter textFilter(const QString &text);
SearchRequest listRequest(const std::optional<Filter> &filter, bool descending);
// The header count: "..." before an answer, "500+" at the limit, else the number.
QString countText(std::optional<int> rows);

} // namespace client_form
