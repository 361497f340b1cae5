// Tile moves and removal against the middleware.
#include "core/middleware/tile_operations.h"

#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/tile_rules.h"

#include <exception>

namespace tile_ops {

namespace {

// Outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
QStringList positionOnly()
{
    return {QStringLiteral("position")};
}

QStringList parentAndPosition()
{
    return {QStringLiteral("parentId"), QStringLiteral("position")};
}

QCoro::Task<bool> writePosition(Shortcut tile, qint64 position)
{
    tile.position = position;
    const std::optional<Shortcut> stored
        = co_await PosMwUtils::updateShortcuts(std::move(tile), positionOnly());
    co_return stored.has_value();
}

// The tiles inside a group, or none when the middleware did not say: the listing that the
// grid loads gives an empty list for a failure too, and a removal must not take that for
// an empty group (the middleware removes a group with everything inside it).
QCoro::Task<std::optional<QList<Shortcut>>> childrenOf(qint64 id)
{
    const HttpResponse response = co_await HttpUtils::getFromApi(PosMwUtils::url(
        QStringLiteral("articles/shortcuts?parentId=") + PosMwUtils::queryValue(QString::number(id))));
    if (!PosMwUtils::isSuccess(response))
        co_return std::nullopt;
    try {
        co_return rec::listFromText<Shortcut>(response.text().toUtf8());
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<MoveResult> moveToPosition(Shortcut dragged, qint64 position, QList<Shortcut> level)
{
    if (!dragged.id)
        co_return MoveResult::Skipped;
    std::optional<Shortcut> occupant;
    for (const Shortcut &tile : level) {
        if (tile.id != dragged.id && tile.position && *tile.position == position) {
            occupant = tile;
            break;
        }
    }
    const qint64 oldPosition = dragged.position.value_or(0);
    if (!occupant || !occupant->id || oldPosition < 1 || oldPosition == position) {
        if (!occupant || oldPosition == position) {
            co_return (co_await writePosition(dragged, position)) ? MoveResult::Moved
                                                                  : MoveResult::Failed;
        }
        // A tile without a cell of its own has nothing to give in exchange.
        co_return MoveResult::Failed;
    }
    if (!co_await writePosition(*occupant, oldPosition))
        co_return MoveResult::Failed;
    if (co_await writePosition(dragged, position))
        co_return MoveResult::Swapped;
    // Undo, so that the occupant does not share the dragged tile's cell.
    co_await writePosition(*occupant, position);
    co_return MoveResult::Failed;
}

QCoro::Task<MoveResult> moveIntoGroup(Shortcut tile, Shortcut group)
{
    if (!tile.id || !group.id || tile.id == group.id)
        co_return MoveResult::Skipped;
    const std::optional<QList<Shortcut>> children = co_await childrenOf(*group.id);
    if (!children)
        co_return MoveResult::GroupUnreadable;
    tile.parentId = group.id;
    tile.position = tile_rules::maxPosition(*children) + 1;
    const std::optional<Shortcut> stored
        = co_await PosMwUtils::updateShortcuts(std::move(tile), parentAndPosition());
    co_return stored ? MoveResult::Moved : MoveResult::Failed;
}

QCoro::Task<int> reorderGroups(QList<Shortcut> groups, int from, int to)
{
    const QList<tile_rules::PositionChange> changes = tile_rules::reorder(groups, from, to);
    int written = 0;
    for (const tile_rules::PositionChange &change : changes) {
        const std::optional<Shortcut> stored
            = co_await PosMwUtils::updateShortcuts(change.tile, positionOnly());
        if (stored)
            ++written;
    }
    co_return written;
}

QCoro::Task<RemoveResult> removeTile(Shortcut tile)
{
    if (!tile.id)
        co_return RemoveResult::Failed;
    // Only a group holds tiles; what a category shows is the catalogue's, not tiles.
    if (tile_rules::isGroup(tile)) {
        const std::optional<QList<Shortcut>> children = co_await childrenOf(*tile.id);
        if (!children)
            co_return RemoveResult::Failed;
        if (!children->isEmpty())
            co_return RemoveResult::NotEmpty;
    }
    co_return (co_await PosMwUtils::deleteShortcut(*tile.id)) ? RemoveResult::Removed
                                                               : RemoveResult::Failed;
}

} // namespace tile_ops
