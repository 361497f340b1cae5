/*
 * Converts catalogue articles to and from JSON and derives their tile colour and display name.
 * Reading is more tolerant than writing: several fields are accepted under two keys but go out
 * under one, so a "quantity" that was read is written as "qty". A round trip is therefore not
 * exact, and imageLastModified and variantsCount are read but not sent back.
 */
#include "core/models/article.h"

#include <QColor>

QRgb colorFromText(const std::optional<QString> &text, QRgb fallback)
{
    return readColor(text).value_or(fallback);
}

QString nameWithUnit(const QString &name, const std::optional<QString> &uom)
{
    // "Milk" with unit "l" gives "Milk /l". Only an absent unit takes the default; a present but
    // empty one leaves "Milk /".
    return name + QStringLiteral(" /") + uom.value_or(QStringLiteral("ком"));
}

std::optional<QRgb> readColor(const std::optional<QString> &text)
{
    // 6 RGB digits (what the middleware keeps) are opaque, 8 are ARGB. QColor also reads
    // other lengths (#RGB, 9 and 12 digits); those are no stored colour.
    if (!text || (text->size() != 6 && text->size() != 8))
        return std::nullopt;
    // The "#" makes QColor read the text as hex digits instead of a colour name. "FFA500" becomes
    // 0xFFFFA500, and "80FFA500" keeps its alpha of 0x80.
    const QColor color = QColor::fromString(QString(u'#' + *text));
    // Text of the right length that holds other characters than hex digits ends here.
    if (!color.isValid())
        return std::nullopt;
    return color.rgba();
}

Article Article::fromJson(const Json &json)
{
    rec::requireObject(json, "Article");
    Article a;
    a.uuid = rec::text(json, "uuid");
    a.status = rec::integer(json, "status");
    a.articleId = rec::optInteger(json, "articleId");
    a.name = rec::text(json, "name");
    a.price = rec::realOrNumericText(json, "price");
    a.priceLocked = rec::lenientBool(json, "priceLocked");
    a.taxGroups = rec::textListOrJsonText(json, "taxGroups");
    a.gtin = rec::optText(json, "gtin");
    a.uom = rec::optText(json, "uom");
    // Both spellings of the key are accepted here and for the fields below; toJson writes just the
    // camel-case one.
    a.taxCategory = rec::optText(json, rec::keyOr(json, "taxCategory", "tax_category"));
    a.taxReason = rec::optText(json, rec::keyOr(json, "taxReason", "tax_reason"));
    a.qty = rec::optLooseReal(json, rec::keyOr(json, "quantity", "qty"));
    a.categoryUuid = rec::optText(json, rec::keyOr(json, "categoryUuid", "category_uuid"));
    a.externalId = rec::optText(json, "externalId");
    a.color = rec::optText(json, "color");
    a.imageLastModified = rec::optText(json, "imageLastModified");
    a.parentUuid = rec::optText(json, "parentUuid");
    // An article whose JSON does not mention the flag counts as sellable.
    a.sellable = rec::lenientBoolOr(json, "sellable", true);
    a.variantsCount = rec::optInteger(json, "variantsCount");
    a.workOrderPrinter = rec::optText(json, "workOrderPrinter");
    return a;
}

Json Article::toJson() const
{
    // The eighteen places reserved below include parentUuid, which is written just for some
    // articles. A new key needs that number raised too.
    Json json = Json::object();
    // Room for every key at once: written thousands of times for a bill or a catalogue.
    json.get_ref<Json::object_t &>().reserve(18);
    rec::put(json, "uuid", rec::out(uuid));
    rec::put(json, "status", rec::out(status));
    rec::put(json, "articleId", rec::out(articleId));
    rec::put(json, "name", rec::out(name));
    rec::put(json, "price", rec::out(price));
    rec::put(json, "priceLocked", rec::out(priceLocked));
    rec::put(json, "taxGroups", rec::out(taxGroups));
    rec::put(json, "gtin", rec::out(gtin));
    rec::put(json, "uom", rec::out(uom));
    rec::put(json, "taxCategory", rec::out(taxCategory));
    rec::put(json, "taxReason", rec::out(taxReason));
    rec::put(json, "qty", rec::out(qty));
    rec::put(json, "categoryUuid", rec::out(categoryUuid));
    rec::put(json, "externalId", rec::out(externalId));
    // The middleware keeps RGB only: an ARGB text loses its alpha digits.
    rec::put(json, "color", rec::out(color && color->size() == 8 ? std::optional(color->mid(2)) : color));
    // The key is left out for an article without a parent, while the other optional fields are
    // passed to put whether set or not.
    if (parentUuid)
        rec::put(json, "parentUuid", rec::out(*parentUuid));
    rec::put(json, "sellable", rec::out(sellable));
    rec::put(json, "workOrderPrinter", rec::out(workOrderPrinter));
    return json;
}

Article Article::copyWith(double newPrice, double newQty) const
{
    // Copying the whole article first means a field added to the struct is carried over without a
    // change here.
    Article copy = *this;
    copy.price = newPrice;
    copy.qty = newQty;
    return copy;
}
