// The changes the tile grid writes to the middleware: moving a tile to a cell or into a
// group, reordering groups and removing a tile. Each change leaves every tile somewhere:
// no failure halfway loses a tile or leaves two on one cell.
#pragma once

#include "core/models/shortcut.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace tile_ops {

enum class MoveResult {
    Skipped, // nothing to do (a tile without id)
    Moved,
    Swapped, // the target cell's tile took the dragged tile's old cell
    Failed,  // nothing changed at the middleware
    GroupUnreadable, // the target group's tiles could not be read: nothing written, so the
                     // tile never lands on a cell that another tile holds
};

// The dragged tile goes to the position; a tile of the level already there takes the
// dragged tile's old position in exchange. When the second write fails the first is
// undone, so two tiles never share a cell.
QCoro::Task<MoveResult> moveToPosition(Shortcut dragged, qint64 position, QList<Shortcut> level);

// One write moves the tile into the group after the group's last tile
// (?properties=parentId,position): it keeps its id, and a failure leaves it where it was.
// When the group's tiles cannot be read the move is refused (GroupUnreadable).
QCoro::Task<MoveResult> moveIntoGroup(Shortcut tile, Shortcut group);

// Writes the positions reorder() deals out, one after the other. The number written.
QCoro::Task<int> reorderGroups(QList<Shortcut> groups, int from, int to);

enum class RemoveResult { Removed, NotEmpty, Failed };
// A group that still holds tiles is never removed.
QCoro::Task<RemoveResult> removeTile(Shortcut tile);

} // namespace tile_ops
