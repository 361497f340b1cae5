// Top-level shortcut tiles made from the catalogue's categories: one tile per category (all
// of them, or those without a top-level tile yet), and removing every category tile again.
// The rules are plain functions over what was read; the operations read and write through
// the catalogue endpoints.
#pragma once

#include "core/models/category.h"
#include "core/models/shortcut.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace category_tiles {

// The categories, in their order, that no top-level tile points at.
QList<Category> missingCategories(const QList<Category> &categories, const QList<Shortcut> &topTiles);

// The tiles to post for the categories, numbered on from the highest position among the
// top-level tiles (a tile without position counts 0).
QList<Shortcut> newTiles(const QList<Category> &categories, const QList<Shortcut> &topTiles);

// The ids of the top-level tiles that point at a category, in tile order (tiles without id
// left out).
QList<qint64> categoryTileIds(const QList<Category> &categories, const QList<Shortcut> &topTiles);

// The tile colour of a category: "ff" before its 6 RGB digits; none when it has no
// readable colour (the grid then draws its default).
std::optional<QString> tileColor(const Category &category);

// Every category; throws when the middleware cannot give them.
QCoro::Task<QList<Category>> getAllCategories();
QCoro::Task<QList<Category>> getMissingCategories();

struct Counts
{
    qsizetype all = 0;
    qsizetype missing = 0;
};
// Throws like getAllCategories.
QCoro::Task<Counts> countCategories();

// Posts one tile per category (onlyMissing: per category without a tile), one after the
// other. A refused tile is skipped; the count is of the categories handled. Throws when the
// categories cannot be read; tiles posted before stay.
QCoro::Task<qsizetype> addCategoryTiles(bool onlyMissing);

// Deletes every top-level category tile; the count is of the deletions that succeeded.
// Throws when the categories cannot be read.
QCoro::Task<qsizetype> deleteCategoryTiles();

} // namespace category_tiles
