#include "ui/widgets/articles/stock_geometry.h"

#include <algorithm>

namespace stock_geometry {

Sizes sizes(double available, double screenHeight, bool largeLayout, double topInset, bool maxSizeKeyboard)
{
    Sizes s;
    const double w = std::min(available, 600.0);
    s.height = screenHeight - (largeLayout ? 100 : 60) - topInset;
    // What is left for one of five rows once the title, fields and totals have their room.
    const double row = (s.height - 320) / 5;
    s.keyWidth = (w - 40) / 3 - 3;
    const double byWidth = s.keyWidth / (maxSizeKeyboard ? 1.5 : 3.5);
    s.keyHeight = std::max(42.0, std::min({byWidth, 80.0, row}));
    s.buttonWidth = w / 2 - 30;
    s.buttonHeight = std::max(42.0, std::min(row, maxSizeKeyboard ? 50.0 : 38.0));
    s.fieldWidth = available - 80;
    s.quantityWidth = available - 140;
    return s;
}

} // namespace stock_geometry
