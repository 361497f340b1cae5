/*
 * Works out widths and heights for the sales screen from the space it is given, without touching
 * widgets or preferences. The layout functions split a width or height into parts with fixed
 * allowances and clamps, and leave a part at 0 when it is not shown. StandardLayout and
 * TabsContainer pass the results on as widget geometry.
 */
#include "ui/screens/sales/sales_geometry.h"

#include <algorithm>

namespace sales_geometry {

KeypadSizes keypadSizes(double width, double height, bool maxSizeKeyboard, bool horecaButton)
{
    KeypadSizes s;
    s.keyWidth = (width - 40) / 3 - 3;
    const double byWidth = maxSizeKeyboard ? s.keyWidth / 1.5 : s.keyWidth / 3.5;
    // The smallest limit wins, but never below 42: at 400 x 600 with the large keyboard the limits
    // are 78, 80 and 76, so a key is 76 high.
    s.keyHeight = std::max(42.0, std::min({byWidth, 80.0, (height - 220) / 5}));
    s.buttonHeight = maxSizeKeyboard ? std::max(42.0, std::min((height - 220) / 5, 50.0)) : 42.0;
    s.buttonWidth = horecaButton ? width / 2 - 54 : width / 2 - 22;
    return s;
}

Columns standardColumns(double width)
{
    const double a = width / 3 - 25;
    if (a >= 345)
        return {a, a, a};
    // Below a width of 1110 the bill stays at 345 and the other two share the rest: 304.5 each at
    // 1020.
    const double rest = (width - 345) / 2 - 33;
    return {345, rest, rest};
}

Columns expandableColumns(double width, bool showInputBill, bool showLists)
{
    const double e = showLists ? std::clamp(width / 3 - 25, 300.0, 420.0) : width / 2 - 25;
    Columns c;
    c.bill = std::max(e, 345.0);
    c.entry = showInputBill ? e : 0;
    if (showLists)
        c.tabs = showInputBill ? width - c.bill - e - 50 : width - c.bill - 32;
    return c;
}

MediumLayout mediumLayout(double width, double height, bool showInputBill)
{
    MediumLayout m;
    m.billWidth = std::max(width / 2 - 40, 345.0);
    m.billHeight = height - 30;
    m.rightWidth = width - m.billWidth - 45;
    if (showInputBill) {
        // At height 800 half is 400, so k is 480: the tabs get 320 and the form 436.
        const double k = std::clamp(height / 2, 480.0, 600.0);
        m.tabsHeight = height - k;
        m.entryHeight = k - 44;
    } else {
        m.tabsHeight = height - 30;
    }
    return m;
}

double tabPagesHeight(double height)
{
    return height > 65 ? height - 48 : 65;
}

double totalButtonHeight(double windowHeight)
{
    return std::clamp((windowHeight - 400) / 5, 38.0, 50.0);
}

double totalButtonWidth(double windowWidth, bool horeca)
{
    return windowWidth - 40 - (horeca ? 82 : 0);
}

int tabHostStartTab(bool stored, long long homeTabIndex, int tabCount)
{
    const long long index = stored ? homeTabIndex : 1;
    // A stored 3 with two tabs gives index 1, the last tab; the inner max keeps the upper bound at
    // 0 without tabs.
    return int(std::clamp(index - 1, 0LL, (long long)(std::max(tabCount, 1) - 1)));
}

} // namespace sales_geometry
