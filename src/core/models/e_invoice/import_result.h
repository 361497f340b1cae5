// One row of the answer when the lines of a received e-despatch advice or purchase
// e-invoice are taken into stock: one article's old and new stock, or the failure.
#pragma once

#include "core/models/json_rules.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct ImportResult
{
    std::optional<QString> status; // "error" in any letter case marks a failed row
    std::optional<QString> articleName;
    std::optional<QString> uom;
    std::optional<double> oldQuantity; // absent for an article new to stock
    std::optional<double> newQuantity;
    std::optional<double> invoiceQuantity; // the document line's quantity
    std::optional<QString> error;          // the message of a failed row

    // A null element of the answer gives no record. Quantities that are no numbers read
    // as absent; only a mistyped text field fails.
    static std::optional<ImportResult> fromJson(const Json &json);

    bool failed() const;
    // Marker colour: red for a failed row, orange for an article new to stock, else green.
    QColor color() const;
    // The row's text, translated (see RowText).
    QString addOrUpdate() const;

    // The untranslated row text: a failed row's own message (key empty), or a translation
    // key and its parameters.
    struct RowText
    {
        QString key;
        QList<QPair<QString, QString>> params;
        QString message;
    };
    RowText rowText() const;
};

inline constexpr QRgb kImportFailedColor = 0xFFF44336;
inline constexpr QRgb kImportNewColor = 0xFFFF9800;
inline constexpr QRgb kImportUpdatedColor = 0xFF4CAF50;
