// The keyboard bill input's pending values: what the cashier typed on the keypad for the
// next line, and the previous values shown while they are being replaced.
#pragma once

#include <QString>

#include <optional>

struct LegacyInputData
{
    // Absent = not typed.
    std::optional<double> quantity;
    std::optional<double> price;
    std::optional<double> discount;
    QString article;
    QString prevQuantity;
    QString prevPrice;
    QString prevDiscount;
    bool showOld = false;
};
