// How a tap on a tile puts an article on the bill. The sales rules of adding an article
// (rights, variants, pending keypad values) belong to one function that the grids are
// handed; until the program installs its own, a plain adapter over DataService's line
// operations does the work.
#pragma once

#include "core/models/article.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class DataService;

namespace tile_sale {

// (article, quantity, where the tap came from: "tile", "category") -> added.
using SellArticle = std::function<QCoro::Task<bool>(Article, double, QString)>;

// A line of the article at the keypad's pending price and discount (else its own price,
// no discount) and the given quantity, through DataService::addToInvoice.
SellArticle defaultSellArticle();

// The installed function; the default adapter until one is installed.
SellArticle sellArticle();
void setSellArticle(SellArticle sell);

} // namespace tile_sale
