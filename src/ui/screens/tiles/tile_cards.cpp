// Painting the tile cards.
#include "ui/screens/tiles/tile_cards.h"

#include "core/text/number_texts.h"
#include "core/rules/tile_rules.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tile_cards {

namespace {

// Shared by whole cards and by the strips' rounded ends; the two must match or the strips would
// stick out at the card's corners.
constexpr qreal kRadius = 5;
constexpr qreal kMargin = 5;
constexpr qreal kStripHeight = 20;

QFont sized(qreal pixels, bool bold = false)
{
    QFont font;
    // The size is cut to whole pixels and kept at 1 or more, because Qt refuses a pixel size of
    // zero or less.
    font.setPixelSize(std::max(1, int(pixels)));
    font.setBold(bold);
    return font;
}

// Up to maxLines lines of centred text in the box, wrapped between words.
void drawWrapped(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                 int maxLines, Qt::Alignment vertical = Qt::AlignVCenter)
{
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    painter.setFont(font);
    const qreal lineHeight = QFontMetricsF(font).height();
    // Only whole lines count: a box 50 high with lines of 20 takes two, even when maxLines is 3.
    // One line is drawn even in a box too low for it.
    const int fit = std::max(1, std::min(maxLines, int(box.height() / lineHeight)));
    const QStringList lines = wrapLines(text, font, box.width(), fit);
    const qreal total = lines.size() * lineHeight;
    qreal y = box.top();
    // If that single line is taller than the box, the offset turns negative and the line spills
    // out equally above and below.
    if (vertical & Qt::AlignVCenter)
        y = box.top() + (box.height() - total) / 2;
    else if (vertical & Qt::AlignBottom)
        y = box.bottom() - total;
    for (const QString &line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

// Walks the outline clockwise from the left edge. Qt measures arc angles counter-clockwise from
// three o'clock, hence the sweeps of -90. An end whose flag is false gets square corners, so a
// strip can follow the card's curve on one side and stay straight on the other.
QPainterPath rounded(const QRectF &rect, bool top, bool bottom)
{
    QPainterPath path;
    const qreal r = kRadius;
    path.moveTo(rect.left(), rect.top() + (top ? r : 0));
    if (top)
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - (top ? r : 0), rect.top());
    if (top)
        path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - (bottom ? r : 0));
    if (bottom)
        path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(rect.left() + (bottom ? r : 0), rect.bottom());
    if (bottom)
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.closeSubpath();
    return path;
}

// Paints in layers, back to front: the picture or the coloured name box, then the price strip, the
// quantity strip and the name band. Pen and font are left changed; paintCard restores them.
void paintArticle(QPainter &painter, const QRectF &rect, const CardContent &card)
{
    // A null image counts as no picture, which also keeps the zero image size out of the divisions
    // below.
    const bool withPicture = card.picture && !card.picture->isNull();
    if (withPicture) {
        QPainterPath clip;
        clip.addRoundedRect(rect, kRadius, kRadius);
        // White underneath, so that transparent parts of a picture do not show what lies behind
        // the card.
        painter.fillPath(clip, Qt::white);
        // The clip is for the picture only; restore() takes it away before the strips are painted.
        painter.save();
        painter.setClipPath(clip);
        // Scaled to cover the cell.
        const QSizeF image = card.picture->size();
        // The larger ratio makes the picture fill both directions, and the excess is cut evenly
        // from both sides. A 200x100 picture in a 100x100 cell has ratios 0.5 and 1, so the scale
        // is 1 and the source is the middle 100x100, starting at x = 50.
        const qreal scale = std::max(rect.width() / image.width(), rect.height() / image.height());
        const QSizeF shown(rect.width() / scale, rect.height() / scale);
        const QRectF source((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2,
                            shown.width(), shown.height());
        painter.drawImage(rect, *card.picture, source);
        painter.restore();
    } else {
        QPainterPath box;
        box.addRoundedRect(rect, kRadius, kRadius);
        painter.fillPath(box, QColor::fromRgba(card.color));
        painter.setPen(Qt::white);
        // Lifted off the bottom, so that the strips do not cover it.
        const qreal lift = card.quantityText ? 25 + kStripHeight : 25;
        // On a card 120 high the name gets 120 - 5 - 50 = 65 pixels with a quantity strip, and 85
        // without one.
        const QRectF inner = rect.adjusted(kMargin, kMargin, -kMargin, -kMargin - lift);
        drawWrapped(painter, inner, card.name, sized(tile_rules::nameFontSize(rect.width())), 3);
    }
    // Over a picture the strips are half transparent, so that it shows through; over the plain box
    // they are solid.
    const qreal opacity = withPicture ? 0.5 : 1.0;
    qreal bottom = rect.bottom();
    // Price strip, then the quantity strip above it.
    const QRectF price(rect.left(), bottom - kStripHeight, rect.width(), kStripHeight);
    QColor white(Qt::white);
    white.setAlphaF(opacity);
    painter.fillPath(rounded(price, false, true), white);
    painter.setFont(sized(13, true));
    painter.setPen(QColor(0x21, 0x21, 0x21));
    painter.drawText(price, Qt::AlignCenter, card.priceText);
    // Moves the base up for the next strip: with a bottom edge at 120 the price takes 100 to 120
    // and the quantity 80 to 100.
    bottom -= kStripHeight;
    if (card.quantityText) {
        QColor strip = QColor::fromRgba(card.color);
        strip.setAlphaF(opacity);
        const QRectF quantity(rect.left(), bottom - kStripHeight, rect.width(), kStripHeight);
        // A plain rectangle will do, as this strip lies above the card's rounded corners.
        painter.fillRect(quantity, strip);
        painter.setPen(Qt::white);
        // The painter still has the bold 13 pixel font of the price strip, and the text is
        // measured with that same font before it is cut.
        painter.drawText(quantity, Qt::AlignCenter,
                         QFontMetricsF(painter.font()).elidedText(*card.quantityText, Qt::ElideRight,
                                                                  quantity.width()));
    }
    // Without a picture the name is already in the box, so the band would repeat it.
    if (withPicture && card.nameBand) {
        const QRectF band(rect.left(), rect.top(), rect.width(), kStripHeight);
        painter.fillPath(rounded(band, true, false), white);
        QFont font = sized(13, true);
        // Scaled down to fit the width.
        const qreal wide = QFontMetricsF(font).horizontalAdvance(*card.nameBand);
        // Leaves 4 pixels free. In a band 100 wide, a name measuring 120 gets 13 * 96 / 120 =
        // 10.4, cut to 10 pixels. The size stops at 6, so a very long name can still be wider than
        // the band. The test for a positive width keeps the division away from zero.
        if (wide > band.width() - 4 && wide > 0)
            font.setPixelSize(std::max(6, int(13 * (band.width() - 4) / wide)));
        painter.setFont(font);
        painter.setPen(QColor(0x21, 0x21, 0x21));
        painter.drawText(band, Qt::AlignCenter, *card.nameBand);
    }
}

// Paints both category and group cards: the name on top, the icon at the bottom left and, if set,
// a larger extra icon at the bottom right.
void paintBox(QPainter &painter, const QRectF &rect, const CardContent &card)
{
    QPainterPath box;
    box.addRoundedRect(rect, kRadius, kRadius);
    painter.fillPath(box, QColor::fromRgba(card.color));
    const QRectF inner = rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const qreal iconRow = 24;
    // Keeps 24 + 12 = 36 pixels free below the text, exactly the height of the extra icon. A card
    // 120 high has 110 inside its margins, which leaves 74 for the name.
    const QRectF text(inner.left(), inner.top(), inner.width(), inner.height() - iconRow - 12);
    painter.setPen(Qt::white);
    const QFont nameFont = sized(tile_rules::nameFontSize(rect.width()));
    // With a second line, the name and that line share the text area half and half. A category
    // ignores secondLine even when it is set.
    if (card.kind == CardKind::Group && !card.secondLine.isEmpty()) {
        const QRectF upper(text.left(), text.top(), text.width(), text.height() / 2);
        const QRectF lower(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
        drawWrapped(painter, upper, card.name, nameFont, 3);
        const QFont second = sized(16, true);
        painter.setFont(second);
        painter.setPen(Qt::white);
        // The second line is never wrapped; what does not fit the width ends in an ellipsis.
        painter.drawText(lower, Qt::AlignCenter,
                         QFontMetricsF(second).elidedText(card.secondLine, Qt::ElideRight, lower.width()));
    } else {
        drawWrapped(painter, text, card.name, nameFont, 3);
    }
    const QRectF iconRect(inner.left(), inner.bottom() - iconRow, iconRow, iconRow);
    paintIcon(painter, iconRect,
              card.kind == CardKind::Category ? CardIcon::AccountTree : card.icon, Qt::white);
    if (card.extraIcon != CardIcon::None)
        paintIcon(painter, QRectF(inner.right() - 36, inner.bottom() - 36, 36, 36), card.extraIcon,
                  Qt::white);
}

} // namespace

// Lets QTextLayout find the line breaks, notes each line as a start and a length, then cuts those
// pieces out of the text. Empty text, no width or a maxLines below 1 gives an empty list, so
// callers draw nothing.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList out;
    if (text.isEmpty() || width <= 0 || maxLines < 1)
        return out;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    // Never inside a word: "Безалкохолна" stays whole or is cut with an ellipsis.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    while (spans.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line takes in its text only once its width is set, so start and length must be read
        // after this.
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    // One more line is asked for just to learn whether text is left over; it must happen before
    // endLayout().
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    for (qsizetype i = 0; i < spans.size(); ++i) {
        // A wrapped line carries the space it was broken at, which would count towards its width
        // and shift the centring.
        QString segment = text.mid(spans.at(i).first, spans.at(i).second).trimmed();
        // The ellipsis is added before cutting, so that the last line shows one even when its own
        // words fit; elidedText then shortens the line if the added sign makes it too wide. Other
        // lines are cut only when a single long word exceeds the width.
        if (i == spans.size() - 1 && more)
            segment = metrics.elidedText(segment + QStringLiteral("…"), Qt::ElideRight, width);
        else if (metrics.horizontalAdvance(segment) > width)
            segment = metrics.elidedText(segment, Qt::ElideRight, width);
        out.append(segment);
    }
    return out;
}

CardContent articleCard(const Shortcut &tile, const std::optional<QImage> &picture,
                        bool showNameOnImage, QRgb fallback)
{
    CardContent card;
    card.kind = CardKind::Article;
    card.name = tile.name.value_or(QString());
    card.color = tile_rules::parseGroupColor(tile.color, fallback);
    card.quantityText = tile_rules::quantityStripText(tile);
    // A tile whose article is not loaded shows the price text for 0.
    card.priceText = getDoubleInPriceFormat(tile.article ? tile.article->price : 0.0);
    // Both picture and nameBand stay unset without a usable image, and paintArticle then falls
    // back to the coloured box with the name in it.
    if (picture && !picture->isNull()) {
        card.picture = picture;
        if (showNameOnImage)
            card.nameBand = tile_rules::nameBandText(tile);
    }
    return card;
}

CardContent categoryCard(const Shortcut &tile, QRgb fallback)
{
    CardContent card;
    card.kind = CardKind::Category;
    card.name = tile.name.value_or(QString());
    card.color = tile_rules::parseGroupColor(tile.color, fallback);
    // Keeps the content consistent; paintBox picks this icon for the category kind by itself.
    card.icon = CardIcon::AccountTree;
    return card;
}

// Takes loose values instead of a Shortcut, so that a caller can pass data from another kind of
// record or from a form not yet saved. A missing name becomes empty text, which paints nothing.
CardContent groupCard(const std::optional<QString> &name, const std::optional<QString> &color,
                      QRgb fallback, CardIcon icon, CardIcon extraIcon, const QString &secondLine)
{
    CardContent card;
    card.kind = CardKind::Group;
    card.name = name.value_or(QString());
    card.color = tile_rules::parseGroupColor(color, fallback);
    card.icon = icon;
    card.extraIcon = extraIcon;
    card.secondLine = secondLine;
    return card;
}

void paintCard(QPainter &painter, const QRectF &rect, const CardContent &card)
{
    // The painters below change pen, font and render hints freely; this pair lets a caller draw
    // many cards with one painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (card.kind == CardKind::Article)
        paintArticle(painter, rect, card);
    else
        paintBox(painter, rect, card);
    painter.restore();
}

// Each shape is given in fractions of the inner square r, so the icon scales to any size. The
// painter's state is restored at the end, and None draws nothing.
void paintIcon(QPainter &painter, const QRectF &square, CardIcon icon, const QColor &color)
{
    if (icon == CardIcon::None)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = square.width();
    // The margin gives the thick strokes room inside the square: a side of 24 loses 2.88 on each
    // edge and leaves 18.24.
    const QRectF r = square.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12);
    // The stroke grows with the icon, 3 pixels for a side of 36 and 2 for 24, but never gets
    // thinner than 1.5.
    QPen pen(color, std::max<qreal>(1.5, s / 12));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal w = r.width(), h = r.height(), x = r.left(), y = r.top();
    switch (icon) {
    case CardIcon::Folder: {
        QPainterPath p;
        p.moveTo(x, y + h * 0.2);
        p.lineTo(x + w * 0.4, y + h * 0.2);
        p.lineTo(x + w * 0.5, y + h * 0.32);
        p.lineTo(x + w, y + h * 0.32);
        p.lineTo(x + w, y + h * 0.9);
        p.lineTo(x, y + h * 0.9);
        p.closeSubpath();
        // The folder is the one filled shape; the others keep the empty brush set above and are
        // outlines.
        painter.setBrush(color);
        painter.drawPath(p);
        break;
    }
    case CardIcon::AccountTree:
        painter.drawRect(QRectF(x, y, w * 0.35, h * 0.3));
        painter.drawRect(QRectF(x + w * 0.65, y + h * 0.05, w * 0.35, h * 0.25));
        painter.drawRect(QRectF(x + w * 0.65, y + h * 0.7, w * 0.35, h * 0.25));
        painter.drawLine(QPointF(x + w * 0.35, y + h * 0.15), QPointF(x + w * 0.65, y + h * 0.15));
        // The trunk drops from the upper connecting line at 0.15 to 0.82 of the height, where the
        // next line joins it to the lower box.
        painter.drawLine(QPointF(x + w * 0.5, y + h * 0.15), QPointF(x + w * 0.5, y + h * 0.82));
        painter.drawLine(QPointF(x + w * 0.5, y + h * 0.82), QPointF(x + w * 0.65, y + h * 0.82));
        break;
    case CardIcon::Article:
        painter.drawRoundedRect(QRectF(x + w * 0.1, y, w * 0.8, h), 2, 2);
        // Lines of text at a quarter, a half and three quarters of the sheet's height.
        for (int i = 1; i <= 3; ++i)
            painter.drawLine(QPointF(x + w * 0.28, y + h * 0.25 * i), QPointF(x + w * 0.72, y + h * 0.25 * i));
        break;
    case CardIcon::Home: {
        QPainterPath p;
        p.moveTo(x, y + h * 0.45);
        p.lineTo(x + w / 2, y);
        p.lineTo(x + w, y + h * 0.45);
        painter.drawPath(p);
        painter.drawRect(QRectF(x + w * 0.18, y + h * 0.42, w * 0.64, h * 0.58));
        break;
    }
    case CardIcon::Add:
        painter.drawLine(QPointF(x + w / 2, y), QPointF(x + w / 2, y + h));
        painter.drawLine(QPointF(x, y + h / 2), QPointF(x + w, y + h / 2));
        break;
    case CardIcon::ChevronLeft:
        painter.drawPolyline(QPolygonF({QPointF(x + w * 0.65, y + h * 0.1), QPointF(x + w * 0.3, y + h / 2),
                                        QPointF(x + w * 0.65, y + h * 0.9)}));
        break;
    case CardIcon::Check:
        painter.drawPolyline(QPolygonF({QPointF(x + w * 0.1, y + h * 0.55), QPointF(x + w * 0.4, y + h * 0.85),
                                        QPointF(x + w * 0.9, y + h * 0.2)}));
        break;
    case CardIcon::Move:
        painter.drawLine(QPointF(x + w / 2, y), QPointF(x + w / 2, y + h));
        painter.drawLine(QPointF(x, y + h / 2), QPointF(x + w, y + h / 2));
        // Four arrowheads follow, up, down, left and right, each with its tip on an end of the
        // cross.
        painter.drawPolyline(QPolygonF({QPointF(x + w * 0.35, y + h * 0.15), QPointF(x + w / 2, y), QPointF(x + w * 0.65, y + h * 0.15)}));
        painter.drawPolyline(QPolygonF({QPointF(x + w * 0.35, y + h * 0.85), QPointF(x + w / 2, y + h), QPointF(x + w * 0.65, y + h * 0.85)}));
        painter.drawPolyline(QPolygonF({QPointF(x + w * 0.15, y + h * 0.35), QPointF(x, y + h / 2), QPointF(x + w * 0.15, y + h * 0.65)}));
        painter.drawPolyline(QPolygonF({QPointF(x + w * 0.85, y + h * 0.35), QPointF(x + w, y + h / 2), QPointF(x + w * 0.85, y + h * 0.65)}));
        break;
    // Already returned above; the case keeps the switch covering the whole enum.
    case CardIcon::None:
        break;
    }
    painter.restore();
}

} // namespace tile_cards
