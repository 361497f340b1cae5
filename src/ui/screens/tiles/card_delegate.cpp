/*
 * Draws the cells of the grid in two layers: the card itself comes from a cache of pictures, and
 * everything that depends on the moment, such as dimming, frame, checkbox, handle and focus, is
 * painted over it each time. The cache is keyed by row number, so the view has to call forget() or
 * forgetAll() when rows change or move, and setEdge() empties it because the pictures are made for
 * one size.
 */
#include "ui/screens/tiles/card_delegate.h"

#include "ui/models/card_cell_model.h"
#include "ui/screens/tiles/card_grid_view.h"
#include "ui/utils/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

CardDelegate::CardDelegate(CardGridView *view) : QStyledItemDelegate(view), m_view(view) {}

void CardDelegate::setEdge(int edge)
{
    edge = std::max(1, edge);
    if (edge == m_edge)
        return;
    m_edge = edge;
    m_pictures.clear();
    // Tells the view that the size hints it may have kept are out of date.
    emit sizeHintChanged({});
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(m_edge, m_edge);
}

// The top right corner, 28 units square: in a cell 90 wide that starts at 0 it spans 62 to 90. The
// view tests presses against this same rectangle, so picture and touch area agree.
QRectF CardDelegate::handleRect(const QRectF &cell)
{
    return QRectF(cell.right() - 28, cell.top(), 28, 28);
}

QRectF CardDelegate::checkboxRect(const QRectF &cell)
{
    return QRectF(cell.left() + 2, cell.top() + 2, 24, 24);
}

void CardDelegate::forget(int first, int last)
{
    // Both ends are included, as in the model's dataChanged signal.
    for (int row = first; row <= last; ++row)
        m_pictures.remove(row);
}

void CardDelegate::forgetAll()
{
    m_pictures.clear();
}

QPixmap CardDelegate::cardPixmap(const QModelIndex &index, qreal dpr) const
{
    const auto cached = m_pictures.constFind(index.row());
    // A picture made for another pixel ratio is not reused, so a card stays sharp when the window
    // moves to a different screen.
    if (cached != m_pictures.constEnd() && qFuzzyCompare(cached->devicePixelRatio(), dpr))
        return *cached;
    // Rounded up so that the card is not cut off: 90 at a ratio of 1.25 is 112.5 and gives 113
    // pixels.
    const int side = int(std::ceil(m_edge * dpr));
    QPixmap picture(QSize(side, side));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    const CardCell cell = index.data(CardCellModel::CellRole).value<CardCell>();
    if (cell.card) {
        QPainter painter(&picture);
        tile_cards::paintCard(painter, QRectF(0, 0, m_edge, m_edge), *cell.card);
    }
    m_pictures.insert(index.row(), picture);
    return picture;
}

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CardCell cell = index.data(CardCellModel::CellRole).value<CardCell>();
    const QRectF rect(option.rect.topLeft(), QSizeF(m_edge, m_edge));
    const QColor primary = theme::primary();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (cell.card) {
        // Set for the picture alone and put back at once, so the marks on a dimmed card keep their
        // full strength.
        painter->setOpacity(cell.dimmed ? 0.3 : 1.0);
        painter->drawPixmap(rect.topLeft(), cardPixmap(index, painter->device()->devicePixelRatioF()));
        painter->setOpacity(1.0);
        if (cell.framed) {
            // The pen is 5 wide and centred on its path, so the inset of 2.5 keeps the frame
            // inside the card.
            painter->setPen(QPen(QColor(0, 0, 0, 66), 5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(rect.adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
        }
        if (cell.hasCheckbox) {
            const QRectF box = checkboxRect(rect);
            painter->setPen(QPen(Qt::white, 1));
            painter->setBrush(cell.checked ? primary.darker(130) : QColor(0, 0, 0, 40));
            painter->drawEllipse(box.adjusted(2, 2, -2, -2));
            if (cell.checked)
                tile_cards::paintIcon(*painter, box.adjusted(5, 5, -5, -5), tile_cards::CardIcon::Check, Qt::white);
        }
        if (m_view->editing() && cell.draggable) {
            const QRectF handle = handleRect(rect);
            QPainterPath corner;
            corner.addRoundedRect(handle, 5, 5);
            painter->fillPath(corner, QColor(0, 0, 0, 120));
            tile_cards::paintIcon(*painter, handle.adjusted(6, 6, -6, -6), tile_cards::CardIcon::Move, Qt::white);
        }
    } else {
        // An empty cell: a faint outline, so that the cashier sees where tiles go.
        painter->setPen(QPen(QColor(0, 0, 0, 20), 1));
        painter->setBrush(QColor(0, 0, 0, 8));
        painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    const bool dropTarget = index.row() == m_view->dropRow();
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    if (dropTarget || focused) {
        // The drop target decides the colour and the focus decides the width: a focused drop
        // target is primary at 3, a drop target alone primary at 2, focus alone the highlight
        // colour at 3.
        painter->setPen(QPen(focused && !dropTarget ? option.palette.color(QPalette::Highlight) : primary,
                             focused ? 3 : 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    painter->restore();
}
