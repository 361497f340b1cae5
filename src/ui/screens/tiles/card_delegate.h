// Paints one cell of a card grid: the card from a cache of pictures (a card is laid out
// and painted once, then copied while the grid scrolls), the move handle in edit mode, the
// default-table checkbox, the current table's frame, the drop target and the keyboard
// focus; an empty cell is a faint outline.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class CardGridView;

class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CardDelegate(CardGridView *view);

    void setEdge(int edge);
    int edge() const { return m_edge; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The card of the row as painted, at the current edge.
    QPixmap cardPixmap(const QModelIndex &index, qreal dpr) const;
    void forget(int first, int last);
    void forgetAll();

    // Parts of a cell, in the cell's coordinates.
    static QRectF handleRect(const QRectF &cell);
    static QRectF checkboxRect(const QRectF &cell);

private:
    CardGridView *m_view;
    int m_edge = 90;
    mutable QHash<int, QPixmap> m_pictures;
};
