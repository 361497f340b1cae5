// Paints one sent e-mail: the document number in bold with its status at the end (red
// "failed", green "sent"), the recipient, the type and time, and a failure's reason.
#pragma once

#include <QStyledItemDelegate>

class EmailLogDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
