#include "core/models/article.h"

#include <QColor>

QRgb colorFromText(const std::optional<QString> &text, QRgb fallback)
{
    return readColor(text).value_or(fallback);
}

std::optional<QRgb> readColor(const std::optional<QString> &text)
{
    // 6 RGB digits (what the middleware keeps) are opaque, 8 are ARGB. QColor also reads
    // other lengths (#RGB, 9 and 12 digits); those are no stored colour.
    if (!text || (text->size() != 6 && text->size() != 8))
        return std::nullopt;
    const QColor color = QColor::fromString(QString(u'#' + *text));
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
    a.taxCategory = rec::optText(json, rec::keyOr(json, "taxCategory", "tax_category"));
    a.taxReason = rec::optText(json, rec::keyOr(json, "taxReason", "tax_reason"));
    a.qty = rec::optLooseReal(json, rec::keyOr(json, "quantity", "qty"));
    a.categoryUuid = rec::optText(json, rec::keyOr(json, "categoryUuid", "category_uuid"));
    a.externalId = rec::optText(json, "externalId");
    a.color = rec::optText(json, "color");
    a.imageLastModified = rec::optText(json, "imageLastModified");
    a.parentUuid = rec::optText(json, "parentUuid");
    a.sellable = rec::lenientBoolOr(json, "sellable", true);
    a.variantsCount = rec::optInteger(json, "variantsCount");
    a.workOrderPrinter = rec::optText(json, "workOrderPrinter");
    return a;
}

Json Article::toJson() const
{
    Json json = Json::object();
    json["uuid"] = rec::out(uuid);
    json["status"] = rec::out(status);
    json["articleId"] = rec::out(articleId);
    json["name"] = rec::out(name);
    json["price"] = rec::out(price);
    json["priceLocked"] = rec::out(priceLocked);
    json["taxGroups"] = rec::out(taxGroups);
    json["gtin"] = rec::out(gtin);
    json["uom"] = rec::out(uom);
    json["taxCategory"] = rec::out(taxCategory);
    json["taxReason"] = rec::out(taxReason);
    json["qty"] = rec::out(qty);
    json["categoryUuid"] = rec::out(categoryUuid);
    json["externalId"] = rec::out(externalId);
    // The middleware keeps RGB only: an ARGB text loses its alpha digits.
    json["color"] = rec::out(color && color->size() == 8 ? std::optional(color->mid(2)) : color);
    if (parentUuid)
        json["parentUuid"] = rec::out(*parentUuid);
    json["sellable"] = rec::out(sellable);
    json["workOrderPrinter"] = rec::out(workOrderPrinter);
    return json;
}

Article Article::copyWith(double newPrice, double newQty) const
{
    Article copy = *this;
    copy.price = newPrice;
    copy.qty = newQty;
    return copy;
}
