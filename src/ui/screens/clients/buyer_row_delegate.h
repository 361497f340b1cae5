// Paints one row of the buyer list or of the company registry's hits: the initials of the
// name, the name in bold (with the default-discount badge), the address line in grey and
// the small lines under it; at the end the arrow (buyer management) or the add button
// (a company that can be stored as a buyer). All rows share one height.
#pragma once

#include <QAbstractItemView>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

class BuyerRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 90;

    explicit BuyerRowDelegate(QObject *parent = nullptr);

    void setShowArrow(bool show) { m_showArrow = show; }
    void setShowAdd(bool show) { m_showAdd = show; }
    bool showsAdd() const { return m_showAdd; }

    // The view of such rows: this delegate, uniform rows, kinetic scrolling, no frame.
    static void setUp(QListView *view, QAbstractItemModel *model, BuyerRowDelegate *delegate);

    // A row's tap (a click, a double click, Enter) reaches onTap 100 ms later, as the kit's
    // rows answer, and once: a second tap within the double-click time is the same tap.
    static void connectTaps(QAbstractItemView *view, std::function<void(const QModelIndex &)> onTap);

    // Where the add button of a row lies.
    static QRect addButtonRect(const QRect &rowRect);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_showArrow = false;
    bool m_showAdd = false;
};
