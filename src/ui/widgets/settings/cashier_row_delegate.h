// Paints one cashier card: the name, the edit icon at the end and, for a cashier who is
// not an administrator, the rights icon after it. A tap on an icon asks for that action;
// every row has the same height.
#pragma once

#include <QStyledItemDelegate>

class CashierRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kIconBox = 48;

    explicit CashierRowDelegate(QObject *parent = nullptr);

    // Where the icons of a row stand.
    static QRect editRect(const QRect &row, bool isAdmin);
    static QRect rightsRect(const QRect &row);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void editRequested(int row);
    void rightsRequested(int row);
};
