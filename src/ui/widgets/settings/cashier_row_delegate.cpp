/*
 * Draws a cashier row as a rounded card with icons and turns mouse releases on those icons into
 * signals. paint and editorEvent both get the icon places from editRect and rightsRect, using the
 * full row rectangle and the admin flag, so the drawn icon and its tap area stay together. Name
 * and flag are read from the index each time; the delegate holds no state.
 */
#include "ui/widgets/settings/cashier_row_delegate.h"

#include "ui/models/cashier_list_model.h"
#include "ui/utils/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CashierRowDelegate::CashierRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// For a row at 0,0 of 400 by 60, right() is 399 and the centre y is 29, so the box starts at x
// 343, y 5.
QRect CashierRowDelegate::rightsRect(const QRect &row)
{
    return QRect(row.right() - 8 - kIconBox, row.center().y() - kIconBox / 2, kIconBox, kIconBox);
}

// An administrator has no rights icon, so edit takes the end place. Otherwise it moves left by 58,
// in the same example from x 343 to 285.
QRect CashierRowDelegate::editRect(const QRect &row, bool isAdmin)
{
    const QRect end = rightsRect(row);
    return isAdmin ? end : end.translated(-(kIconBox + 10), 0);
}

QSize CashierRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(0, kRowHeight); // as wide as the view
}

void CashierRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(4, 3, -4, -3);
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    painter->fillPath(path, option.palette.base());
    painter->setPen(option.palette.mid().color());
    painter->drawPath(path);

    const bool isAdmin = index.data(CashierListModel::IsAdminRole).toBool();
    const QRect edit = editRect(option.rect, isAdmin);
    const QColor iconColour = option.palette.color(QPalette::Highlight);
    // Half of the 24 pixel icon is subtracted to centre it; the 48 pixel box around it is the
    // larger tap area.
    painter->drawPixmap(edit.center() - QPoint(12, 12), theme::svgPixmap(QStringLiteral(":/assets/images/kit/edit.svg"), iconColour, 24,
                                         painter->device()->devicePixelRatioF()));
    if (!isAdmin)
        painter->drawPixmap(rightsRect(option.rect).center() - QPoint(12, 12),
                            theme::iconPixmap(QStringLiteral("account_circle"), iconColour));

    painter->setPen(option.palette.text().color());
    // Leaves 16 pixels before the name and 8 before the edit box: with edit at 285 and the card at
    // 4, the text starts at 20 and is 257 wide.
    const QRect text = QRect(card.left() + 16, card.top(), edit.left() - card.left() - 24, card.height());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

bool CashierRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The flag decides what a tap at the end of the row means: edit for an administrator,
        // rights for others.
        const bool isAdmin = index.data(CashierListModel::IsAdminRole).toBool();
        if (editRect(option.rect, isAdmin).contains(at)) {
            Q_EMIT editRequested(index.row());
            return true;
        }
        if (!isAdmin && rightsRect(option.rect).contains(at)) {
            Q_EMIT rightsRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
