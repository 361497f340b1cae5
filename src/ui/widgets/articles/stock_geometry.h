// The stock editor's measures from the space it gets: a pure rule, so the editor and its
// tests share it.
#pragma once

namespace stock_geometry {

struct Sizes
{
    double height = 0; // of the whole editor
    double keyWidth = 0;
    double keyHeight = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;
    double fieldWidth = 0;    // article and price fields
    double quantityWidth = 0; // the quantity field between its plus and minus
};

// available: the width the editor gets; screenHeight less the shell's margin (100 on the
// large layout, else 60) and the window's top inset gives its height.
Sizes sizes(double available, double screenHeight, bool largeLayout, double topInset, bool maxSizeKeyboard);

} // namespace stock_geometry
