// Paints one row of the article list: the article's picture or initials (with the stock
// strip when asked), its description, and the arrow outside the sale mode. All rows share
// one height, so the view lays out 500 rows without measuring them.
#pragma once

#include <QStyledItemDelegate>

class ArticleRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 71;

    explicit ArticleRowDelegate(QObject *parent = nullptr);

    // The stock strip along the avatar's bottom edge.
    void setShowQuantity(bool show) { m_showQuantity = show; }
    void setShowArrow(bool show) { m_showArrow = show; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_showQuantity = false;
    bool m_showArrow = true;
};
