/*
 * Paints list rows as rounded cards with two elided text lines, and measures them by the same
 * rules. The measuring and the painting share the fonts, the gap and the padding, so a change to
 * one has to be carried into the other. Nothing is kept between rows except the role of the second
 * line.
 */
#include "ui/widgets/primitives/card_item_delegate.h"

#include <QPainter>

namespace {

// Taken off each side of the row, so two adjacent cards stand 8 pixels apart.
constexpr int kGap = 4;        // between cards
constexpr int kPadding = 14;   // inside a card
constexpr qreal kRadius = 10;

QFont titleFont(const QStyleOptionViewItem &option)
{
    QFont f = option.font;
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont subtitleFont(const QStyleOptionViewItem &option)
{
    QFont f = option.font;
    f.setPixelSize(14);
    return f;
}

} // namespace

CardItemDelegate::CardItemDelegate(int subtitleRole, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_subtitleRole(subtitleRole)
{
}

QSize CardItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // With text heights of 19 and 17 this gives 2 * (4 + 14) + 19 + 4 + 17 = 76. The 4 between the
    // lines must match the one in paint().
    const int h = 2 * (kGap + kPadding) + QFontMetrics(titleFont(option)).height() + 4
                  + QFontMetrics(subtitleFont(option)).height();
    return {option.rect.width(), std::max(h, 56)};
}

void CardItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses one painter for many rows, so the pen, brush, font and hint set here must not
    // leak out.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(kGap, kGap, -kGap, -kGap);
    p->setPen(QPen(option.palette.color(QPalette::Mid), 0.5));
    p->setBrush(option.palette.color(QPalette::Base));
    p->drawRoundedRect(card, kRadius, kRadius);

    const QRect text = card.toRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFont tf = titleFont(option);
    const QFontMetrics tm(tf);
    p->setFont(tf);
    p->setPen(option.palette.color(QPalette::Text));
    // drawText() at a point takes the baseline, so the ascent is added to the top of the text
    // area.
    p->drawText(text.topLeft() + QPoint(0, tm.ascent()),
                tm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    const QFont sf = subtitleFont(option);
    const QFontMetrics sm(sf);
    p->setFont(sf);
    p->setPen(option.palette.color(QPalette::PlaceholderText));
    p->drawText(text.topLeft() + QPoint(0, tm.height() + 4 + sm.ascent()),
                sm.elidedText(index.data(m_subtitleRole).toString(), Qt::ElideRight, text.width()));
    p->restore();
}
