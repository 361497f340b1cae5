/*
 * Reads and writes a sales-grid tile as JSON and tells which kind of tile it is. Both directions
 * use the same keys, but the nested article is only read, so writing a tile back out drops it.
 */
#include "core/models/shortcut.h"

Shortcut Shortcut::fromJson(const Json &json)
{
    rec::requireObject(json, "Shortcut");
    Shortcut s;
    s.id = rec::optInteger(json, "id");
    s.articleUuid = rec::optText(json, "articleUuid");
    s.parentId = rec::optInteger(json, "parentId");
    s.position = rec::optInteger(json, "position");
    s.name = rec::optText(json, "name");
    s.color = rec::optText(json, "color");
    s.imageUrl = rec::optText(json, "imageUrl");
    s.quantity = rec::optReal(json, "quantity");
    s.article = rec::optObject<Article>(json, "article");
    return s;
}

Json Shortcut::toJson() const
{
    Json json = Json::object();
    json["id"] = rec::out(id);
    json["articleUuid"] = rec::out(articleUuid);
    json["parentId"] = rec::out(parentId);
    json["position"] = rec::out(position);
    json["name"] = rec::out(name);
    json["color"] = rec::out(color);
    json["imageUrl"] = rec::out(imageUrl);
    json["quantity"] = rec::out(quantity);
    return json;
}

// The nested article decides first, whatever articleUuid holds. Without one, a missing uuid gives
// nothing, an empty text gives Group and other text gives Category.
std::optional<Shortcut::Kind> Shortcut::kind() const
{
    if (article)
        return Kind::Article;
    if (!articleUuid)
        return std::nullopt;
    return articleUuid->isEmpty() ? Kind::Group : Kind::Category;
}
