// A tile's article through the sales rules.
#include "core/services/tile_sale.h"

#include "core/services/article_sale.h"

#include <QPointer>

namespace tile_sale {

namespace {

QCoro::Task<bool> sellTile(QPointer<QObject> context, Article article, double quantity)
{
    article_sale::SaleEntry entry;
    entry.source = article_sale::SaleSource::Tile;
    entry.quantity = quantity;
    if (!context)
        co_return false;
    QCoro::Task<std::optional<article_sale::AddResult>> selling
        = article_sale::sellResolved(context.data(), std::move(article), entry);
    const std::optional<article_sale::AddResult> result = co_await std::move(selling);
    co_return result && *result == article_sale::AddResult::Added;
}

} // namespace

SellArticle sellThroughRules(QObject *context)
{
    const QPointer<QObject> guard(context);
    return [guard](Article article, double quantity, QString) { return sellTile(guard, std::move(article), quantity); };
}

} // namespace tile_sale
