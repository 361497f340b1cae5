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
    return path ? int(path->count(u'/')) + 1 : 0;
}

Category Category::copyWith(const QString &newName, std::optional<QString> newColor,
                            std::optional<qint64> newPosition) const
{
    Category copy = *this;
    copy.categoryName = newName;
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
        values[*it] = category;
        return;
    }
    indexOf.insert(key, values.size());
    values.append(category);
}

const Category *CategoryMap::find(const QString &key) const
{
    const auto it = indexOf.constFind(key);
    return it == indexOf.constEnd() ? nullptr : &values[*it];
}

CategoryMap Category::getMapWithPath(const QList<Category> &categories)
{
    CategoryMap map;
    for (const Category &category : categories) {
        Category copy = category;
        copy.path = QString();
        map.insert(category.uuid.value_or(QString()), copy);
    }

    for (Category &copy : map.values) {
        QString path = copy.categoryName.value_or(QString());
        // The links should form a tree; a loop must not make the walk endless, so it
        // stops at a category already on the path.
        QSet<QString> visited{copy.uuid.value_or(QString())};
        std::optional<QString> parent = copy.parentUuid;
        // An empty parent marks the top of the tree, like an absent one.
        while (parent && !parent->isEmpty() && !visited.contains(*parent)) {
            const Category *found = map.find(*parent);
            if (!found)
                break;
            visited.insert(*parent);
            path = found->categoryName.value_or(QString()) + QStringLiteral(" / ") + path;
            parent = found->parentUuid;
        }
        copy.path = path;
    }
    return map;
}

qint64 Category::getNextPosition(const QList<Category> &categories,
                                 const std::optional<QString> &parentUuid)
{
    const QString wanted = parentUuid.value_or(QString());
    qint64 highest = 0;
    for (const Category &category : categories) {
        if (category.parentUuid.value_or(QString()) == wanted && category.position)
            highest = std::max(highest, *category.position);
    }
    // A position at the top of the range stays there rather than wrapping to the bottom.
    return highest == std::numeric_limits<qint64>::max() ? highest : highest + 1;
}
