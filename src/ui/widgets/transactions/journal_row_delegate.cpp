/*
 * Draws a row as two lines of text inside an inset rectangle, taking the texts from the model's
 * roles. On both lines the right-hand text is measured and drawn whole, and the left-hand one is
 * elided into what remains.
 */
#include "ui/widgets/transactions/journal_row_delegate.h"

#include "ui/models/journal_list_model.h"
#include "ui/utils/theme.h"

#include <QPainter>

JournalRowDelegate::JournalRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize JournalRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {100, kRowHeight};
}

void JournalRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect;
    if (option.state.testFlag(QStyle::State_Selected) || option.state.testFlag(QStyle::State_Sunken))
        painter->fillRect(row, theme::surface().darker(106));
    // A 58 high row leaves 58 - 12 = 46, two lines of 23. With an odd height the lower line takes
    // the spare pixel.
    const QRect content = row.adjusted(8, 6, -8, -6);
    const int half = content.height() / 2;
    const QRect top(content.left(), content.top(), content.width(), half);
    const QRect bottom(content.left(), content.top() + half, content.width(), content.height() - half);

    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(theme::onSurface());
    const QString amount = index.data(JournalListModel::AmountTextRole).toString();
    // Measured after the bold font is set, since the metrics follow the painter's current font. In
    // a 284 wide line an amount of 60 leaves 284 - 60 - 12 = 212 for the number.
    const int amountWidth = painter->fontMetrics().horizontalAdvance(amount);
    painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter, amount);
    painter->drawText(top.adjusted(0, 0, -amountWidth - 12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(JournalListModel::NumberRole).toString(),
                                                        Qt::ElideMiddle, top.width() - amountWidth - 12));

    painter->setFont(option.font);
    QColor secondary = theme::onSurface();
    secondary.setAlphaF(0.7);
    painter->setPen(secondary);
    const QString time = index.data(JournalListModel::TimeTextRole).toString();
    const int timeWidth = painter->fontMetrics().horizontalAdvance(time);
    painter->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, time);
    painter->drawText(bottom.adjusted(0, 0, -timeWidth - 12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(JournalListModel::TypesTextRole).toString(),
                                                        Qt::ElideRight, bottom.width() - timeWidth - 12));

    // QRect::bottom() is top + height - 1: for a row from 0 to 58 the strip runs from 56.8 to 58.0
    // and ends at the row's edge.
    painter->fillRect(QRectF(row.left(), row.bottom() - 0.2, row.width(), 1.2), QColor(0xd0, 0xd0, 0xd0));
    painter->restore();
}
