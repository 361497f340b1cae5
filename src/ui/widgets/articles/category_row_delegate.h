// Paints one row of the category list: the path in the category's colour, the article
// count under it and, when managing, the add and open buttons at its end. Every row has
// one height.
#pragma once

#include <QStyledItemDelegate>

class CategoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;
    static constexpr int kButton = 44;

    enum class Hit { Row, AddChild, Open };

    explicit CategoryRowDelegate(bool withButtons, QObject *parent = nullptr);

    // Where a point of the row's rectangle lands.
    Hit hitAt(const QRect &row, const QPoint &point, bool offersChild) const;
    QRect addRect(const QRect &row) const;
    QRect openRect(const QRect &row) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_withButtons;
};
