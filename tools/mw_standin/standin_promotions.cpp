// Promotions: the fixture's offers for an article, worked out on the given unit price.
#include "mw_standin.h"
#include "standin_numbers.h"
#include "standin_operations.h"

using namespace standin_json;
using namespace standin_operations;

namespace {

// Works out one offer. For a price of 250 and a value of 10, a percentage offer takes 25 off and
// gives a target of 225. An AMOUNT offer of 300 on the same price gives 120 percent and a target
// of -50, and is marked as not valid.
Json promotionFor(const Json &promotion, double unitPrice)
{
    // Any other type, or none, is worked out as a percentage, in line with the PERCENT default
    // reported below.
    const bool amount = textAt(promotion, "discountType") == u"AMOUNT";
    const double value = numberAt(promotion, "discountValue");
    const double off = standinRound(amount ? value : unitPrice * value / 100, 2);
    Json row = Json::object();
    row["uuid"] = promotion.value("uuid", Json(""));
    row["name"] = promotion.value("name", Json(""));
    row["discountType"] = promotion.value("discountType", Json("PERCENT"));
    row["discountValue"] = value;
    // Computed back from the rounded amount, so it can differ slightly from discountValue. A price
    // of 0 gives 0 here instead of a division by zero.
    row["discountPercent"] = unitPrice > 0 ? standinRound(off * 100 / unitPrice, 2) : 0.0;
    row["discountAmount"] = off;
    row["targetPrice"] = standinRound(unitPrice - off, 2);
    row["valid"] = unitPrice > 0 && off <= unitPrice;
    return row;
}

StandinReply promotionsForArticle(StandinState &state, const StandinRequest &request,
                                  const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The promotion request"));
    StandinFieldErrors errors;
    const QString uuid = textAt(*body, "articleUuid");
    if (uuid.isEmpty())
        errors.add(QStringLiteral("articleUuid"), QStringLiteral("2800"));
    const Json *price = valueAt(*body, "unitPrice");
    // A price of 0 is accepted; its offers are returned with valid set to false.
    if (!price || !price->is_number() || price->get<double>() < 0)
        errors.add(QStringLiteral("unitPrice"), QStringLiteral("2805"));
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid promotion request"), errors);
    // An article without promotions gets an empty array, not an error.
    Json out = Json::array();
    for (const Json &promotion : operations(state)["promotions"]) {
        if (textAt(promotion, "articleUuid") == uuid)
            out.push_back(promotionFor(promotion, price->get<double>()));
    }
    return StandinReply::json(out);
}

} // namespace

void MwStandin::addPromotionRoutes()
{
    addStateRoute("POST", QStringLiteral("promotions/for-article"), promotionsForArticle);
}
