// Work orders for the kitchen and the bar: the request (only written) and the middleware's
// rendered reply (only read).
#pragma once

#include "core/models/json_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One line of a work order.
struct ArticlesForOrder
{
    QString name;
    double quantity = 0;
    std::optional<QString> gtin;
    std::optional<QString> plu;

    Json toJson() const;
};

struct OrderRequest
{
    // Whether the middleware prints the orders itself (false in cloud mode).
    bool print = true;
    // "Pdf", "EscPos", "Cpcl" or "StarGraphic" when the rendering is wanted back.
    std::optional<QString> receiptImageFormat;
    std::optional<QString> cashier;
    std::optional<QString> position;
    // Absent lists are left out of the body.
    std::optional<QList<ArticlesForOrder>> articlesForKitchen;
    std::optional<QList<ArticlesForOrder>> articlesForBar;

    Json toJson() const;
};

// Rendered work orders, Base64, one list per format.
struct OrderResponse
{
    std::optional<QStringList> imagesPngBase64;
    std::optional<QStringList> imagesPdfBase64;
    std::optional<QStringList> imagesEscPosBase64;
    std::optional<QStringList> imagesCpclBase64;
    std::optional<QStringList> imagesStarGraphicBase64;

    static OrderResponse fromJson(const Json &json);
};
