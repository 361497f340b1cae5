/*
 * Reads and writes categories and works out each one's full path, such as "Food / Fruit".
 * getMapWithPath stores the categories in a CategoryMap, turns parent links into list positions,
 * and then builds the paths from the top down, handling loops separately. The path is derived: it
 * is not part of the JSON, and depth stays 0 until a path has been set.
 */
#include "core/models/category.h"

#include "core/models/article.h"

#include <QSet>

#include <limits>

Category Category::fromJson(const Json &json)
{
    rec::requireObject(json, "Category");
    Category c;
    c.uuid = rec::optText(json, "uuid");
    c.parentUuid = rec::optText(json, "parentUuid");
    c.categoryName = rec::optText(json, "categoryName");
    c.position = rec::optInteger(json, "position");
    c.color = rec::optText(json, "color");
    c.externalId = rec::optText(json, "externalId");
    c.articlesCount = rec::optInteger(json, "articlesCount");
    return c;
}

Json Category::toJson() const
{
    Json json = Json::object();
    json["uuid"] = rec::out(uuid);
    json["parentUuid"] = rec::out(parentUuid);
    json["categoryName"] = rec::out(categoryName);
    json["position"] = rec::out(position);
    // The middleware keeps RGB only: an ARGB text loses its alpha digits.
    json["color"] = rec::out(color && color->size() == 8 ? std::optional(color->mid(2)) : color);
    json["externalId"] = rec::out(externalId);
    return json;
}

std::optional<QRgb> Category::colorValue() const
{
    return readColor(color);
}

int Category::depth() const
{
    // The levels are one more than the separators: "Food / Fruit" holds one slash and gives 2.
    return path ? int(path->count(u'/')) + 1 : 0;
}

Category Category::copyWith(const QString &newName, std::optional<QString> newColor,
                            std::optional<qint64> newPosition) const
{
    Category copy = *this;
    copy.categoryName = newName;
    // An absent argument keeps the old value, so colour and position cannot be cleared this way.
    // The path is copied as it was, still with the former name.
    if (newColor)
        copy.color = std::move(newColor);
    if (newPosition)
        copy.position = newPosition;
    return copy;
}

void CategoryMap::insert(const QString &key, const Category &category)
{
    const auto it = indexOf.constFind(key);
    if (it != indexOf.constEnd()) {
        // A repeated key replaces the category in place, so stored positions stay valid and the
        // list keeps the order of first appearance.
        values[*it] = category;
        return;
    }
    // The size before the append is the position the new category will get, so these two lines
    // must keep their order.
    indexOf.insert(key, values.size());
    values.append(category);
}

const Category *CategoryMap::find(const QString &key) const
{
    const auto it = indexOf.constFind(key);
    // The pointer leads into the list, so it must not be kept across an insert.
    return it == indexOf.constEnd() ? nullptr : &values[*it];
}

CategoryMap Category::getMapWithPath(const QList<Category> &categories)
{
    CategoryMap map;
    for (const Category &category : categories) {
        Category copy = category;
        copy.path = QString();
        // A category without a uuid goes under the empty key, which no parent link leads to, since
        // an empty parent means none.
        map.insert(category.uuid.value_or(QString()), copy);
    }

    // Each path is its parent's path and its own name, so every path is built once from
    // the one above it. A category on a loop has no path above it to build on: it walks
    // up by itself and stops at a category already on its path.
    const qsizetype count = map.values.size();
    // A value of -1 stands for the top of the tree; a category whose parent is not in the map gets
    // it too.
    QList<qsizetype> parentOf(count, -1);
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QString> &parent = map.values.at(i).parentUuid;
        // An empty parent marks the top of the tree, like an absent one.
        if (parent && !parent->isEmpty())
            parentOf[i] = map.indexOf.value(*parent, -1);
    }
    auto walkUp = [&map](qsizetype start) {
        const Category &from = map.values.at(start);
        QString path = from.categoryName.value_or(QString());
        QSet<QString> visited{from.uuid.value_or(QString())};
        std::optional<QString> parent = from.parentUuid;
        // The visited set is what ends the climb on a loop. If A and B are each other's parent,
        // starting at A adds B, meets A again and gives "B / A".
        while (parent && !parent->isEmpty() && !visited.contains(*parent)) {
            const Category *found = map.find(*parent);
            if (!found)
                break;
            visited.insert(*parent);
            path = found->categoryName.value_or(QString()) + QStringLiteral(" / ") + path;
            parent = found->parentUuid;
        }
        return path;
    };
    // OnThisWalk separates a category met earlier in the same climb, which means a loop, from one
    // whose path is already built.
    enum : char { Unknown, OnThisWalk, Known };
    QList<char> state(count, Unknown);
    QList<qsizetype> chain;
    for (qsizetype i = 0; i < count; ++i) {
        chain.clear();
        qsizetype at = i;
        // The chain lists a category before its parent, and ends at the top, at a finished
        // category or at one already in this chain.
        while (at != -1 && state.at(at) == Unknown) {
            state[at] = OnThisWalk;
            chain.append(at);
            at = parentOf.at(at);
        }
        // Entries before this index are built from their parent's path; without a loop that is the
        // whole chain.
        qsizetype above = chain.size();
        if (at != -1 && state.at(at) == OnThisWalk) {
            // From the category met twice onwards the chain is the loop; what comes before merely
            // leads into it. With C under A, and A and B in a loop, the chain is C, A, B and this
            // becomes 1. A gets "B / A", B gets "A / B", and C below gets "B / A / C".
            above = chain.indexOf(at);
            for (qsizetype k = above; k < chain.size(); ++k) {
                map.values[chain.at(k)].path = walkUp(chain.at(k));
                state[chain.at(k)] = Known;
            }
        }
        // Running backwards puts each parent before its child. The chain Apple, Fruit, Food yields
        // "Food", then "Food / Fruit", then "Food / Fruit / Apple".
        for (qsizetype k = above - 1; k >= 0; --k) {
            const qsizetype node = chain.at(k);
            const qsizetype parent = parentOf.at(node);
            const QString name = map.values.at(node).categoryName.value_or(QString());
            // The parent's path can be dereferenced because it was set just before, in the loop
            // above or on an earlier walk.
            map.values[node].path = parent == -1 ? name : *map.values.at(parent).path + QStringLiteral(" / ") + name;
            state[node] = Known;
        }
    }
    return map;
}

qint64 Category::getNextPosition(const QList<Category> &categories,
                                 const std::optional<QString> &parentUuid)
{
    // An absent and an empty parent compare as equal, so both select the top level.
    const QString wanted = parentUuid.value_or(QString());
    // Starting from 0 makes the first position 1 when no sibling has one. Siblings at 1 and 5 give
    // 6, so gaps are not filled.
    qint64 highest = 0;
    for (const Category &category : categories) {
        if (category.parentUuid.value_or(QString()) == wanted && category.position)
            highest = std::max(highest, *category.position);
    }
    // A position at the top of the range stays there rather than wrapping to the bottom.
    return highest == std::numeric_limits<qint64>::max() ? highest : highest + 1;
}
