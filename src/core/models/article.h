// A catalogue article as the middleware keeps it, and the tile colour rule.
#pragma once

#include "core/models/json_rules.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

// A stored colour text as a tile colour: 8 hex digits are ARGB, any other length is taken
// as opaque ("ff" in front); absent or not hexadecimal gives Article::defaultColor(), or
// kFallbackColor when no palette is configured.
QRgb colorFromText(const std::optional<QString> &text);

struct Article
{
    QString uuid;
    qint64 status = 0;
    std::optional<qint64> articleId;
    QString name;
    double price = 0;
    bool priceLocked = false;
    QStringList taxGroups; // tax labels
    std::optional<QString> gtin;
    std::optional<QString> uom;
    std::optional<QString> taxCategory;
    std::optional<QString> taxReason;
    std::optional<double> qty; // stock
    std::optional<QString> categoryUuid;
    std::optional<QString> externalId;
    std::optional<QString> color; // hex ARGB; the middleware keeps only RGB
    std::optional<QString> imageLastModified; // read only
    std::optional<QString> parentUuid;        // set for a variant
    bool sellable = true;
    std::optional<qint64> variantsCount; // read only
    std::optional<QString> workOrderPrinter;

    static Article fromJson(const Json &json);
    Json toJson() const;

    QRgb colorValue() const { return colorFromText(color); }
    // The primary colour of the configured palette; needs the configuration loaded.
    static std::optional<QRgb> defaultColor();

    // Every field but the price and the stock quantity.
    Article copyWith(double newPrice, double newQty) const;
};
