/*
 * Turns one level of tiles into grid cells and sends changes to that level to the middleware.
 * load() replaces the tiles, and rebuild() derives from them two lists of equal length: m_rows,
 * which says what stands in each cell, and the cells handed to the base class. A change of layout,
 * dragged tile or article picture runs rebuild() again without a new read. The writes leave the
 * tiles held here untouched, so the grid shows their effect after the next load().
 */
#include "ui/models/tile_level_model.h"

#include "core/middleware/pos_mw_catalogue.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/tile_rules.h"
#include "core/text/number_texts.h"
#include "ui/screens/tiles/tile_drag.h"
#include "ui/utils/article_image_provider.h"
#include "ui/utils/theme.h"

#include <QPointer>

TileLevelModel::TileLevelModel(Preferences *prefs, QObject *parent) : CardCellModel(parent), m_prefs(prefs)
{
    // A picture that arrives changes the cells of its article only.
    connect(ArticleImageCache::instance(), &ArticleImageCache::imageChanged, this,
            [this](const QString &uuid, const QString &) {
                for (const Shortcut &tile : std::as_const(m_tiles)) {
                    if (tile.article && tile.article->uuid == uuid) {
                        rebuild();
                        // One rebuild covers every tile that shows this article, so the search
                        // ends at the first match.
                        return;
                    }
                }
            });
}

QCoro::Task<> TileLevelModel::load(std::optional<qint64> parentId)
{
    // The model can be deleted, or load() called again, while the read is under way. The pointer
    // is tested first because m_load is itself a member. If reads 1 and 2 overlap, m_load is 2
    // when the answer to 1 arrives, and that answer is left out.
    const QPointer<TileLevelModel> self(this);
    const int load = ++m_load;
    QList<Shortcut> tiles = co_await PosMwUtils::getShortcuts(parentId);
    if (!self || load != m_load)
        co_return;
    // The group changes together with its tiles: until the answer is in, new tiles still go to the
    // level on screen.
    m_parentId = parentId;
    m_tiles = std::move(tiles);
    rebuild();
    emit loaded();
}

std::optional<Shortcut> TileLevelModel::tileAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : std::nullopt;
}

void TileLevelModel::setPacked(bool packed)
{
    if (packed == m_packed)
        return;
    m_packed = packed;
    rebuild();
}

void TileLevelModel::setDragged(std::optional<qint64> id)
{
    if (id == m_dragged)
        return;
    m_dragged = id;
    rebuild();
}

CardCell TileLevelModel::cellOf(const Shortcut &tile) const
{
    const QRgb primary = theme::primary().rgba();
    CardCell cell;
    if (tile.article) {
        std::optional<QImage> picture;
        // A picture is looked up only for an article with a change stamp, and the stamp is part of
        // the key. When the cache has none, the card is drawn without it and the picture
        // requested; the imageChanged connection then rebuilds the cells.
        if (tile.article->imageLastModified && !tile.article->imageLastModified->isEmpty()) {
            ArticleImageCache *images = ArticleImageCache::instance();
            const ArticleImageProvider key{tile.article->uuid, *tile.article->imageLastModified};
            picture = images->image(key);
            if (!picture)
                images->request(key);
        }
        cell.card = tile_cards::articleCard(tile, picture, m_nameOnImage, primary);
        cell.detail = getDoubleInPriceFormat(tile.article->price);
    } else if (tile_rules::isGroup(tile) && tile.articleUuid) {
        cell.card = tile_cards::groupCard(tile.name, tile.color, primary);
    } else {
        cell.card = tile_cards::categoryCard(tile, primary);
    }
    cell.draggable = true;
    cell.dimmed = m_dragged && tile.id == m_dragged;
    cell.dragPayload = tileDragPayload(tile, QStringLiteral("grid"));
    return cell;
}

void TileLevelModel::rebuild()
{
    // Read at each rebuild, so a changed preference shows from the next one; without preferences
    // the key's own default applies.
    m_nameOnImage = m_prefs ? pref::kShowArticleNameOnImage.value(*m_prefs) : pref::kShowArticleNameOnImage.absent();
    const int count = tile_rules::cellCount(m_tiles, m_packed);
    const QList<Shortcut> packed = m_packed ? tile_rules::packedArticles(m_tiles) : QList<Shortcut>{};
    QList<CardCell> cells;
    cells.reserve(count);
    m_rows.clear();
    m_rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::optional<Shortcut> tile;
        if (m_packed) {
            if (i < packed.size())
                tile = packed.at(i);
        } else {
            tile = tile_rules::inList(m_tiles, i);
        }
        // A tile below position 1 is never drawn.
        if (tile && tile->position.value_or(0) < 1)
            tile.reset();
        // Both lists get an entry for every cell, empty ones too, so a row number means the same
        // in tileAt() and in the grid.
        m_rows.append(tile);
        cells.append(tile ? cellOf(*tile) : CardCell{});
    }
    setCells(std::move(cells));
}

// ---- writes ----

QCoro::Task<tile_ops::MoveResult> TileLevelModel::moveTo(Shortcut tile, int row)
{
    // The row is turned into a position with the layout it was drawn in, and the level is copied
    // before the wait, because a load() that finishes meanwhile replaces m_tiles.
    const qint64 position = tile_rules::dropPosition(m_tiles, row, m_packed);
    const QList<Shortcut> level = m_tiles;
    co_return co_await tile_ops::moveToPosition(std::move(tile), position, level);
}

QCoro::Task<tile_ops::MoveResult> TileLevelModel::moveIntoGroup(Shortcut tile, Shortcut group)
{
    co_return co_await tile_ops::moveIntoGroup(std::move(tile), std::move(group));
}

QCoro::Task<bool> TileLevelModel::saveGroup(std::optional<Shortcut> edited, QString name,
                                            std::optional<QString> color, qint64 position)
{
    std::optional<Shortcut> stored;
    if (edited) {
        // The tile keeps what it is and where it stands; only name and colour change.
        Shortcut tile = *edited;
        tile.article.reset();
        tile.name = name;
        tile.color = color;
        tile.position = position;
        stored = co_await PosMwUtils::updateShortcuts(std::move(tile));
    } else {
        Shortcut fresh;
        fresh.articleUuid = QString();
        fresh.parentId = m_parentId;
        fresh.position = position;
        fresh.name = name;
        fresh.color = color;
        stored = co_await PosMwUtils::addShortcut(std::move(fresh));
    }
    co_return stored.has_value();
}

QCoro::Task<bool> TileLevelModel::saveArticleTile(std::optional<Shortcut> edited, Article article, double quantity,
                                                  std::optional<QString> color, qint64 position)
{
    // An edited tile starts from its stored values, so what is not set below, its parent included,
    // stays as it was. A new one starts blank and takes the open group as its parent.
    Shortcut tile = edited.value_or(Shortcut{});
    tile.article.reset();
    tile.position = position;
    tile.articleUuid = article.uuid;
    tile.name = article.name;
    if (!edited)
        tile.parentId = m_parentId;
    tile.quantity = quantity;
    tile.color = color;
    std::optional<Shortcut> stored;
    if (edited)
        stored = co_await PosMwUtils::updateShortcuts(std::move(tile));
    else
        stored = co_await PosMwUtils::addShortcut(std::move(tile));
    co_return stored.has_value();
}

// The category's six digits get an opaque alpha in front: "336699" is stored as "ff336699". A
// missing or empty colour is replaced by the theme's primary one.
QCoro::Task<bool> TileLevelModel::addCategoryTile(QString uuid, QString name, std::optional<QString> color,
                                                  qint64 position)
{
    Shortcut tile;
    tile.articleUuid = uuid;
    tile.parentId = m_parentId;
    tile.position = position;
    tile.name = name;
    // Categories keep six digits.
    tile.color = color && !color->isEmpty() ? QStringLiteral("ff") + *color
                                            : tile_rules::colorText(theme::primary().rgba());
    const std::optional<Shortcut> stored = co_await PosMwUtils::addShortcut(std::move(tile));
    co_return stored.has_value();
}

QCoro::Task<tile_ops::RemoveResult> TileLevelModel::remove(Shortcut tile)
{
    co_return co_await tile_ops::removeTile(std::move(tile));
}
