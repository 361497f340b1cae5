/*
 * Packs a dragged tile into JSON text and reads it back; both functions must agree on the keys
 * "tile", "article" and "source".
 */
#include "ui/screens/tiles/tile_drag.h"

#include "core/models/json_rules.h"

#include <exception>

QString tileDragPayload(const Shortcut &tile, const QString &source)
{
    Json out = Json::object();
    out["tile"] = tile.toJson();
    // Only whether there is an article travels, as a flag.
    out["article"] = tile.article.has_value();
    out["source"] = source.toStdString();
    return QString::fromStdString(out.dump());
}

std::optional<TileDrag> readTileDrag(const QString &payload)
{
    // Text that does not parse, or a field of the wrong type, throws and ends as none; a missing
    // "article" or "source" just takes its default.
    try {
        const Json in = rec::parseObject(payload.toUtf8());
        if (!in.contains("tile") || !in.at("tile").is_object())
            return std::nullopt;
        TileDrag drag;
        drag.tile = Shortcut::fromJson(in.at("tile"));
        drag.hasArticle = in.value("article", false);
        drag.source = QString::fromStdString(in.value("source", std::string()));
        return drag;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
