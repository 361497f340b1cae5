// The sales screen's tiles: article, category and group tiles, nested in groups.
#include "mw_standin.h"
#include "standin_catalogue.h"
#include "standin_catalogue_routes.h"

using namespace standin_catalogue;
using namespace standin_json;

namespace {

// Gives the stored array itself, not a copy, so changes made through it are changes to the
// catalogue.
Json &tilesOf(StandinState &state)
{
    return state.catalogue["shortcuts"];
}

// What a reply carries: the stored tile with the article it sells.
Json tileOut(const StandinState &state, const Json &stored)
{
    // The article is added to a copy, so the stored tile keeps only the uuid and each reply shows
    // the article as it is at that moment. A tile that stands for a category or a group gets no
    // "article" key.
    Json out = stored;
    const Json *uuid = valueAt(stored, "articleUuid");
    if (const Json *article = uuid ? state.articleWithUuid(*uuid) : nullptr)
        out["article"] = *article;
    return out;
}

// Checks a tile as it would be stored; nothing with the errors filled when it is not one.
std::optional<Json> checkTile(StandinState &state, const Json &candidate, StandinFieldErrors &errors)
{
    const std::optional<Json> tile = tileRecord(candidate);
    if (!tile) {
        errors.add(QStringLiteral("shortcut"), QStringLiteral("2806"));
        return std::nullopt;
    }
    const Json &tiles = tilesOf(state);
    const Json *target = valueAt(*tile, "articleUuid");
    if (!target) {
        // The key must be present even for a group, which is marked by an empty articleUuid. A
        // text that is not empty must be the uuid of a known article or category.
        errors.add(QStringLiteral("articleUuid"), QStringLiteral("2800"));
    } else if (!textOf(*target).isEmpty() && indexOf(state.articles, "uuid", *target) < 0
               && indexOf(state.categories, "uuid", *target) < 0) {
        errors.add(QStringLiteral("articleUuid"), QStringLiteral("2805"));
    }
    if (const Json *parentId = valueAt(*tile, "parentId")) {
        // The parent must exist, must be a group (an empty articleUuid) and must not be the tile
        // itself.
        const qsizetype parent = indexOf(tiles, "id", *parentId);
        // Tiles go into group tiles only.
        if (parent < 0 || tiles[std::size_t(parent)].value("articleUuid", Json(nullptr)) != ""
            || *parentId == tile->at("id"))
            errors.add(QStringLiteral("parentId"), QStringLiteral("2805"));
    }
    // Positions count from 1.
    if (const Json *position = valueAt(*tile, "position"); position && *position < 1)
        errors.add(QStringLiteral("position"), QStringLiteral("2805"));
    if (const Json *quantity = valueAt(*tile, "quantity"); quantity && !(quantity->get<double>() >= 0))
        errors.add(QStringLiteral("quantity"), QStringLiteral("2805"));
    if (!isHexColour(valueAt(candidate, "color"), 8))
        errors.add(QStringLiteral("color"), QStringLiteral("2806"));
    if (!errors.isEmpty())
        return std::nullopt;
    return tile;
}

// A category tile holds the category's articles (variants come through their head), as
// tiles made up on the spot.
void addCategoryArticles(const StandinState &state, const Json &category, qint64 parentId,
                         std::vector<Json> &inside)
{
    for (const Json &article : state.articles) {
        // Articles with a parentUuid are variants and are left out, since their head article
        // stands for them.
        if (article.value("categoryUuid", Json(nullptr)) != category
            || valueAt(article, "parentUuid"))
            continue;
        const Json *colour = valueAt(article, "color");
        Json tile = Json::object();
        // These tiles are never stored, so they have no id by which they could be changed or
        // deleted.
        tile["id"] = nullptr;
        tile["articleUuid"] = article.value("uuid", Json(nullptr));
        tile["parentId"] = parentId;
        // Numbered by how many are already in the list, which listTiles passes in empty: the first
        // article gets 1, the second 2.
        tile["position"] = qint64(inside.size()) + 1;
        tile["name"] = article.value("name", Json(nullptr));
        tile["color"] = colour && colour->is_string()
                            ? textJson(textOf(*colour).size() == 6 ? QStringLiteral("ff") + textOf(*colour)
                                                                   : textOf(*colour))
                            : Json(nullptr);
        tile["imageUrl"] = nullptr;
        tile["quantity"] = nullptr;
        tile["article"] = article;
        inside.push_back(std::move(tile));
    }
}

// Lists one level of the tile tree: the top level without "parentId", otherwise the tiles inside
// that tile. A category tile with nothing stored in it is filled with the category's articles.
StandinReply listTiles(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const Json &tiles = tilesOf(state);
    // Null stands for the top level and is compared directly with each tile's parentId, so a tile
    // whose parentId is null or missing belongs there.
    Json parent = nullptr;
    if (request.query.hasQueryItem(QStringLiteral("parentId"))) {
        bool ok = false;
        const qint64 id = request.query.queryItemValue(QStringLiteral("parentId")).toLongLong(&ok);
        if (!ok)
            return badRequest(QStringLiteral("parentId must be a whole number"));
        if (indexOf(tiles, "id", Json(id)) < 0)
            return notFound(QStringLiteral("tile"), QString::number(id));
        parent = id;
    }
    std::vector<Json> inside;
    for (const Json &tile : tiles) {
        if (tile.value("parentId", Json(nullptr)) == parent)
            inside.push_back(tileOut(state, tile));
    }
    const qsizetype at = parent.is_null() ? -1 : indexOf(tiles, "id", parent);
    const Json *category = at < 0 ? nullptr : valueAt(tiles[std::size_t(at)], "articleUuid");
    // Stored tiles take precedence over the category's articles. A category can only be set here
    // when a parent was given, so reading the parent as a number is sound.
    if (inside.empty() && category && indexOf(state.categories, "uuid", *category) >= 0)
        addCategoryArticles(state, *category, parent.get<qint64>(), inside);
    // The sort is stable, so tiles with equal positions keep their stored order. In the JSON
    // library's ordering null comes before numbers, which puts tiles without a position first.
    std::stable_sort(inside.begin(), inside.end(), [](const Json &a, const Json &b) {
        return a.value("position", Json(nullptr)) < b.value("position", Json(nullptr));
    });
    Json out = Json::array();
    for (Json &tile : inside)
        out.push_back(std::move(tile));
    return StandinReply::json(out);
}

StandinReply createTile(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("A tile must be a JSON object"));
    StandinFieldErrors errors;
    std::optional<Json> tile = checkTile(state, *body, errors);
    if (!tile)
        return fieldErrorReply(QStringLiteral("Invalid tile"), errors);
    Json &catalogue = state.catalogue;
    // The counter starts at 1 when the catalogue has none and only moves up here, so deleting a
    // tile does not free its id. It is read after the checks, so a refused tile uses up no number.
    const qint64 id = catalogue.value("nextShortcutId", qint64(1));
    (*tile)["id"] = id;
    catalogue["nextShortcutId"] = id + 1;
    // Without a position the tile goes behind its siblings under the same parent: next to tiles at
    // 2 and 5 it gets 6, and the first tile in a group gets 1. Siblings whose position is not a
    // whole number are not counted.
    if (!valueAt(*tile, "position")) {
        qint64 highest = 0;
        for (const Json &other : catalogue["shortcuts"]) {
            const Json *position = valueAt(other, "position");
            if (other.value("parentId", Json(nullptr)) == tile->at("parentId") && position
                && position->is_number_integer())
                highest = std::max(highest, position->get<qint64>());
        }
        (*tile)["position"] = highest + 1;
    }
    catalogue["shortcuts"].push_back(*tile);
    return StandinReply::json(tileOut(state, *tile));
}

// Merges the chosen fields into the stored tile and checks the result as a whole, so a change must
// fit the fields that stay. The stored tile is replaced only after that check.
StandinReply updateTile(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    Json &tiles = tilesOf(state);
    bool ok = false;
    const qint64 id = args[0].toLongLong(&ok);
    const qsizetype at = ok ? indexOf(tiles, "id", Json(id)) : -1;
    if (at < 0)
        return notFound(QStringLiteral("tile"), args[0]);
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("A tile must be a JSON object"));
    QString reason;
    QStringList known = tileKeys();
    // The id is not among the fields that can be changed; it comes from the path alone.
    known.removeAll(QStringLiteral("id"));
    const std::optional<QStringList> fields = changedFields(request, known, &reason);
    if (!fields)
        return badRequest(reason);
    Json candidate = merged(tiles[std::size_t(at)], *body, *fields);
    // Set before the check because checkTile compares it with parentId to refuse a tile placed
    // inside itself.
    candidate["id"] = id;
    StandinFieldErrors errors;
    const std::optional<Json> tile = checkTile(state, candidate, errors);
    if (!tile)
        return fieldErrorReply(QStringLiteral("Invalid tile"), errors);
    // The index found above still holds, because nothing in between adds or removes a tile.
    tiles[std::size_t(at)] = *tile;
    return StandinReply::json(tileOut(state, *tile));
}

StandinReply deleteTile(StandinState &state, const StandinRequest &, const QStringList &args)
{
    Json &tiles = tilesOf(state);
    bool ok = false;
    const qint64 id = args[0].toLongLong(&ok);
    if (!ok || indexOf(tiles, "id", Json(id)) < 0)
        return notFound(QStringLiteral("tile"), args[0]);
    // A group goes with everything inside it.
    QList<qint64> doomed{id};
    // The list grows while it is walked, which is why the loop uses an index and asks for the size
    // each time. If group 3 holds tile 5 and group 6, and group 6 holds tile 7, it grows from 3 to
    // 3, 5, 6 and then to 3, 5, 6, 7.
    for (qsizetype i = 0; i < doomed.size(); ++i) {
        for (const Json &tile : tiles) {
            if (tile.value("parentId", Json(nullptr)) == doomed.at(i))
                doomed.append(tile.at("id").get<qint64>());
        }
    }
    // The survivors are gathered in a new array in their old order and then replace the stored
    // one, so nothing is erased from an array that is being walked.
    Json kept = Json::array();
    for (const Json &tile : tiles) {
        if (!doomed.contains(tile.at("id").get<qint64>()))
            kept.push_back(tile);
    }
    tiles = std::move(kept);
    return StandinReply::noContent();
}

} // namespace

// The "{}" in a path is the tile id that the handlers read as args[0]. Creating and updating are
// both POST and differ only in that part.
void MwStandin::addShortcutRoutes()
{
    addCatalogueRoute("GET", QStringLiteral("articles/shortcuts"), listTiles);
    addCatalogueRoute("POST", QStringLiteral("articles/shortcuts"), createTile);
    addCatalogueRoute("POST", QStringLiteral("articles/shortcuts/{}"), updateTile);
    addCatalogueRoute("DELETE", QStringLiteral("articles/shortcuts/{}"), deleteTile);
}
