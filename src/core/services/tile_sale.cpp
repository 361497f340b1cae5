// The default way a tile's article reaches the bill.
#include "core/services/tile_sale.h"

#include "core/models/invoice/item.h"
#include "core/services/data_service.h"

namespace tile_sale {

namespace {

SellArticle &installed()
{
    static SellArticle sell;
    return sell;
}

QCoro::Task<bool> addThroughDataService(Article article, double quantity, QString)
{
    DataService *ds = DataService::instance();
    const LegacyInputData &pending = ds->legacyInputData();
    Item line = Item::fromArticle(article, quantity, pending.price, pending.discount);
    co_return co_await ds->addToInvoice(std::move(line));
}

} // namespace

SellArticle defaultSellArticle()
{
    return addThroughDataService;
}

SellArticle sellArticle()
{
    return installed() ? installed() : defaultSellArticle();
}

void setSellArticle(SellArticle sell)
{
    installed() = std::move(sell);
}

} // namespace tile_sale
