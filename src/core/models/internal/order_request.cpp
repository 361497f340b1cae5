/*
 * Writes the work orders for kitchen and bar as JSON and reads back the rendered reply.
 * OrderRequest holds up to two lists of ArticlesForOrder; OrderResponse takes the images, with a
 * separate optional list for each format.
 */
#include "core/models/internal/order_request.h"

Json ArticlesForOrder::toJson() const
{
    Json json = Json::object();
    json["name"] = rec::out(name);
    json["quantity"] = rec::out(quantity); // unrounded
    json["gtin"] = rec::out(gtin);
    json["plu"] = rec::out(plu);
    return json;
}

Json OrderRequest::toJson() const
{
    Json json = Json::object();
    // These four keys are always written, with null for an absent text.
    json["print"] = rec::out(print);
    json["receiptImageFormat"] = rec::out(receiptImageFormat);
    json["cashier"] = rec::out(cashier);
    json["position"] = rec::out(position);
    // An absent list leaves no key at all, whereas a list that is present but empty is still
    // written.
    if (articlesForKitchen)
        json["articlesForKitchen"] = rec::out(*articlesForKitchen);
    if (articlesForBar)
        json["articlesForBar"] = rec::out(*articlesForBar);
    return json;
}

OrderResponse OrderResponse::fromJson(const Json &json)
{
    rec::requireObject(json, "OrderResponse");
    OrderResponse r;
    // The formats are read independently, so a reply may fill one list and leave the others
    // absent.
    r.imagesPngBase64 = rec::optTextFormList(json, "imagesPngBase64");
    r.imagesPdfBase64 = rec::optTextFormList(json, "imagesPdfBase64");
    r.imagesEscPosBase64 = rec::optTextFormList(json, "imagesEscPosBase64");
    r.imagesCpclBase64 = rec::optTextFormList(json, "imagesCpclBase64");
    r.imagesStarGraphicBase64 = rec::optTextFormList(json, "imagesStarGraphicBase64");
    return r;
}
