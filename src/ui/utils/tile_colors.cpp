/*
 * Resolves a tile's colour in the order the header gives; articles and categories go through the
 * same function, so both fall back alike.
 */
#include "ui/utils/tile_colors.h"

#include "core/models/article.h"
#include "core/models/category.h"
#include "core/platform/app_themes.h"

QRgb tileColor(std::optional<QRgb> own)
{
    if (own)
        return *own;
    if (const std::optional<Palette> palette = configuredPalette())
        return palette->primary;
    return kFallbackColor;
}

QRgb articleColor(const Article &article)
{
    return tileColor(article.colorValue());
}

QRgb categoryColor(const Category &category)
{
    return tileColor(category.colorValue());
}
