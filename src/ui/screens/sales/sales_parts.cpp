#include "ui/screens/sales/sales_parts.h"

#include "core/platform/async_utils.h"
#include "core/services/article_sale.h"

#include <QWidget>

namespace sales {

namespace {

PartFactory &installedTiles()
{
    static PartFactory factory;
    return factory;
}

} // namespace

void addNewArticle(DataService *state, const Article &article)
{
    async::startDetached(article_sale::sellArticle(state, article), QStringLiteral("New article"));
}

PartFactory tileGridFactory()
{
    return installedTiles();
}

void setTileGridFactory(PartFactory factory)
{
    installedTiles() = std::move(factory);
}

QWidget *createTileGrid(QWidget *parent)
{
    if (const PartFactory factory = tileGridFactory())
        return factory(parent);
    auto *empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("tilesPlaceholder"));
    return empty;
}

} // namespace sales
