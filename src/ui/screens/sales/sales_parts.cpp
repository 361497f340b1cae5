/*
 * Starts the sale of a new article without waiting for its result, and builds the tile grid, which
 * needs a non-null state in the parts.
 */
#include "ui/screens/sales/sales_parts.h"

#include "core/platform/async_utils.h"
#include "core/services/article_sale.h"
#include "ui/screens/tiles/tile_grid.h"

#include <QWidget>

namespace sales {

void addNewArticle(DataService *state, const Article &article)
{
    async::startDetached(article_sale::sellArticle(state, article), QStringLiteral("New article"));
}

QWidget *createTileGrid(const Parts &parts, QWidget *parent)
{
    return new TileGrid(*parts.state, {}, parent);
}

} // namespace sales
