/*
 * Draws a buyer or company row by hand and turns the view's several tap signals into one delayed
 * call. paint() works from left to right and top to bottom: card, avatar, name with badge,
 * address, details, then the add sign or the arrow. The text column is narrowed beforehand by the
 * room the trailing sign needs. The row height is fixed, so whatever does not fit is elided or
 * dropped instead of growing the row.
 */
#include "ui/screens/clients/buyer_row_delegate.h"

#include "ui/models/client_list_model.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/article_avatar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <memory>

BuyerRowDelegate::BuyerRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize BuyerRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width falls back to 300 when the view has not been laid out yet and hands in an empty
    // rectangle.
    return {option.rect.width() > 0 ? option.rect.width() : 300, kRowHeight};
}

void BuyerRowDelegate::setUp(QListView *view, QAbstractItemModel *model, BuyerRowDelegate *delegate)
{
    view->setModel(model);
    // The view does not take ownership of the delegate, so the caller has to keep it alive, for
    // instance through its parent.
    view->setItemDelegate(delegate);
    // Lets the view measure one row for the whole list; this holds only while sizeHint() gives
    // every row the same height.
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->viewport()->setAutoFillBackground(false);
    kit::enableKineticScroll(view);
}

void BuyerRowDelegate::connectTaps(QAbstractItemView *view, std::function<void(const QModelIndex &)> onTap)
{
    // Shared by the three connections below, since one gesture can raise more than one of their
    // signals. A copy in each would let the same tap through again.
    auto last = std::make_shared<QElapsedTimer>();
    const auto tap = [view, last, onTap](const QModelIndex &index) {
        // Time counts from the last accepted tap, and a dropped one does not restart it. With an
        // interval of 400 ms, taps at 0, 300 and 450 ms give two calls: the first and the third.
        if (last->isValid() && last->elapsed() < QApplication::doubleClickInterval())
            return;
        last->start();
        // The model may change during the 100 ms. A persistent index follows its row, or turns
        // invalid when the row is removed, and then no call is made.
        const QPersistentModelIndex row(index);
        // The view is the timer's context, so a view destroyed in the meantime cancels the call.
        QTimer::singleShot(100, view, [row, onTap] {
            if (row.isValid())
                onTap(row);
        });
    };
    QObject::connect(view, &QAbstractItemView::clicked, view, tap);
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, tap);
    QObject::connect(view, &QAbstractItemView::activated, view, tap);
}

QRect BuyerRowDelegate::addButtonRect(const QRect &rowRect)
{
    const int side = kit::kMinTouch;
    // paint() passes the card, already inset by 4 at the right. A rectangle computed from the
    // whole item lies 4 pixels further right than the painted sign.
    return {rowRect.right() - side - 6, rowRect.center().y() - side / 2, side, side};
}

void BuyerRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(4, 2, -4, -2);
    QColor background = theme::surface();
    if (option.state.testFlag(QStyle::State_Sunken) || option.state.testFlag(QStyle::State_HasFocus))
        background = background.darker(106);
    painter->setPen(QColor(0xe0, 0xe0, 0xe0));
    painter->setBrush(background);
    painter->drawRoundedRect(row, 8, 8);

    const QString name = index.data(Qt::DisplayRole).toString();
    const int side = 60;
    const QRectF square(row.left() + 8, row.center().y() - side / 2.0, side, side);
    ArticleAvatar::paint(painter, square, name, theme::primary(), true, nullptr, option.font);

    const int trailing = (m_showArrow || m_showAdd) ? kit::kMinTouch + 8 : 0;
    // With the card's left edge at 4 the avatar spans 12 to 72 and the text starts at 82. The 18
    // taken off the width is that gap of 10 plus a margin of 8 at the right, before the trailing
    // room.
    QRect content(int(square.right()) + 10, row.top() + 6, row.right() - int(square.right()) - 18 - trailing,
                  row.height() - 12);

    QFont bold = option.font;
    bold.setBold(true);
    QFont small = option.font;
    small.setPixelSize(12);
    const QString badge = index.data(buyer_rows::BadgeRole).toString();
    const QString address = index.data(buyer_rows::AddressRole).toString();
    const QStringList details = index.data(buyer_rows::DetailsRole).toStringList();

    // The name: one line when other lines follow, so every line fits the row.
    painter->setFont(bold);
    const QFontMetrics boldMetrics(bold);
    QFont badgeFont = small;
    badgeFont.setBold(true);
    const int badgeWidth = badge.isEmpty() ? 0 : QFontMetrics(badgeFont).horizontalAdvance(badge) + 20;
    const bool more = !address.isEmpty() || !details.isEmpty();
    const int nameLines = more ? 1 : 2;
    // The width is multiplied by the lines because the text wraps: 200 pixels and two lines allow
    // about 400 pixels of name before it is cut.
    const QString shownName = boldMetrics.elidedText(name, Qt::ElideRight, (content.width() - badgeWidth) * nameLines);
    const QRect nameRect(content.left(), content.top(), content.width() - badgeWidth, boldMetrics.height() * nameLines);
    painter->setPen(theme::onSurface());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shownName);
    if (!badge.isEmpty()) {
        // A name wrapped over two lines can measure wider than its box, so the box's width caps
        // the offset and the badge stays in its reserved room.
        const int x = content.left() + std::min(boldMetrics.horizontalAdvance(shownName), nameRect.width()) + 6;
        const QRect badgeRect(x, content.top(), badgeWidth, boldMetrics.height());
        painter->setPen(theme::primary());
        painter->setFont(badgeFont);
        painter->drawText(badgeRect, Qt::AlignLeft | Qt::AlignVCenter, badge);
    }
    int y = nameRect.bottom() + 2;
    const QFontMetrics smallMetrics(small);
    painter->setFont(small);
    if (!address.isEmpty()) {
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(content.left(), y, content.width(), smallMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                          smallMetrics.elidedText(address, Qt::ElideRight, content.width()));
        y += smallMetrics.height();
    }
    painter->setPen(theme::onSurface());
    for (const QString &line : details) {
        // Details that would cross the card's lower edge are left out without a mark, so the model
        // should put the important lines first.
        if (y + smallMetrics.height() > row.bottom())
            break;
        painter->drawText(QRect(content.left(), y, content.width(), smallMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                          smallMetrics.elidedText(line, Qt::ElideRight, content.width()));
        y += smallMetrics.height();
    }

    // The add sign wins when both flags are set.
    if (m_showAdd) {
        const QRect add = addButtonRect(row);
        painter->setPen(QPen(theme::primary(), 2.5));
        const QPoint c = add.center();
        painter->drawLine(c + QPoint(-9, 0), c + QPoint(9, 0));
        painter->drawLine(c + QPoint(0, -9), c + QPoint(0, 9));
    } else if (m_showArrow) {
        const QPointF c(row.right() - 20, row.center().y());
        painter->setPen(QPen(theme::primary(), 2));
        painter->drawLine(c + QPointF(-4, -7), c + QPointF(3, 0));
        painter->drawLine(c + QPointF(3, 0), c + QPointF(-4, 7));
    }
    painter->restore();
}
