// Paints the rows of the report list: the title at the start in the large title style, a
// right arrow at the end (a group's arrow turns down while it is open) and, under every
// top-level row (an open group: under its last entry), the divider.
#pragma once

#include <QStyledItemDelegate>

class ReportRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
