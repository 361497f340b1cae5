/*
 * Turns a buyer's JSON record into a Client and back, and makes a new Client from a company picked
 * in the register search. Reading accepts two spellings for the name, the number and the
 * registration number, while writing uses camelCase alone, which the reader also takes.
 */
#include "core/models/client.h"

#include "core/models/company_search.h"

#include <QUuid>

namespace {

// The CIR flag: a truth value, or an integer that is true exactly when it is 1.
bool readCir(const Json &json)
{
    // A flag that is not found counts as false, so records without it still read.
    const Json *value = rec::find(json, "cir");
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    // The integers 0, 2 and -1 all give false. A number written as 1.0 is not an integer here and
    // ends in the failure below.
    if (value->is_number_integer())
        return value->get<qint64>() == 1;
    // This call must not return, since no value follows it in a function that returns bool.
    rec::fail("cir", "truth value or integer");
}

// Picks the key first and reads once, so the two spellings are not merged.
std::optional<QString> snakeOrCamel(const Json &json, std::string_view snake,
                                    std::string_view camel)
{
    return rec::optText(json, rec::keyOr(json, snake, camel));
}

} // namespace

Client Client::fromJson(const Json &json)
{
    rec::requireObject(json, "Client");
    Client c;
    c.uuid = rec::optText(json, "uuid");
    c.status = rec::integer(json, "status");
    c.clientName = rec::text(json, rec::keyOr(json, "client_name", "clientName"));
    c.clientNumber = snakeOrCamel(json, "client_number", "clientNumber");
    c.street = rec::optText(json, "street");
    c.city = rec::optText(json, "city");
    c.email = rec::optText(json, "email");
    c.phone = rec::optText(json, "phone");
    c.identificationNumber = snakeOrCamel(json, "identification_number", "identificationNumber");
    c.cir = readCir(json);
    c.externalId = rec::optText(json, "externalId");
    c.defaultDiscount = rec::optReal(json, "defaultDiscount");
    return c;
}

Json Client::toJson() const
{
    Json json = Json::object();
    json["uuid"] = rec::out(uuid);
    json["status"] = rec::out(status);
    json["clientName"] = rec::out(clientName);
    json["clientNumber"] = rec::out(clientNumber);
    json["street"] = rec::out(street);
    json["city"] = rec::out(city);
    json["email"] = rec::out(email);
    json["phone"] = rec::out(phone);
    json["identificationNumber"] = rec::out(identificationNumber);
    json["cir"] = rec::out(cir);
    json["externalId"] = rec::out(externalId);
    json["defaultDiscount"] = rec::out(defaultDiscount);
    return json;
}

Client Client::fromCompany(const CompanySearch &company)
{
    // Same as the hit's own conversion but always "10:": the clients screen identifies
    // the buyer by its tax id alone.
    Client c = company.client();
    // The conversion leaves uuid unset, so it is given here, in the form without braces.
    c.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Replaces the number set by client(): tax id 123 with budget id 45 arrives as "12:123:45" and
    // becomes "10:123". The cir flag stays as client() set it.
    c.clientNumber = QStringLiteral("10:") + company.taxId.value_or(QString());
    return c;
}
