// Which promotion, if any, a new bill line gets: the middleware's promotions for the
// article, taken at once when there is one and no bill discount, else chosen by the cashier
// in a picker that also offers the bill's own discount.
#pragma once

#include "core/models/invoice/item.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace promotion_utils {

// The promotions the middleware offers for an article at a unit price; empty on any
// failure. The program installs the middleware call; without one there are none.
using PromotionSource =
    std::function<QCoro::Task<QList<ArticlePromotion>>(QString articleUuid, double unitPrice)>;
void setPromotionSource(PromotionSource source);

// Asks for the promotions of a line that is about to be added (the cashier's finger is still
// on the tile), so that the line's own ask takes this answer, or waits for it, instead of
// sending a request of its own once the finger lifts. One ask is kept: for one article at one
// unit price, used once, and only within a short while of being sent.
void askAhead(QString articleUuid, double unitPrice);

// The line to add (with its discount and promotion set), or nothing when it is not to be
// added.
using Applier = std::function<QCoro::Task<std::optional<Item>>(Item item, double billDiscount)>;

// Decides the line's promotion: the state's default applier.
QCoro::Task<std::optional<Item>> applyPromotion(Item item, double billDiscount);

// One row of the picker: the promotion (none for the bill-discount row), its title and the
// unit price it gives.
struct PromotionOption
{
    std::optional<ArticlePromotion> promotion;
    QString title;
    double price = 0;
};
// The rows in order: the promotions as given, the bill-discount row (when the bill has a
// discount) before the first promotion that is invalid or gives less off than it.
QList<PromotionOption> promotionOptions(const Item &item, const QList<ArticlePromotion> &promotions,
                                        double billDiscount);
// "name — 10%", or for an amount off "name — 100,00 (10%)".
QString promotionTitle(const ArticlePromotion &promotion);

} // namespace promotion_utils
