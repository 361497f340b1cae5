/*
 * Reads and writes a company register record and turns a search hit into a Client. Every field is
 * optional in both directions; the defaults for missing ones are chosen only in client().
 */
#include "core/models/company_search.h"

#include "core/models/client.h"

CompanySearch CompanySearch::fromJson(const Json &json)
{
    rec::requireObject(json, "CompanySearch");
    CompanySearch c;
    c.name = rec::optText(json, "name");
    c.address = rec::optText(json, "address");
    c.city = rec::optText(json, "city");
    c.taxId = rec::optText(json, "taxId");
    c.registrationId = rec::optText(json, "registrationId");
    c.budgetId = rec::optText(json, "budgetId");
    c.bankAccount = rec::optText(json, "bankAccount");
    return c;
}

Json CompanySearch::toJson() const
{
    Json json = Json::object();
    json["name"] = rec::out(name);
    json["address"] = rec::out(address);
    json["city"] = rec::out(city);
    json["taxId"] = rec::out(taxId);
    json["registrationId"] = rec::out(registrationId);
    json["budgetId"] = rec::out(budgetId);
    json["bankAccount"] = rec::out(bankAccount);
    return json;
}

Client CompanySearch::client() const
{
    const QString tax = taxId.value_or(QString());
    // An empty budget id counts the same as a missing one. This one flag decides both the number's
    // form and cir, so the two agree.
    const bool budgetUser = budgetId && !budgetId->isEmpty();
    Client c;
    c.status = 1;
    c.clientName = name.value_or(QString());
    // Tax id 123 gives "12:123:45" with budget id 45 and "10:123" without one. A missing tax id
    // leaves its place empty, as in "10:".
    c.clientNumber = budgetUser ? QStringLiteral("12:") + tax + u':' + *budgetId
                                : QStringLiteral("10:") + tax;
    c.street = address;
    c.city = city;
    c.identificationNumber = registrationId;
    c.cir = budgetUser;
    return c;
}
