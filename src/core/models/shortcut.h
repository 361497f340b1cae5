// A tile of the sales screen's grid: an article, a category or a group of further tiles.
#pragma once

#include "core/models/article.h"
#include "core/models/json_rules.h"

#include <QString>

#include <optional>

struct Shortcut
{
    enum class Kind { Article, Category, Group };

    std::optional<qint64> id; // none while the tile is being added
    // The article's uuid, the category's uuid, or the empty text for a group tile.
    std::optional<QString> articleUuid;
    std::optional<qint64> parentId; // the group tile that holds this one
    std::optional<qint64> position; // cell in its grid, counted from 1
    std::optional<QString> name;
    // All 8 ARGB digits: unlike articles and categories, tiles keep the alpha.
    std::optional<QString> color;
    std::optional<QString> imageUrl; // only carried
    std::optional<double> quantity;  // what a tap on an article tile sells
    std::optional<Article> article;  // read only, never sent

    static Shortcut fromJson(const Json &json);
    Json toJson() const;

    // Nothing for a tile without an article and without articleUuid.
    std::optional<Kind> kind() const;
};
