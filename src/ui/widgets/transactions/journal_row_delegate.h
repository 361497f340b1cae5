// Paints one receipt of the journal: its number and amount, then its types and local time,
// over a divider. Every row has the same height, so a long journal lays out at once.
#pragma once

#include <QStyledItemDelegate>

class JournalRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 58;

    explicit JournalRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
