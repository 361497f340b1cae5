/*
 * Builds bill lines from stored JSON, a catalogue article or an article's JSON map, and works out
 * their discounts. The three ways treat the total differently: fromJson takes it as stored,
 * fromArticle applies the discount, fromMap multiplies price by quantity. The discount is never
 * folded into unitPrice here; unitPriceMinusDiscount and then discountValue derive from it on
 * demand. Promotions on a line and on offer have their own records, with toItemPromotion leading
 * from the second to the first.
 */
#include "core/models/invoice/item.h"

#include "core/models/article.h"
#include "core/text/money.h"

namespace {

// Turns an empty text into none, which keeps the rule that gtin and plu are never the empty text.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

ItemPromotion ItemPromotion::fromJson(const Json &json)
{
    rec::requireObject(json, "ItemPromotion");
    // The values fill the members by position, and the first three are all texts, so a swap would
    // compile unnoticed.
    return {rec::text(json, "uuid"), rec::textOr(json, "name"), rec::textOr(json, "discountType"),
            rec::realOr(json, "discountValue", 0)};
}

Json ItemPromotion::toJson() const
{
    Json json = Json::object();
    json["uuid"] = rec::out(uuid);
    json["name"] = rec::out(name);
    json["discountType"] = rec::out(discountType);
    json["discountValue"] = rec::out(discountValue);
    return json;
}

ArticlePromotion ArticlePromotion::fromJson(const Json &json)
{
    rec::requireObject(json, "ArticlePromotion");
    ArticlePromotion p;
    p.uuid = rec::text(json, "uuid");
    p.name = rec::textOr(json, "name");
    p.discountType = rec::textOr(json, "discountType");
    p.discountValue = rec::realOr(json, "discountValue", 0);
    p.discountPercent = rec::realOr(json, "discountPercent", 0);
    p.discountAmount = rec::realOr(json, "discountAmount", 0);
    p.targetPrice = rec::realOr(json, "targetPrice", 0);
    p.valid = rec::equalsTrue(json, "valid");
    return p;
}

ItemPromotion ArticlePromotion::toItemPromotion() const
{
    // Percent, amount, target price and validity stay behind; the line keeps the kind and value of
    // the promotion.
    return {uuid, name, discountType, discountValue};
}

Item Item::fromJson(const Json &json)
{
    rec::requireObject(json, "Item");
    Item item;
    item.name = rec::text(json, "name");
    item.quantity = rec::real(json, "quantity");
    item.unitPrice = rec::real(json, "unitPrice");
    item.totalAmount = rec::real(json, "totalAmount");
    item.labels = rec::textList(json, "labels");
    item.gtin = rec::optNonEmptyText(json, "gtin");
    item.plu = rec::optNonEmptyText(json, "plu");
    // Either spelling of the key is accepted, here and in fromMap.
    item.taxCategory = rec::optText(json, rec::keyOr(json, "taxCategory", "tax_category"));
    item.taxReason = rec::optText(json, rec::keyOr(json, "taxReason", "tax_reason"));
    item.uom = rec::optText(json, "uom");
    item.articleUuid = rec::optText(json, "articleUuid");
    item.externalId = rec::optText(json, "externalId");
    item.workOrderPrinter = rec::optText(json, "workOrderPrinter");
    item.priceLocked = rec::lenientBool(json, "priceLocked");
    item.discount = rec::realOr(json, "discount", 0);
    item.discountAmount = rec::realOr(json, "discountAmount", 0);
    item.promotion = rec::optObject<ItemPromotion>(json, "promotion");
    // "sellable" is not carried in JSON: a line read back is sellable.
    return item;
}

Json Item::toJson() const
{
    Json json = Json::object();
    // Room for every key at once: written thousands of times for a bill or a catalogue.
    json.get_ref<Json::object_t &>().reserve(13);
    // The 13 keys below match the room reserved; adding one should raise that number.
    rec::put(json, "name", rec::out(name));
    // Rounding touches the written value only: 0.12345 goes out as 0.123, while the line keeps its
    // own quantity and the total is not recalculated.
    rec::put(json, "quantity", rec::out(bringToDecimals(quantity, 3)));
    rec::put(json, "unitPrice", rec::out(unitPrice));
    rec::put(json, "labels", rec::out(labels));
    rec::put(json, "totalAmount", rec::out(totalAmount));
    rec::put(json, "gtin", rec::out(nonEmpty(gtin)));
    rec::put(json, "plu", rec::out(nonEmpty(plu)));
    rec::put(json, "articleUuid", rec::out(articleUuid));
    rec::put(json, "externalId", rec::out(externalId));
    rec::put(json, "discount", rec::out(discount));
    rec::put(json, "discountAmount", rec::out(discountAmount));
    rec::put(json, "workOrderPrinter", rec::out(workOrderPrinter));
    rec::put(json, "promotion", rec::out(promotion));
    return json;
}

Item Item::fromArticle(const Article &article, double quantity, std::optional<double> unitPrice,
                       std::optional<double> discount)
{
    const double price = unitPrice.value_or(article.price);
    // A price of 200 at 10 percent gives the factor 0.9, so 3 pieces total 540. No discount, 0 or
    // a negative one gives the factor 1.
    const double factor = discount && *discount > 0 ? 1 - *discount / 100 : 1;

    Item item;
    item.gtin = nonEmpty(article.gtin);
    item.name = nameWithUnit(article.name, article.uom);
    item.quantity = quantity;
    item.unitPrice = price;
    item.labels = article.taxGroups;
    item.totalAmount = (price * factor) * quantity;
    if (article.articleId)
        item.plu = QString::number(*article.articleId);
    item.taxCategory = article.taxCategory;
    item.taxReason = article.taxReason;
    item.uom = article.uom;
    item.priceLocked = article.priceLocked;
    item.articleUuid = article.uuid;
    item.externalId = article.externalId;
    item.discount = discount.value_or(0);
    item.sellable = article.sellable;
    item.workOrderPrinter = article.workOrderPrinter;
    return item;
}

Item Item::fromMap(const Json &article, double unitPrice, double quantity)
{
    rec::requireObject(article, "article");
    Item item;
    // Read before the name, which is built from it.
    item.uom = rec::optText(article, "uom");
    item.name = nameWithUnit(rec::text(article, "name"), item.uom);
    item.labels = rec::optTextList(article, "taxGroups").value_or(QStringList());
    item.gtin = rec::optNonEmptyText(article, "gtin");
    item.plu = nonEmpty(rec::optTextForm(article, "articleId"));
    item.taxCategory = rec::optText(article, rec::keyOr(article, "taxCategory", "tax_category"));
    item.taxReason = rec::optText(article, rec::keyOr(article, "taxReason", "tax_reason"));
    item.priceLocked = rec::lenientBool(article, "priceLocked");
    item.articleUuid = rec::optText(article, "uuid");
    item.externalId = rec::optText(article, "externalId");
    item.workOrderPrinter = rec::optText(article, "workOrderPrinter");
    item.discount = rec::realOr(article, "discount", 0);
    item.discountAmount = rec::realOr(article, "discountAmount", 0);
    // A map without this key gives a sellable line; unlike in fromJson, a stored value is read
    // here.
    item.sellable = rec::lenientBoolOr(article, "sellable", true);
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.totalAmount = unitPrice * quantity;
    return item;
}

// The total is copied unchanged even when the quantity is new. A given empty text replaces the old
// one, since only a missing argument keeps it.
Item Item::copyWith(std::optional<double> newQuantity, std::optional<QString> newTaxCategory,
                    std::optional<QString> newTaxReason) const
{
    // Records are values: the copy has its own labels and promotion, not the old line's.
    Item copy = *this;
    if (newQuantity)
        copy.quantity = *newQuantity;
    if (newTaxCategory)
        copy.taxCategory = std::move(newTaxCategory);
    if (newTaxReason)
        copy.taxReason = std::move(newTaxReason);
    return copy;
}

QString Item::uniqueId() const
{
    // Price, quantity and discount do not take part, so the same goods at two prices share one id.
    // Absent parts count as empty text.
    return gtin.value_or(QString()) + plu.value_or(QString()) + name + labels.join(QString())
        + uom.value_or(QString());
}

double Item::unitPriceMinusDiscount() const
{
    if (discount > 0) {
        // 9.99 at 15 percent is 8.4915, returned as 8.49.
        const double factor = 1 - discount / 100;
        return bringToDecimals(unitPrice * factor, 2);
    }
    return bringToDecimals(unitPrice, 2);
}

double Item::discountValue() const
{
    // Starts from the discounted price already brought to 2 decimals, so it agrees with that unit
    // price: 9.99 less 8.49 is 1.50, and 10 pieces give 15.00, where the unrounded price would
    // give 14.985.
    return bringToDecimals((unitPrice - unitPriceMinusDiscount()) * quantity, 2);
}
