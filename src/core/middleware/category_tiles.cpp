/*
 * Matches categories with top-level shortcut tiles by comparing a category's uuid with a tile's
 * articleUuid, and adds or deletes tiles accordingly. The coroutines first read categories and
 * then shortcuts, hand both lists to the plain functions, and write the result one request at a
 * time. Nothing is cached, so each operation works on freshly read lists.
 */
#include "core/middleware/category_tiles.h"

#include "core/middleware/pos_mw_catalogue.h"

#include <QSet>

namespace category_tiles {

namespace {

// An absent or empty articleUuid points at nothing and is left out, so it cannot match a category.
QSet<QString> tileTargets(const QList<Shortcut> &topTiles)
{
    QSet<QString> targets;
    for (const Shortcut &tile : topTiles)
        if (tile.articleUuid && !tile.articleUuid->isEmpty())
            targets.insert(*tile.articleUuid);
    return targets;
}

} // namespace

QList<Category> missingCategories(const QList<Category> &categories, const QList<Shortcut> &topTiles)
{
    const QSet<QString> targets = tileTargets(topTiles);
    QList<Category> missing;
    // A category without uuid cannot be matched to a tile, so it always counts as missing.
    for (const Category &category : categories)
        if (!category.uuid || !targets.contains(*category.uuid))
            missing.append(category);
    return missing;
}

std::optional<QString> tileColor(const Category &category)
{
    if (!category.color)
        return std::nullopt;
    QString rgb = *category.color;
    // Eight digits carry two leading ones that are dropped: "80FF8800" becomes "FF8800" and ends
    // as "ffff8800".
    if (rgb.size() == 8)
        rgb = rgb.mid(2);
    bool ok = false;
    // The number itself is not used; the conversion only tests that the text reads as hexadecimal.
    rgb.toUInt(&ok, 16);
    if (!ok || rgb.size() != 6)
        return std::nullopt;
    return QStringLiteral("ff") + rgb.toLower();
}

QList<Shortcut> newTiles(const QList<Category> &categories, const QList<Shortcut> &topTiles)
{
    // Starting at 0 makes the first tile 1 when there are none. With positions 3 and 7, new tiles
    // get 8, 9 and so on.
    qint64 highest = 0;
    for (const Shortcut &tile : topTiles)
        highest = qMax(highest, tile.position.value_or(0));
    QList<Shortcut> tiles;
    for (const Category &category : categories) {
        Shortcut tile;
        tile.articleUuid = category.uuid;
        tile.position = ++highest;
        tile.name = category.categoryName;
        tile.color = tileColor(category);
        tiles.append(tile);
    }
    return tiles;
}

QList<qint64> categoryTileIds(const QList<Category> &categories, const QList<Shortcut> &topTiles)
{
    QSet<QString> uuids;
    for (const Category &category : categories)
        if (category.uuid)
            uuids.insert(*category.uuid);
    QList<qint64> ids;
    for (const Shortcut &tile : topTiles)
        if (tile.id && tile.articleUuid && uuids.contains(*tile.articleUuid))
            ids.append(*tile.id);
    return ids;
}

QCoro::Task<QList<Category>> getAllCategories()
{
    co_return co_await PosMwUtils::getCategories();
}

QCoro::Task<QList<Category>> getMissingCategories()
{
    const QList<Category> categories = co_await getAllCategories();
    const QList<Shortcut> topTiles = co_await PosMwUtils::getShortcuts();
    co_return missingCategories(categories, topTiles);
}

QCoro::Task<Counts> countCategories()
{
    const QList<Category> categories = co_await getAllCategories();
    const QList<Shortcut> topTiles = co_await PosMwUtils::getShortcuts();
    Counts counts;
    counts.all = categories.size();
    // Both counts come from the same category list, so missing cannot exceed all.
    counts.missing = missingCategories(categories, topTiles).size();
    co_return counts;
}

QCoro::Task<qsizetype> addCategoryTiles(bool onlyMissing)
{
    QList<Category> categories;
    if (onlyMissing)
        categories = co_await getMissingCategories();
    else
        categories = co_await getAllCategories();
    // Read after the categories are chosen, also when getMissingCategories has just read the
    // tiles, so numbering follows the latest positions.
    const QList<Shortcut> topTiles = co_await PosMwUtils::getShortcuts();
    for (const Shortcut &tile : newTiles(categories, topTiles))
        co_await PosMwUtils::addShortcut(tile); // a refused tile keeps its number used
    co_return categories.size();
}

QCoro::Task<qsizetype> deleteCategoryTiles()
{
    const QList<Category> categories = co_await getAllCategories();
    const QList<Shortcut> topTiles = co_await PosMwUtils::getShortcuts();
    qsizetype deleted = 0;
    // The ids are collected before the first deletion, so deleting does not disturb the loop; a
    // failed one is left uncounted and the rest still run.
    for (qint64 id : categoryTileIds(categories, topTiles))
        if (co_await PosMwUtils::deleteShortcut(id))
            ++deleted;
    co_return deleted;
}

} // namespace category_tiles
