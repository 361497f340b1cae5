// The stock editor's arithmetic: the resulting stock of each mode, what may be stored, how a
// change made elsewhere meanwhile is taken in, and the line the stock log gets.
#pragma once

#include "core/models/article.h"

#include <QString>

#include <optional>

namespace stock_rules {

enum class Mode { Add, Sub, Set };

// "add", "sub", "set"; none for anything else.
std::optional<Mode> modeFromText(const QString &text);
QString titleKey(Mode mode);

// The stock a save stores: current + entry, current - entry, or the entry.
double result(Mode mode, double current, double entry);

// The typed quantity: "." dropped, "," as the point, U+2212 as "-"; none when empty or no
// number.
std::optional<double> readEntry(const QString &text);

inline constexpr double kMaxStock = 10'000'000;
// The keypad types at most this many characters into the price and the quantity.
inline constexpr int kPriceKeypadLength = 14;
inline constexpr int kQuantityKeypadLength = 15;

enum class StoreCheck {
    Ok,
    NoEntry,  // "errorAmount": nothing typed, or not above 0 (in "set" a 0 is a count)
    TooLarge, // "errorQuantity": the result is above 10,000,000
};
StoreCheck checkStore(Mode mode, const std::optional<double> &entry, double resulting);

// What to store when the article, read again just before the save, no longer has the stock
// that was shown. Adding and taking out apply the entry to the stock as it is now; a count
// replaces it, so the cashier is asked first (ask).
struct Merge
{
    double qty = 0;
    bool ask = false;
};
Merge merge(Mode mode, double shown, double now, double entry);

// The line the stock log gets after a stored change.
QString logLine(const Article &article, double qty);

} // namespace stock_rules
