// Draws each row of a list view as a card: a rounded white surface with the row's text
// (Qt::DisplayRole) over a grey second line (the role given). Rows share one height.
#pragma once

#include <QStyledItemDelegate>

class CardItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CardItemDelegate(int subtitleRole, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_subtitleRole;
};
