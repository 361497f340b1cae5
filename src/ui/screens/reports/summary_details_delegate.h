// Paints the rows of SummaryDetailsModel: a heading in the large title style, or a card
// with its title and subtitle.
#pragma once

#include <QStyledItemDelegate>

class SummaryDetailsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
