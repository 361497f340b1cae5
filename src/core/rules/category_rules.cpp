/*
 * Filters categories by name and turns form input into the values a category stores. The search
 * runs in two steps, upper-case keys first and matching second, so that a caller can keep the keys
 * between searches; the short overload does both at once.
 */
#include "core/rules/category_rules.h"

namespace category_rules {

QList<Category> filter(const QList<Category> &categories, const std::optional<QString> &search)
{
    return filter(categories, searchKeys(categories), search);
}

QStringList searchKeys(const QList<Category> &categories)
{
    QStringList keys;
    keys.reserve(categories.size());
    for (const Category &category : categories)
        keys.append(category.categoryName ? category.categoryName->toUpper() : QString());
    return keys;
}

QList<Category> filter(const QList<Category> &categories, const QStringList &keys, const std::optional<QString> &search)
{
    if (!search)
        return categories;
    const QString wanted = search->toUpper();
    QList<Category> shown;
    // Keys and categories are paired by index, and the shorter list ends the loop, so lists of
    // different length cannot be read past their end.
    for (qsizetype i = 0; i < categories.size() && i < keys.size(); ++i) {
        const Category &category = categories.at(i);
        // Every text contains an empty search text, even the empty key of a nameless category,
        // hence the separate test for a name.
        if (category.categoryName && keys.at(i).contains(wanted))
            shown.append(category);
    }
    return shown;
}

QString countText(qsizetype shown)
{
    if (shown >= kCountCap)
        return QString::number(kCountCap) + u'+';
    return QString::number(shown);
}

bool offersChild(const CategoryMap &paths, const Category &category)
{
    const Category *entry = paths.find(category.uuid.value_or(QString()));
    const int depth = entry ? entry->depth() : 0;
    return depth < kMaxDepth;
}

std::optional<qint64> positionValue(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Text outside the 64-bit range fails here just like letters do.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> colorText(std::optional<QRgb> color)
{
    if (!color)
        return std::nullopt;
    // For example 0xFF00FF00 gives "ff00ff00", and 0x0000FF00 gives "ff00".
    return QString::number(*color, 16);
}

Category compose(const std::optional<Category> &given, const QString &name,
                 std::optional<QRgb> color, std::optional<qint64> position,
                 const QString &parentUuid)
{
    // The parent uuid argument is used only for a fresh category; here it is ignored.
    if (given)
        return given->copyWith(name, colorText(color), position);
    Category fresh;
    if (!parentUuid.isEmpty())
        fresh.parentUuid = parentUuid;
    fresh.categoryName = name;
    fresh.position = position;
    fresh.color = colorText(color);
    return fresh;
}

} // namespace category_rules
