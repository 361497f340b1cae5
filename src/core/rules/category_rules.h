// The category tree as the category list and form handle it: what a search shows, the
// count in the header, how deep the tree may grow, and the category a form composes.
#pragma once

#include "core/models/category.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

namespace category_rules {

// The header counts up to this many and then shows "500+".
inline constexpr qsizetype kCountCap = 500;
// A category this deep offers no sub-category.
inline constexpr int kMaxDepth = 3;

// The categories whose own name (not the path) holds the search text, case aside, in the
// given order. No search (none) shows every one; an empty search still hides the nameless.
QList<Category> filter(const QList<Category> &categories, const std::optional<QString> &search);
// The same with the names already in upper case (searchKeys of the same list, made once per
// answer), so a keystroke converts only what was typed. An empty key is a nameless category.
QStringList searchKeys(const QList<Category> &categories);
QList<Category> filter(const QList<Category> &categories, const QStringList &keys, const std::optional<QString> &search);

// The header's count: the number shown, or "500+" from the cap on.
QString countText(qsizetype shown);

// Whether the row may get a sub-category: its path (from the map) is less than three deep;
// a category the map lacks counts as depth 0.
bool offersChild(const CategoryMap &paths, const Category &category);

// The typed position: 0 for an empty field, none when it cannot be read as an integer.
std::optional<qint64> positionValue(const QString &text);
// The colour as stored: the ARGB value in lower-case hex without leading zeros.
std::optional<QString> colorText(std::optional<QRgb> color);

// What the form sends. A given category (stored, or a new child holding only its parent)
// keeps its own fields and takes the typed name, and the colour and position when there are
// any; without one a new top-level category is built.
Category compose(const std::optional<Category> &given, const QString &name,
                 std::optional<QRgb> color, std::optional<qint64> position,
                 const QString &parentUuid);

} // namespace category_rules
