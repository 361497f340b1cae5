/*
 * Draws the rows of a two-level list, all at one fixed height. What a row is follows from the
 * model: without user data it is a group, with a parent it is an entry of one. These two facts and
 * the view's open state decide the arrow's direction and where a divider goes.
 */
#include "ui/screens/reports/report_row_delegate.h"

#include "ui/utils/theme.h"

#include <QPainter>
#include <QStyle>
#include <QTransform>

namespace {

constexpr int kRowHeight = 52;
constexpr int kArrow = 24;

} // namespace

QSize ReportRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), kRowHeight};
}

void ReportRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, option.palette.color(QPalette::AlternateBase));
    QFont font = option.font;
    font.setPixelSize(18);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    // Keeps 24 + 24 = 48 pixels free at the right: 16 for the margin, 24 for the arrow and 8 as a
    // gap, so an elided title does not touch the arrow.
    const QRect text = rect.adjusted(16, 0, -(kArrow + 24), 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, text.width()));
    const bool group = !index.data(Qt::UserRole).isValid();
    const bool open = option.state & QStyle::State_Open;
    QPixmap arrow = theme::iconPixmap(QStringLiteral("chevron_right"), theme::primary(), kArrow);
    // The icon points right, and with y growing downwards a positive angle turns it clockwise. A
    // closed group's arrow therefore points down, an open group's up, and a plain row's stays to
    // the right.
    if (group)
        arrow = arrow.transformed(QTransform().rotate(open ? -90 : 90), Qt::SmoothTransformation);
    // On a dense screen a pixmap has more pixels than the space it covers: 48 pixels at a ratio of
    // 2 take up 24. Placing it by raw pixels would shift it left and up.
    const QSize logical = arrow.deviceIndependentSize().toSize();
    painter->drawPixmap(QPoint(rect.right() - 16 - logical.width(), rect.center().y() - logical.height() / 2),
                        arrow);
    // An open group's divider follows its last entry.
    const bool lastOfGroup = index.parent().isValid()
                             && index.row() == index.model()->rowCount(index.parent()) - 1;
    // A closed group or plain top-level row has the line under itself; an open group leaves it to
    // its last entry. With three entries that is row 2, equal to 3 - 1.
    if ((!index.parent().isValid() && !(group && open)) || lastOfGroup) {
        QPen pen(option.palette.color(QPalette::Mid));
        pen.setWidthF(1.2);
        painter->setPen(pen);
        painter->drawLine(QPointF(rect.left(), rect.bottom() + 0.4), QPointF(rect.right(), rect.bottom() + 0.4));
    }
    painter->restore();
}
