// A table or open account of the positions grid, with its open bill kept as JSON text.
#pragma once

#include "core/models/json_rules.h"

#include <QString>

#include <optional>

struct Position
{
    std::optional<qint64> id;
    // Cell of the grid, counted from 1; the positions screen uses 0 for an empty cell.
    std::optional<qint64> position;
    std::optional<QString> name;
    // 8 hexadecimal digits, ARGB.
    std::optional<QString> color;
    // The open bill as written by invoiceToJson; absent when the position has none.
    std::optional<QString> invoice;

    static Position fromJson(const Json &json);
    Json toJson() const;
};
