// One line of a bill (and of the fiscal invoice request), and the promotions on it.
#pragma once

#include "core/models/json_rules.h"

#include <QString>
#include <QStringList>

#include <optional>

struct Article;

// The promotion applied to a line; travels with it.
struct ItemPromotion
{
    QString uuid;
    QString name;
    QString discountType;
    double discountValue = 0;

    static ItemPromotion fromJson(const Json &json);
    Json toJson() const;
};

// A promotion the middleware offers for an article. Read only.
struct ArticlePromotion
{
    QString uuid;
    QString name;
    QString discountType; // "AMOUNT" for an amount off; anything else is a percentage
    double discountValue = 0;
    double discountPercent = 0;
    double discountAmount = 0;
    double targetPrice = 0;
    bool valid = false;

    static ArticlePromotion fromJson(const Json &json);

    bool isAmount() const { return discountType == u"AMOUNT"; }
    ItemPromotion toItemPromotion() const;
};

struct Item
{
    std::optional<QString> gtin; // never the empty text
    QString name;                // article name, " /", unit of measure
    double quantity = 0;
    double unitPrice = 0;        // before the line's discount
    QStringList labels;          // tax labels
    double totalAmount = 0;
    std::optional<QString> plu;  // never the empty text
    std::optional<QString> taxCategory;
    std::optional<QString> taxReason;
    std::optional<QString> uom;
    std::optional<bool> priceLocked;
    std::optional<QString> articleUuid;
    std::optional<QString> externalId;
    double discount = 0;         // percent
    double discountAmount = 0;   // money
    bool sellable = true;
    std::optional<QString> workOrderPrinter; // "KITCHEN" or "BAR"
    std::optional<ItemPromotion> promotion;

    // The line being entered: empty name, zeros, no labels, sellable.
    static Item blank() { return {}; }

    // Tax category and reason, unit of measure, price lock and sellable are not written;
    // a line read back is always sellable.
    static Item fromJson(const Json &json);
    Json toJson() const;

    // A new line from a catalogue article; unitPrice defaults to the article's price, the
    // discount (percent) applies to the total only when above 0.
    static Item fromArticle(const Article &article, double quantity,
                            std::optional<double> unitPrice = std::nullopt,
                            std::optional<double> discount = std::nullopt);
    // The same from an article's JSON map (as Article::toJson writes it); the total
    // carries no discount.
    static Item fromMap(const Json &article, double unitPrice, double quantity);

    // Values not given keep the old ones.
    Item copyWith(std::optional<double> quantity = std::nullopt,
                  std::optional<QString> taxCategory = std::nullopt,
                  std::optional<QString> taxReason = std::nullopt) const;

    // Equal lines (barcode, PLU, name, labels, unit of measure) share it.
    QString uniqueId() const;
    // Unit price after the line's discount, to 2 decimals.
    double unitPriceMinusDiscount() const;
    // Money the line's discount takes off, to 2 decimals.
    double discountValue() const;
};
