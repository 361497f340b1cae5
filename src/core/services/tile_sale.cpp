// A tile's article through the sales rules.
#include "core/services/tile_sale.h"

#include "core/services/article_sale.h"

#include <QPointer>

namespace tile_sale {

namespace {

article_sale::SaleEntry tileEntry(double quantity)
{
    article_sale::SaleEntry entry;
    entry.source = article_sale::SaleSource::Tile;
    entry.quantity = quantity;
    return entry;
}

// The parameters are taken by value: a coroutine keeps them in its own frame, so they outlast the
// caller's.
QCoro::Task<bool> sellTile(QPointer<QObject> context, Article article, double quantity)
{
    const article_sale::SaleEntry entry = tileEntry(quantity);
    if (!context)
        co_return false;
    QCoro::Task<std::optional<article_sale::AddResult>> selling
        = article_sale::sellResolved(context.data(), std::move(article), entry);
    const std::optional<article_sale::AddResult> result = co_await std::move(selling);
    // No result and a result other than Added both count as not added.
    co_return result && *result == article_sale::AddResult::Added;
}

} // namespace

SellArticle sellThroughRules(QObject *context)
{
    const QPointer<QObject> guard(context);
    // Guard is passed on by value, so the running sale does not depend on this lambda's lifetime.
    // The tap's origin is not used.
    return [guard](Article article, double quantity, QString) { return sellTile(guard, std::move(article), quantity); };
}

void askPromotionsAhead(const DataService &state, const Article &article, double quantity)
{
    // Uses the same entry as the sale, so source and quantity match.
    article_sale::askPromotionsAhead(state, article, tileEntry(quantity));
}

} // namespace tile_sale
