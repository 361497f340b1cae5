// The widths of the bill table's columns, worked out from the panel's width.
#pragma once

#include <algorithm>

struct BillTableMetrics
{
    static constexpr double kRemoveButton = 36;
    static constexpr double kSideSpace = 10;
    static constexpr double kNameHeader = 54;

    double lineBlock = 0; // A: the name line and the figure line
    double discount = 0;  // D: 0 when the column is absent
    double quantity = 0;  // Q: stops growing at 80
    double price = 0;     // P: unit price and total, each

    // The header's price title spans the remove button's column too.
    double priceHeader() const { return price - kNameHeader + kRemoveButton; }
    bool hasDiscountColumn() const { return discount > 0; }

    // maxWidth: the panel's width. The discount column comes in only when the panel allows
    // it and some line has a discount.
    static BillTableMetrics forWidth(double maxWidth, bool discountColumnAllowed, bool anyDiscount)
    {
        BillTableMetrics m;
        m.lineBlock = maxWidth - 60;
        m.discount = discountColumnAllowed && anyDiscount ? 60 : 0;
        m.quantity = std::min((m.lineBlock - m.discount) / 3, 80.0);
        m.price = (m.lineBlock - m.discount - m.quantity) / 2;
        return m;
    }
};
