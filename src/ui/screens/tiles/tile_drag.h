// What a dragged tile carries between the grid, the kiosk buttons and the chips.
#pragma once

#include "core/models/shortcut.h"

#include <QString>

#include <optional>

// The drag's data type between the grids, the kiosk buttons and the chips.
inline const QString kTileMimeType = QStringLiteral("application/x-esir-tile");

struct TileDrag
{
    Shortcut tile;      // without its article
    bool hasArticle = false;
    QString source;     // "grid", "panel", "chip"
};

QString tileDragPayload(const Shortcut &tile, const QString &source);
// None for a payload that is not a tile.
std::optional<TileDrag> readTileDrag(const QString &payload);
