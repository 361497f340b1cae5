// The sizes of the sales screen's parts, from the space they get. Pure functions, so the
// layouts and their tests share one rule.
#pragma once

namespace sales_geometry {

// The entry form's keypad and buttons for a form of W x H.
struct KeypadSizes
{
    double keyWidth = 0;
    double keyHeight = 0;
    double buttonHeight = 0;
    double buttonWidth = 0;
};
KeypadSizes keypadSizes(double width, double height, bool maxSizeKeyboard, bool horecaButton);

// Three columns of a large window in the standard layout: bill panel, entry form, tabs.
struct Columns
{
    double bill = 0;
    double entry = 0;
    double tabs = 0;
};
Columns standardColumns(double width);
// The expandable large layout; a part that is not shown has width 0.
Columns expandableColumns(double width, bool showInputBill, bool showLists);

// The medium layout: the bill panel on the left, the tabs over the entry form on the right.
struct MediumLayout
{
    double billWidth = 0;
    double billHeight = 0;
    double rightWidth = 0;
    double tabsHeight = 0;
    double entryHeight = 0; // 0 without the entry form
};
MediumLayout mediumLayout(double width, double height, bool showInputBill);

// The tab pages below the 48-pixel header.
double tabPagesHeight(double height);

// The narrow page's bottom row.
double totalButtonHeight(double windowHeight); // also the HoReCa button's height
double totalButtonWidth(double windowWidth, bool horeca);

// The tab the host opens on: "homeTabIndex" counted from 1 there (absent 1).
int tabHostStartTab(bool stored, long long homeTabIndex, int tabCount);

} // namespace sales_geometry
