/*
 * Converts the general status and the PIN answer between JSON and records. Tax rates form a tree:
 * Status holds groups, a group holds categories and a category holds rates, each level reading the
 * next through the rec templates. Required keys sit mostly in that tree, so a gap deep inside it
 * throws and the whole Status is lost. The two free functions at the end decode text and start the
 * read.
 */
#include "core/models/lpfr/status.h"

namespace {

// An array whose elements are kept as they are; absent stays absent.
std::optional<QList<Json>> optJsonList(const Json &json, std::string_view key)
{
    // Null counts as missing here, so only [] gives an empty list.
    const Json *value = rec::find(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        rec::fail(key, "array");
    QList<Json> out;
    out.reserve(qsizetype(value->size()));
    for (const Json &element : *value)
        out.append(element);
    return out;
}

// Writes [] for nullopt as well as for an empty list, so the two cannot be told apart once
// written.
Json jsonListOrEmpty(const std::optional<QList<Json>> &values)
{
    Json array = Json::array();
    if (values)
        for (const Json &element : *values)
            array.push_back(element);
    return array;
}

} // namespace

// Both keys are required: a missing or null rate fails instead of leaving the default 0, which
// would pass for a real zero rate.
TaxRate TaxRate::fromJson(const Json &json)
{
    rec::requireObject(json, "TaxRate");
    TaxRate r;
    r.rate = rec::real(json, "rate");
    r.label = rec::text(json, "label");
    return r;
}

Json TaxRate::toJson() const
{
    Json json = Json::object();
    json["rate"] = rec::out(rate);
    json["label"] = rec::out(label);
    return json;
}

// formatJsonNumber supplies the digits, so a rate of 8.5 gives "8.5" and a rate of 10 gives
// "10.0".
QString TaxRate::labelAndPercentage() const
{
    return label + QStringLiteral(" (") + QString::fromStdString(rec::formatJsonNumber(rate))
           + QStringLiteral("%)");
}

TaxCategory TaxCategory::fromJson(const Json &json)
{
    rec::requireObject(json, "TaxCategory");
    TaxCategory c;
    c.name = rec::text(json, "name");
    // Accepts any JSON type by turning it into text. toJson writes that text, so a category read
    // with the number 1 is written with "1", and a missing type as the text "null", not JSON null.
    c.categoryType = rec::optTextForm(json, "categoryType").value_or(QStringLiteral("null"));
    c.taxRates = rec::list<TaxRate>(json, "taxRates");
    c.orderId = rec::integer(json, "orderId");
    return c;
}

Json TaxCategory::toJson() const
{
    Json json = Json::object();
    json["name"] = rec::out(name);
    json["categoryType"] = rec::out(categoryType);
    json["taxRates"] = rec::out(taxRates);
    json["orderId"] = rec::out(orderId);
    return json;
}

// All three keys are required, though taxCategories may be an empty array.
TaxRateGroup TaxRateGroup::fromJson(const Json &json)
{
    rec::requireObject(json, "TaxRateGroup");
    TaxRateGroup g;
    g.validFrom = rec::date(json, "validFrom");
    g.groupId = rec::integer(json, "groupId");
    g.taxCategories = rec::list<TaxCategory>(json, "taxCategories");
    return g;
}

Json TaxRateGroup::toJson() const
{
    Json json = Json::object();
    json["validFrom"] = rec::out(validFrom);
    json["groupId"] = rec::out(groupId);
    json["taxCategories"] = rec::out(taxCategories);
    return json;
}

// Only sdcDateTime must be present at this level; the other keys may be missing or null, but a
// wrong type still fails.
Status Status::fromJson(const Json &json)
{
    rec::requireObject(json, "Status");
    Status s;
    s.isPinRequired = rec::optBool(json, "isPinRequired");
    s.auditRequired = rec::optBool(json, "auditRequired");
    s.sdcDateTime = rec::date(json, "sdcDateTime");
    s.lastInvoiceNumber = rec::optText(json, "lastInvoiceNumber");
    s.protocolVersion = rec::optText(json, "protocolVersion");
    s.secureElementVersion = rec::optText(json, "secureElementVersion");
    s.hardwareVersion = rec::optText(json, "hardwareVersion");
    s.softwareVersion = rec::optText(json, "softwareVersion");
    s.deviceSerialNumber = rec::optText(json, "deviceSerialNumber");
    s.make = rec::optText(json, "make");
    s.model = rec::optText(json, "model");
    s.mssc = optJsonList(json, "mssc");
    s.gsc = rec::optTextList(json, "gsc");
    // Absent and empty are merged on reading here, whereas gsc keeps them apart until it is
    // written.
    s.supportedLanguages = rec::optTextList(json, "supportedLanguages").value_or(QStringList());
    s.uid = rec::optText(json, "uid");
    s.taxCoreApi = rec::optText(json, "taxCoreApi");
    // Optional only as a whole: once the group is present, a missing validFrom or a rate without a
    // label inside it fails the entire status.
    s.currentTaxRates = rec::optObject<TaxRateGroup>(json, "currentTaxRates");
    s.allTaxRates = rec::optList<TaxRateGroup>(json, "allTaxRates");
    return s;
}

// Absent mssc, gsc and allTaxRates are written as [], while an absent currentTaxRates or scalar is
// written as null. Line order sets the key order.
Json Status::toJson() const
{
    Json json = Json::object();
    json["isPinRequired"] = rec::out(isPinRequired);
    json["auditRequired"] = rec::out(auditRequired);
    json["sdcDateTime"] = rec::out(sdcDateTime);
    json["lastInvoiceNumber"] = rec::out(lastInvoiceNumber);
    json["protocolVersion"] = rec::out(protocolVersion);
    json["secureElementVersion"] = rec::out(secureElementVersion);
    json["hardwareVersion"] = rec::out(hardwareVersion);
    json["softwareVersion"] = rec::out(softwareVersion);
    json["deviceSerialNumber"] = rec::out(deviceSerialNumber);
    json["make"] = rec::out(make);
    json["model"] = rec::out(model);
    json["mssc"] = jsonListOrEmpty(mssc);
    json["gsc"] = rec::out(gsc.value_or(QStringList()));
    json["supportedLanguages"] = rec::out(supportedLanguages);
    json["uid"] = rec::out(uid);
    json["taxCoreApi"] = rec::out(taxCoreApi);
    json["currentTaxRates"] = rec::out(currentTaxRates);
    json["allTaxRates"] = rec::out(allTaxRates.value_or(QList<TaxRateGroup>()));
    return json;
}

// An absent attemptsLeft stays empty, so callers can tell an unreported count from 0 attempts.
VerifyPinResponse VerifyPinResponse::fromJson(const Json &json)
{
    rec::requireObject(json, "VerifyPinResponse");
    VerifyPinResponse v;
    v.statusCode = rec::optText(json, "statusCode");
    v.secureElementStatusCode = rec::optText(json, "secureElementStatusCode");
    v.attemptsLeft = rec::optInteger(json, "attemptsLeft");
    return v;
}

Json VerifyPinResponse::toJson() const
{
    Json json = Json::object();
    json["statusCode"] = rec::out(statusCode);
    json["secureElementStatusCode"] = rec::out(secureElementStatusCode);
    json["attemptsLeft"] = rec::out(attemptsLeft);
    return json;
}

// The top level must be an object; an array or bare value is refused before Status::fromJson runs.
Status statusFromJson(const QByteArray &text)
{
    return Status::fromJson(rec::parseObject(text));
}

VerifyPinResponse verifyPinResponseFromJson(const QByteArray &text)
{
    return VerifyPinResponse::fromJson(rec::parseObject(text));
}
