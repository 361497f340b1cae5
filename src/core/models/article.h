// A catalogue article as the middleware keeps it, and the tile colour rule.
#pragma once

#include "core/models/json_rules.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

// A stored colour text as a tile colour: 8 hex digits are ARGB, 6 are an opaque RGB; none
// when absent, of another length or not hexadecimal (the screen then shows its theme's
// colour, see ui/utils/tile_colors.h).
std::optional<QRgb> readColor(const std::optional<QString> &text);
// The same with a colour of the caller's for none.
QRgb colorFromText(const std::optional<QString> &text, QRgb fallback = 0xFFFFA500);

// "name /unit" as the bill line, the pickers and the keypad show an article; the unit is
// "ком" when the article has none.
QString nameWithUnit(const QString &name, const std::optional<QString> &uom);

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

    std::optional<QRgb> colorValue() const { return readColor(color); }
    QString nameWithUnit() const { return ::nameWithUnit(name, uom); }

    // Every field but the price and the stock quantity.
    Article copyWith(double newPrice, double newQty) const;
};
