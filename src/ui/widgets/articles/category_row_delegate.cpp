/*
 * Paints a category row and tells which part of it a point hits. paint() and hitAt() both take the
 * button places from openRect() and addRect(), so drawing and reacting agree as long as the caller
 * passes hitAt() the same inset rectangle that paint() works with. The only state is whether the
 * rows have buttons.
 */
#include "ui/widgets/articles/category_row_delegate.h"

#include "ui/models/category_list_model.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QPainter>

CategoryRowDelegate::CategoryRowDelegate(bool withButtons, QObject *parent)
    : QStyledItemDelegate(parent), m_withButtons(withButtons)
{
}

QRect CategoryRowDelegate::openRect(const QRect &row) const
{
    // An item at 0, 0 of 600 by 64 is inset to x 4 to 595 and y 2 to 61. The button then starts at
    // x 595 - 44 - 4 = 547 and y 31 - 22 = 9.
    return QRect(row.right() - kButton - 4, row.center().y() - kButton / 2, kButton, kButton);
}

QRect CategoryRowDelegate::addRect(const QRect &row) const
{
    // One button and a gap of 4 to the left: from x 547 to x 499, so the two never overlap.
    return openRect(row).translated(-kButton - 4, 0);
}

CategoryRowDelegate::Hit CategoryRowDelegate::hitAt(const QRect &row, const QPoint &point, bool offersChild) const
{
    if (!m_withButtons)
        return Hit::Row;
    if (openRect(row).contains(point))
        return Hit::Open;
    // On a row that offers no child the free place of the add button counts as the row itself.
    if (offersChild && addRect(row).contains(point))
        return Hit::AddChild;
    return Hit::Row;
}

QSize CategoryRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width can stay 0, since a vertical list gives its rows the width of the view.
    return QSize(0, kRowHeight);
}

void CategoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(4, 2, -4, -2);
    if (option.state.testFlag(QStyle::State_Sunken) || option.state.testFlag(QStyle::State_Selected))
        painter->fillRect(row, theme::surface().darker(106));
    painter->setPen(QColor(0xe0, 0xe0, 0xe0));
    painter->drawLine(row.bottomLeft(), row.bottomRight());

    const bool offersChild = index.data(CategoryListModel::OffersChildRole).toBool();
    // Room for both buttons, 96 in all, is kept even on a row without the add button, so the
    // titles end at one line.
    const int buttons = m_withButtons ? 2 * (kButton + 4) : 0;
    const QRect text(row.left() + 12, row.top() + 4, row.width() - 24 - buttons, row.height() - 8);
    // A row without a valid colour takes the text colour. In the loop below white, of lightness
    // 1.0, falls to about 0.71 after one step and so passes the limit.
    QColor color = index.data(CategoryListModel::ColorRole).value<QColor>();
    if (!color.isValid())
        color = theme::onSurface();
    // A pale tile colour (white, a light yellow) would vanish on the white row: the title
    // takes a darker shade of it.
    while (color.lightnessF() > 0.75)
        color = color.darker(140);
    QFont title = option.font;
    title.setPixelSize(18);
    painter->setFont(title);
    painter->setPen(color);
    // A row of 60 leaves a text height of 52: the title gets 31 and the count 19 below it.
    const QRect titleRect(text.left(), text.top(), text.width(), text.height() * 3 / 5);
    // Cut at the left, so a long path keeps its end.
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(index.data(CategoryListModel::PathRole).toString(),
                                                        Qt::ElideLeft, titleRect.width()));
    QFont small = option.font;
    small.setPixelSize(13);
    painter->setFont(small);
    painter->setPen(theme::onSurface().lighter(160));
    const QRect countRect(text.left(), titleRect.bottom() + 2, text.width(), text.bottom() - titleRect.bottom() - 2);
    painter->drawText(countRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(CategoryListModel::CountRole).toString());

    if (m_withButtons) {
        // The inset of 10 on each side leaves 24 of the button's 44, the size of the icon; the
        // device's pixel ratio keeps it sharp on dense screens.
        const QColor iconColor = theme::primary();
        if (offersChild)
            painter->drawPixmap(addRect(row).adjusted(10, 10, -10, -10),
                                kit::iconPixmap(QStringLiteral("plus"), iconColor, 24, painter->device()->devicePixelRatioF()));
        painter->drawPixmap(openRect(row).adjusted(10, 10, -10, -10),
                            kit::iconPixmap(QStringLiteral("chevron_right"), iconColor, 24,
                                            painter->device()->devicePixelRatioF()));
    }
    painter->restore();
}
