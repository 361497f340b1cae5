// The three tile cards of the sales screen's grids, painted rather than built of widgets,
// so that a level of hundreds of tiles lays out and paints within a frame: an article tile
// (picture or name box, quantity and price strips, name band), a category tile and a group
// tile, which also draws a HoReCa table position.
#pragma once

#include "core/models/shortcut.h"

#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

class QFont;
class QPainter;

namespace tile_cards {

enum class CardKind { Article, Category, Group };
enum class CardIcon { None, Folder, AccountTree, Article, Home, Add, ChevronLeft, Check, Move };

// What one card shows, read from a tile (or position) once, painted many times.
struct CardContent
{
    CardKind kind = CardKind::Group;
    QString name;
    QRgb color = 0;
    // Article cards.
    std::optional<QString> quantityText;
    QString priceText;
    std::optional<QImage> picture;
    std::optional<QString> nameBand;
    // Group cards.
    QString secondLine;
    CardIcon icon = CardIcon::Folder;
    CardIcon extraIcon = CardIcon::None;
};

// fallback: the theme's primary colour, for tiles without one (or with one that is not
// hexadecimal). picture: the article's decoded picture when it is ready.
CardContent articleCard(const Shortcut &tile, const std::optional<QImage> &picture,
                        bool showNameOnImage, QRgb fallback);
CardContent categoryCard(const Shortcut &tile, QRgb fallback);
CardContent groupCard(const std::optional<QString> &name, const std::optional<QString> &color,
                      QRgb fallback, CardIcon icon = CardIcon::Folder,
                      CardIcon extraIcon = CardIcon::None, const QString &secondLine = {});

void paintCard(QPainter &painter, const QRectF &rect, const CardContent &card);
// A card name's lines as drawn: wrapped between words only, at most maxLines; a word wider
// than the line, and the last line when text is left over, end in an ellipsis.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines);
// A line icon of the cards and kiosk buttons in a square.
void paintIcon(QPainter &painter, const QRectF &square, CardIcon icon, const QColor &color);

} // namespace tile_cards
