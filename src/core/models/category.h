// A node of the article category tree, held by its parent link only.
#pragma once

#include "core/models/json_rules.h"

#include <QHash>
#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

struct CategoryMap;

struct Category
{
    std::optional<QString> uuid; // none until the middleware stores it
    std::optional<QString> parentUuid; // absent or empty at the top of the tree
    std::optional<QString> categoryName;
    std::optional<qint64> position; // among siblings, counted from 1
    std::optional<QString> color;   // hex ARGB; the middleware keeps only RGB
    std::optional<QString> externalId;
    std::optional<qint64> articlesCount; // read only
    // Names from the root down, joined by " / "; only getMapWithPath fills it.
    std::optional<QString> path;

    static Category fromJson(const Json &json);
    Json toJson() const;

    // None when absent or unreadable (see readColor).
    std::optional<QRgb> colorValue() const;
    // Pieces of the path cut at every "/" (a "/" inside a name counts); 0 without a path.
    int depth() const;

    Category copyWith(const QString &newName, std::optional<QString> newColor = std::nullopt,
                      std::optional<qint64> newPosition = std::nullopt) const;

    // Copies of the categories keyed by uuid, in list order, each with its path filled.
    static CategoryMap getMapWithPath(const QList<Category> &categories);
    // The position a new child of parentUuid takes: one past the highest, at least 1.
    static qint64 getNextPosition(const QList<Category> &categories,
                                  const std::optional<QString> &parentUuid);
};

// Categories by uuid (the empty text for one without), in the order they were first put in.
struct CategoryMap
{
    QList<Category> values;
    QHash<QString, qsizetype> indexOf;

    // Replaces an entry of the same key in its place, else appends.
    void insert(const QString &key, const Category &category);
    const Category *find(const QString &key) const;
    bool contains(const QString &key) const { return indexOf.contains(key); }
    qsizetype size() const { return values.size(); }
};
