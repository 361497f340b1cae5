/*
 * Turns one e-invoice party into JSON and back through the same eight keys, so a key changed in
 * one method must change in the other. A missing name, registrationId or taxId is read as empty
 * text and can't be told from an empty one afterwards.
 */
#include "core/models/e_invoice/stakeholder.h"

Stakeholder Stakeholder::fromJson(const Json &json)
{
    rec::requireObject(json, "Stakeholder");
    Stakeholder s;
    s.name = rec::textOr(json, "name");
    s.city = rec::optText(json, "city");
    s.email = rec::optText(json, "email");
    s.registrationId = rec::textOr(json, "registrationId");
    s.taxId = rec::textOr(json, "taxId");
    s.address = rec::optText(json, "address");
    s.phone = rec::optText(json, "phone");
    s.bankAccount = rec::optText(json, "bank_account");
    return s;
}

Json Stakeholder::toJson() const
{
    Json json = Json::object();
    // An absent optional still gets its key, with null as the value.
    json["name"] = rec::out(name);
    json["city"] = rec::out(city);
    json["email"] = rec::out(email);
    json["registrationId"] = rec::out(registrationId);
    json["taxId"] = rec::out(taxId);
    json["address"] = rec::out(address);
    json["phone"] = rec::out(phone);
    json["bank_account"] = rec::out(bankAccount);
    return json;
}
