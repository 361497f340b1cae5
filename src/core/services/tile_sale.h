// How a tap on a tile puts an article on the bill. The tile grids are handed the routine
// when they are built; the program's is the sales rules' own road (sellThroughRules),
// tests hand their own.
#pragma once

#include "core/models/article.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class DataService;
class QObject;

namespace tile_sale {

// (article, quantity, where the tap came from: "tile", "category") -> added.
using SellArticle = std::function<QCoro::Task<bool>(Article, double, QString)>;

// The variant choice, then the sale with the tile's quantity and the keypad's pending
// values (article_sale::sellResolved); nothing is added once the context has gone.
SellArticle sellThroughRules(QObject *context);

// While the finger is still on the tile: asks ahead for the promotions of the line the tap
// would add (article_sale::askPromotionsAhead), so the line does not wait for them.
void askPromotionsAhead(const DataService &state, const Article &article, double quantity);

} // namespace tile_sale
