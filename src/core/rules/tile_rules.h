// The rules of the sales screen's tile grid that need no window: which tile stands in
// which cell, how many cells and columns there are, what a tap on an article tile does,
// how tiles are reordered and where a dropped tile goes.
#pragma once

#include "core/models/internal/legacy_input_data.h"
#include "core/models/shortcut.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

namespace tile_rules {

inline constexpr double kMinTileSize = 75;
inline constexpr double kMaxTileSize = 160;
inline constexpr double kDefaultTileSize = 90;
inline constexpr int kSpacing = 5;
// The kiosk side panel and the gap beside it.
inline constexpr int kSidePanelWidth = 140;
inline constexpr int kSidePanelGap = 8;
// Category content shows at most this many articles.
inline constexpr int kCategoryArticleLimit = 150;
// A window counts as wide from here (or in the large class).
inline constexpr int kWideWidth = 750;

// A group here: no article uuid or the empty one (category and article tiles have one).
bool isGroup(const Shortcut &tile);
// Opened in place as a category's content.
bool isCategory(const Shortcut &tile);
bool isArticle(const Shortcut &tile);
// Tapping opens it (group, category or a tile without uuid).
bool opensLevel(const Shortcut &tile);

// Highest position of the level (absent counts 0; 0 for none).
qint64 maxPosition(const QList<Shortcut> &tiles);
// The first tile in reply order whose position is index + 1, or none.
std::optional<Shortcut> inList(const QList<Shortcut> &tiles, int index);
// The article tiles in ascending position (absent counts 0), stable.
QList<Shortcut> packedArticles(const QList<Shortcut> &tiles);
// The groups of the level in reply order.
QList<Shortcut> groupsOf(const QList<Shortcut> &tiles);

// Cells of the standard grid, or of the packed kiosk grid.
int cellCount(const QList<Shortcut> &tiles, bool kiosk);
// The tile drawn in a cell (none: an empty cell). A tile below position 1 is never drawn.
std::optional<Shortcut> tileAt(const QList<Shortcut> &tiles, int index, bool kiosk);

// Columns for a width: 3 when not expandable, else width / size, at least 1.
int columnCount(double width, double tileSize, bool expandable);
double boundedSize(double size);

// The grid width of the kiosk layout.
double kioskGridWidth(double layoutWidth);
// The width of one column of a grid of that width.
double columnWidth(double gridWidth, int columns);

// ---- selling ----

enum class SaleAction {
    Nothing,       // no article on the tile
    Add,           // straight onto the bill with the quantity below
    AskQuantity,   // the line dialog (a variable-quantity tile, nothing pending)
};

struct SaleDecision
{
    SaleAction action = SaleAction::Nothing;
    double quantity = 0;      // Add: what goes on the bill; AskQuantity: what is proposed
    std::optional<double> price;   // a pending price, else the article's
    double discount = 0;
    bool readScale = false;   // AskQuantity: read the scale first
};

// A tile with no quantity sells 1: selling 0 pieces is never what the cashier meant.
// Only an explicit 0 is a variable-quantity tile.
SaleDecision decideSale(const Shortcut &tile, const LegacyInputData &pending, bool scaleEnabled);

// ---- colours ----

// The tile's colour text read as ARGB without adding an alpha; absent or not hexadecimal
// gives the fallback.
QRgb parseGroupColor(const std::optional<QString> &text, QRgb fallback);
// Lower-case ARGB hex of the 32-bit value, without leading zeros.
QString colorText(QRgb color);

// ---- moving ----

struct PositionChange
{
    Shortcut tile; // with the new position
    qint64 from = 0;
};

// The groups take the same set of positions dealt out in the new order; only the groups
// whose position changes are returned, in list order.
QList<PositionChange> reorder(const QList<Shortcut> &groups, int from, int to);

// The position a tile dropped on a cell gets.
qint64 dropPosition(const QList<Shortcut> &tiles, int cellIndex, bool kiosk);

// The quantity text of the card's strip ("2,5 kg"), none when 0 or 1.
std::optional<QString> quantityStripText(const Shortcut &tile);
// The name band over a picture: 20 characters, then "...".
QString nameBandText(const Shortcut &tile);
// The name font size of a card of that width (100 wide: 16).
double nameFontSize(double width);

} // namespace tile_rules
