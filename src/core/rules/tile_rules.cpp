// The grid's cell, column, sale and move rules.
#include "core/rules/tile_rules.h"

#include "core/text/number_texts.h"

#include <algorithm>
#include <cmath>

namespace tile_rules {

namespace {

qint64 positionOf(const Shortcut &tile)
{
    // Positions count from 1, so the 0 of a tile without a position lies before the first cell.
    return tile.position.value_or(0);
}

} // namespace

bool isGroup(const Shortcut &tile)
{
    // Only the uuid is looked at, so a tile that carries an article but no uuid passes both this
    // test and isArticle.
    return !tile.articleUuid || tile.articleUuid->isEmpty();
}

bool isCategory(const Shortcut &tile)
{
    return !tile.article && tile.articleUuid && !tile.articleUuid->isEmpty();
}

bool isArticle(const Shortcut &tile)
{
    return tile.article.has_value();
}

bool opensLevel(const Shortcut &tile)
{
    return !tile.article;
}

qint64 maxPosition(const QList<Shortcut> &tiles)
{
    qint64 highest = 0;
    for (const Shortcut &tile : tiles)
        highest = std::max(highest, positionOf(tile));
    return highest;
}

std::optional<Shortcut> inList(const QList<Shortcut> &tiles, int index)
{
    for (const Shortcut &tile : tiles) {
        // Cell indexes count from 0 and positions from 1: index 4 finds position 5. When two tiles
        // share a position, the first in the list wins and the other gets no cell.
        if (tile.position && *tile.position == index + 1)
            return tile;
    }
    return std::nullopt;
}

QList<Shortcut> packedArticles(const QList<Shortcut> &tiles)
{
    QList<Shortcut> articles;
    for (const Shortcut &tile : tiles) {
        if (isArticle(tile))
            articles.append(tile);
    }
    // The sort must be stable: articles with equal positions keep their list order, so a cell
    // index means the same article in tileAt and dropPosition.
    std::stable_sort(articles.begin(), articles.end(), [](const Shortcut &a, const Shortcut &b) {
        return positionOf(a) < positionOf(b);
    });
    return articles;
}

QList<Shortcut> groupsOf(const QList<Shortcut> &tiles)
{
    QList<Shortcut> groups;
    for (const Shortcut &tile : tiles) {
        if (isGroup(tile))
            groups.append(tile);
    }
    return groups;
}

int cellCount(const QList<Shortcut> &tiles, bool kiosk)
{
    // The kiosk grid is sized by the number of articles, not by their positions: 97 articles still
    // give 100 cells, 98 give 101.
    if (kiosk)
        return int(std::max<qsizetype>(100, packedArticles(tiles).size() + 3));
    const qint64 highest = maxPosition(tiles);
    // From position 100 on, three empty cells follow the last tile: a highest position of 99 gives
    // 100 cells, 100 gives 103.
    return highest < 100 ? 100 : int(highest + 3);
}

std::optional<Shortcut> tileAt(const QList<Shortcut> &tiles, int index, bool kiosk)
{
    std::optional<Shortcut> tile;
    if (kiosk) {
        const QList<Shortcut> articles = packedArticles(tiles);
        if (index >= 0 && index < articles.size())
            tile = articles.at(index);
    } else {
        tile = inList(tiles, index);
    }
    // In the kiosk grid an article below position 1 still takes up its packed index, so its cell
    // stays empty and the articles after it do not move up. In the standard grid this also turns
    // down index -1, which would match position 0.
    if (tile && positionOf(*tile) < 1)
        return std::nullopt;
    return tile;
}

int columnCount(double width, double tileSize, bool expandable)
{
    if (!expandable)
        return 3;
    // Written as a negation so that NaN is caught along with zero and negative sizes before the
    // division.
    if (!(tileSize > 0))
        return 1;
    return std::max(1, int(std::floor(width / tileSize)));
}

double boundedSize(double size)
{
    return std::clamp(size, kMinTileSize, kMaxTileSize);
}

double kioskGridWidth(double layoutWidth)
{
    return layoutWidth - kSidePanelWidth - kSidePanelGap;
}

double columnWidth(double gridWidth, int columns)
{
    // At least one column, so the division below cannot be by zero. Four columns have three gaps:
    // a width of 415 gives (415 - 15) / 4 = 100.
    columns = std::max(1, columns);
    return (gridWidth - (columns - 1) * kSpacing) / columns;
}

SaleDecision decideSale(const Shortcut &tile, const LegacyInputData &pending, bool scaleEnabled)
{
    SaleDecision decision;
    if (!tile.article)
        return decision;
    decision.price = pending.price;
    decision.discount = pending.discount.value_or(0);
    // Presence counts here, not the value: a pending 0 is also pending. A variable-quantity tile
    // with only a price typed therefore skips the dialog and is added with quantity 1.
    const bool anythingPending = pending.quantity || pending.price || pending.discount;
    const bool variable = tile.quantity && *tile.quantity == 0;
    if (variable && !anythingPending) {
        decision.action = SaleAction::AskQuantity;
        decision.quantity = 0;
        decision.readScale = scaleEnabled;
        return decision;
    }
    decision.action = SaleAction::Add;
    // A typed quantity wins over the tile's own, even when it is 0; a negative tile quantity falls
    // through to 1.
    if (pending.quantity)
        decision.quantity = *pending.quantity;
    else if (tile.quantity && *tile.quantity > 0)
        decision.quantity = *tile.quantity;
    else
        decision.quantity = 1;
    return decision;
}

QRgb parseGroupColor(const std::optional<QString> &text, QRgb fallback)
{
    // Eight hexadecimal digits fill the 32 bits of a colour, so longer text goes straight to the
    // fallback.
    if (!text || text->isEmpty() || text->size() > 8)
        return fallback;
    bool ok = false;
    const uint value = text->toUInt(&ok, 16);
    return ok ? QRgb(value) : fallback;
}

QString colorText(QRgb color)
{
    return QString::number(uint(color), 16);
}

QList<PositionChange> reorder(const QList<Shortcut> &groups, int from, int to)
{
    QList<qint64> positions;
    for (const Shortcut &group : groups)
        positions.append(positionOf(group));
    // The sorted positions are the slots to deal out again. With groups A, B, C at 2, 5, 9, moving
    // index 0 to 2 gives B 2, C 5 and A 9; gaps left by other tiles stay as they are.
    std::sort(positions.begin(), positions.end());
    QList<Shortcut> moved = groups;
    if (from >= 0 && from < moved.size()) {
        Shortcut taken = moved.takeAt(from);
        // The target index counts in the list without the taken group, so the clamp's upper end,
        // the shortened size, means the last place. An invalid source index moves nothing, but
        // positions out of list order are still dealt out anew.
        moved.insert(std::clamp<qsizetype>(to, 0, moved.size()), std::move(taken));
    }
    QList<PositionChange> changes;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        if (positionOf(moved.at(i)) == positions.at(i))
            continue;
        PositionChange change;
        change.from = positionOf(moved.at(i));
        change.tile = moved.at(i);
        change.tile.position = positions.at(i);
        changes.append(std::move(change));
    }
    return changes;
}

qint64 dropPosition(const QList<Shortcut> &tiles, int cellIndex, bool kiosk)
{
    if (!kiosk)
        return cellIndex + 1;
    const QList<Shortcut> articles = packedArticles(tiles);
    // A drop on an occupied kiosk cell gets that article's stored position, which can differ from
    // cell index + 1 because the packed grid closes gaps.
    if (cellIndex >= 0 && cellIndex < articles.size())
        return positionOf(articles.at(cellIndex));
    if (tiles.isEmpty())
        return 1;
    // Behind the last article the highest position of the whole level counts, including groups and
    // categories the packed grid leaves out.
    return maxPosition(tiles) + 1;
}

std::optional<QString> quantityStripText(const Shortcut &tile)
{
    const double quantity = tile.quantity.value_or(0);
    if (quantity == 0 || quantity == 1)
        return std::nullopt;
    QString unit = QStringLiteral("ком");
    if (tile.article && tile.article->uom && !tile.article->uom->isEmpty())
        unit = *tile.article->uom;
    return getDoubleInQuantityNoDecimalsFormat(quantity) + u' ' + unit;
}

QString nameBandText(const Shortcut &tile)
{
    QString name = tile.name.value_or(QString());
    if (name.isEmpty() && tile.article)
        name = tile.article->name;
    if (name.size() > 20)
        return name.left(20) + QStringLiteral("...");
    return name;
}

double nameFontSize(double width)
{
    return width / 10 + 6;
}

} // namespace tile_rules
