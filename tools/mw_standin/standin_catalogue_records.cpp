// The stored forms of the catalogue's records, read by the stand-in's own rules: types
// checked, required keys present, older spellings accepted, every key written back.
#include "standin_catalogue.h"

#include <charconv>
#include <cmath>

using namespace standin_json;

namespace standin_catalogue {

namespace {

// Reads the fields of one record; a field of the wrong kind (or a missing required one)
// makes the whole record unreadable.
class FieldReader
{
public:
    explicit FieldReader(const Json &in)
        : m_in(in)
    {}

    bool ok() const { return m_ok; }
    bool has(std::string_view key) const { return valueAt(m_in, key) != nullptr; }
    // The key when it holds a value, else the other spelling.
    std::string_view either(std::string_view key, std::string_view other) const
    {
        return has(key) ? key : other;
    }

    Json optText(std::string_view key)
    {
        const Json *value = valueAt(m_in, key);
        if (!value)
            return nullptr;
        if (!value->is_string())
            return refuse();
        return *value;
    }
    Json text(std::string_view key) { return required(optText(key)); }
    Json optInteger(std::string_view key)
    {
        const Json *value = valueAt(m_in, key);
        if (!value)
            return nullptr;
        if (!value->is_number_integer())
            return refuse();
        return value->get<qint64>();
    }
    Json integer(std::string_view key) { return required(optInteger(key)); }
    Json optNumber(std::string_view key)
    {
        const Json *value = valueAt(m_in, key);
        if (!value)
            return nullptr;
        if (!value->is_number())
            return refuse();
        return value->get<double>();
    }
    // A number, or a text holding one; with lenient, anything else is no value instead of
    // a fault.
    Json looseNumber(std::string_view key, bool lenient)
    {
        const Json *value = valueAt(m_in, key);
        std::optional<double> number;
        if (value && value->is_number())
            number = value->get<double>();
        else if (value && value->is_string())
            number = numberFromText(value->get_ref<const std::string &>());
        if (number)
            return *number;
        return lenient ? Json(nullptr) : refuse();
    }
    // true, 1 and "1" are true; anything else false; whenAbsent for a missing value.
    bool truth(std::string_view key, bool whenAbsent)
    {
        const Json *value = valueAt(m_in, key);
        if (!value)
            return whenAbsent;
        if (value->is_boolean())
            return value->get<bool>();
        if (value->is_number_integer())
            return value->get<qint64>() == 1;
        return value->is_string() && value->get_ref<const std::string &>() == "1";
    }
    // An array of texts, or a text holding the JSON of one.
    Json textList(std::string_view key)
    {
        const Json *value = valueAt(m_in, key);
        std::optional<Json> list;
        if (value && value->is_array())
            list = *value;
        else if (value && value->is_string())
            list = parse(value->get_ref<const std::string &>());
        if (!list || !list->is_array())
            return refuse();
        for (const Json &element : *list) {
            if (!element.is_string())
                return refuse();
        }
        return *list;
    }

    Json refuse()
    {
        m_ok = false;
        return nullptr;
    }

private:
    Json required(Json value) { return value.is_null() ? refuse() : value; }

    static std::optional<double> numberFromText(std::string_view text)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        if (text.size() > 1 && text.front() == '+' && text[1] != '-')
            text.remove_prefix(1);
        double number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()
            || !std::isfinite(number))
            return std::nullopt;
        return number;
    }

    const Json &m_in;
    bool m_ok = true;
};

// The middleware keeps RGB only: an ARGB text loses its alpha digits.
Json rgbColour(const Json &colour)
{
    if (colour.is_string() && colour.get_ref<const std::string &>().size() == 8)
        return colour.get_ref<const std::string &>().substr(2);
    return colour;
}

} // namespace

std::optional<Json> articleRecord(const Json &candidate)
{
    if (!candidate.is_object())
        return std::nullopt;
    FieldReader in(candidate);
    Json out = Json::object();
    out["uuid"] = in.text("uuid");
    out["status"] = in.integer("status");
    out["articleId"] = in.optInteger("articleId");
    out["name"] = in.text("name");
    out["price"] = in.looseNumber("price", false);
    out["priceLocked"] = in.truth("priceLocked", false);
    out["taxGroups"] = in.textList("taxGroups");
    out["gtin"] = in.optText("gtin");
    out["uom"] = in.optText("uom");
    out["taxCategory"] = in.optText(in.either("taxCategory", "tax_category"));
    out["taxReason"] = in.optText(in.either("taxReason", "tax_reason"));
    out["qty"] = in.looseNumber(in.either("quantity", "qty"), true);
    out["categoryUuid"] = in.optText(in.either("categoryUuid", "category_uuid"));
    out["externalId"] = in.optText("externalId");
    out["color"] = rgbColour(in.optText("color"));
    in.optText("imageLastModified"); // read only, but still a text
    if (const Json parent = in.optText("parentUuid"); !parent.is_null())
        out["parentUuid"] = parent;
    out["sellable"] = in.truth("sellable", true);
    in.optInteger("variantsCount"); // read only
    out["workOrderPrinter"] = in.optText("workOrderPrinter");
    return in.ok() ? std::optional<Json>(std::move(out)) : std::nullopt;
}

std::optional<Json> categoryRecord(const Json &candidate)
{
    if (!candidate.is_object())
        return std::nullopt;
    FieldReader in(candidate);
    Json out = Json::object();
    out["uuid"] = in.optText("uuid");
    out["parentUuid"] = in.optText("parentUuid");
    out["categoryName"] = in.optText("categoryName");
    out["position"] = in.optInteger("position");
    out["color"] = rgbColour(in.optText("color"));
    out["externalId"] = in.optText("externalId");
    in.optInteger("articlesCount"); // read only
    return in.ok() ? std::optional<Json>(std::move(out)) : std::nullopt;
}

std::optional<Json> tileRecord(const Json &candidate)
{
    if (!candidate.is_object())
        return std::nullopt;
    FieldReader in(candidate);
    Json out = Json::object();
    out["id"] = in.optInteger("id");
    out["articleUuid"] = in.optText("articleUuid");
    out["parentId"] = in.optInteger("parentId");
    out["position"] = in.optInteger("position");
    out["name"] = in.optText("name");
    out["color"] = in.optText("color");
    out["imageUrl"] = in.optText("imageUrl");
    out["quantity"] = in.optNumber("quantity");
    // The article a reply carries is never stored, but a tile holding a broken one is no tile.
    if (const Json *article = valueAt(candidate, "article"); article && !articleRecord(*article))
        in.refuse();
    return in.ok() ? std::optional<Json>(std::move(out)) : std::nullopt;
}

std::optional<Json> clientRecord(const Json &candidate)
{
    if (!candidate.is_object())
        return std::nullopt;
    FieldReader in(candidate);
    Json out = Json::object();
    out["uuid"] = in.optText("uuid");
    out["status"] = in.integer("status");
    // The snake_case spellings first, the camelCase ones when those are absent.
    out["clientName"] = in.text(in.either("client_name", "clientName"));
    out["clientNumber"] = in.optText(in.either("client_number", "clientNumber"));
    out["street"] = in.optText("street");
    out["city"] = in.optText("city");
    out["email"] = in.optText("email");
    out["phone"] = in.optText("phone");
    out["identificationNumber"] =
        in.optText(in.either("identification_number", "identificationNumber"));
    // The CIR flag: a truth value, or an integer that is true exactly when it is 1.
    const Json *cir = valueAt(candidate, "cir");
    if (cir && !cir->is_boolean() && !cir->is_number_integer())
        in.refuse();
    out["cir"] = cir && (cir->is_boolean() ? cir->get<bool>()
                                           : cir->is_number_integer() && cir->get<qint64>() == 1);
    out["externalId"] = in.optText("externalId");
    out["defaultDiscount"] = in.optNumber("defaultDiscount");
    return in.ok() ? std::optional<Json>(std::move(out)) : std::nullopt;
}

std::optional<Json> companyRecord(const Json &candidate)
{
    if (!candidate.is_object())
        return std::nullopt;
    FieldReader in(candidate);
    Json out = Json::object();
    for (const char *key :
         {"name", "address", "city", "taxId", "registrationId", "budgetId", "bankAccount"})
        out[key] = in.optText(key);
    return in.ok() ? std::optional<Json>(std::move(out)) : std::nullopt;
}

QStringList articleKeys()
{
    return {"uuid", "status", "articleId", "name", "price", "priceLocked", "taxGroups",
            "gtin", "uom", "taxCategory", "taxReason", "qty", "categoryUuid", "externalId",
            "color", "sellable", "workOrderPrinter", "parentUuid"};
}

QStringList tileKeys()
{
    return {"id", "articleUuid", "parentId", "position", "name", "color", "imageUrl", "quantity"};
}

} // namespace standin_catalogue
