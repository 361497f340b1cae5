// Painting and touch handling of the card grid.
#include "ui/screens/tiles/tile_grid_view.h"

#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPointer>
#include <QScroller>
#include <QScrollerProperties>

#include <cmath>

namespace {

// Paints a grid of square cells in a single widget and turns mouse and drag events into signals
// that carry a cell index. The cell list and the column count fix the geometry: painting, hit
// testing and the preferred height all derive from one edge length and the gap between cells.
// Cards are drawn once into pictures cached by index, while dimming, frames, checkboxes, handles
// and the hover outline are painted over them live. A press records its cell, and then the
// long-press timer, a move past the drag distance or the release decides whether it becomes a long
// press, a drag, a tap or nothing.
constexpr int kSpacing = 5;
constexpr int kLongPressMs = 500;

} // namespace

void enableTileScrolling(QAbstractScrollArea *area)
{
    kit::enableKineticScroll(area);
    QScroller *scroller = QScroller::scroller(area->viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    // The scroller normally holds a press back while it waits to see whether a flick follows. With
    // a delay of 0 the cell gets the press immediately, so the long-press timer starts when the
    // finger lands.
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    // scrollerProperties() returned a copy, so the change takes effect only once it is set back.
    scroller->setScrollerProperties(props);
}

TileGridView::TileGridView(QWidget *parent) : QWidget(parent)
{
    // Drops are accepted at widget level all the time; the drag handlers turn them away while the
    // grid is not in edit mode.
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes a layout ask heightForWidth(), since the height follows from the width and the number
    // of rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressIndex < 0)
            return;
        // Remembered until the next press, so that the release ending a long press is not reported
        // as a tap as well.
        m_longPressed = true;
        emit longPressed(m_pressIndex, mapToGlobal(m_pressPos));
    });
}

void TileGridView::setColumns(int columns)
{
    // At least one column, because the geometry divides by the column count and takes the
    // remainder by it.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Another column count changes the edge, so pictures painted for the old edge no longer fit.
    m_pictures.clear();
    updateGeometry();
    update();
}

void TileGridView::setCells(QList<GridCell> cells)
{
    m_cells = std::move(cells);
    // Pictures are keyed by index alone and would otherwise show the previous cell's card at the
    // same position.
    m_pictures.clear();
    updateGeometry();
    update();
}

void TileGridView::setCell(int index, GridCell cell)
{
    if (index < 0 || index >= m_cells.size())
        return;
    // The number of cells stays the same, so one picture and one rectangle are refreshed and the
    // layout is left alone.
    m_cells[index] = std::move(cell);
    m_pictures.remove(index);
    update(cellRect(index).toAlignedRect());
}

void TileGridView::setEditing(bool editing)
{
    m_editing = editing;
    update();
}

double TileGridView::cellEdge() const
{
    // The gaps lie only between columns: at width 310 with 3 columns the edge is (310 - 10) / 3 =
    // 100. The floor of 1 keeps the edge positive in a very narrow widget.
    return std::max(1.0, (width() - (m_columns - 1) * kSpacing) / double(m_columns));
}

QRectF TileGridView::cellRect(int index) const
{
    const double edge = cellEdge();
    // Cells run row by row. With 3 columns and an edge of 100, index 4 is row 1, column 1, and its
    // rectangle starts at (105, 105).
    const int row = index / m_columns;
    const int column = index % m_columns;
    return QRectF(column * (edge + kSpacing), row * (edge + kSpacing), edge, edge);
}

int TileGridView::indexAt(const QPoint &point) const
{
    const double edge = cellEdge();
    // Truncation goes toward zero, so a coordinate of -3 would otherwise count as column 0.
    if (point.x() < 0 || point.y() < 0)
        return -1;
    const int column = int(point.x() / (edge + kSpacing));
    const int row = int(point.y() / (edge + kSpacing));
    // Without this, a point right of the last column would be numbered as a cell of the next row.
    if (column >= m_columns)
        return -1;
    const int index = row * m_columns + column;
    // The division assigns each gap to the cell before it. With an edge of 100, x = 102 yields
    // column 0, but the rectangle ends at 100, so the result is -1.
    if (index >= m_cells.size() || !cellRect(index).contains(point))
        return -1;
    return index;
}

QRectF TileGridView::handleRect(int index) const
{
    const QRectF cell = cellRect(index);
    return QRectF(cell.right() - 28, cell.top(), 28, 28);
}

QRectF TileGridView::checkboxRect(int index) const
{
    const QRectF cell = cellRect(index);
    return QRectF(cell.left() + 2, cell.top() + 2, 24, 24);
}

int TileGridView::heightForWidth(int width) const
{
    // Repeats the edge formula with the given width, because a layout asks about widths the widget
    // does not have yet.
    const double edge = std::max(1.0, (width - (m_columns - 1) * kSpacing) / double(m_columns));
    // Rounds up to whole rows: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, which at an edge of
    // 100 are 3 * 105 - 5 = 310 high.
    const int rows = int((m_cells.size() + m_columns - 1) / m_columns);
    return rows == 0 ? 0 : int(std::ceil(rows * (edge + kSpacing) - kSpacing));
}

QSize TileGridView::sizeHint() const
{
    return QSize(300, heightForWidth(300));
}

QPixmap TileGridView::cardPixmap(int index)
{
    const auto cached = m_pictures.constFind(index);
    if (cached != m_pictures.constEnd())
        return *cached;
    const double edge = cellEdge();
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels to stay sharp on scaled screens: an edge of 100 at a ratio of 1.5
    // makes a picture of 150 by 150, painted below in logical units.
    QPixmap picture(QSize(int(std::ceil(edge * dpr)), int(std::ceil(edge * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    if (index >= 0 && index < m_cells.size() && m_cells.at(index).card) {
        QPainter painter(&picture);
        tile_cards::paintCard(painter, QRectF(0, 0, edge, edge), *m_cells.at(index).card);
    }
    m_pictures.insert(index, picture);
    return picture;
}

void TileGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double edge = cellEdge();
    const QRect dirty = event->rect();
    // Only rows touching the dirty area are painted. With an edge of 100, a dirty top of 210
    // starts at row 2.
    const int firstRow = std::max(0, int(dirty.top() / (edge + kSpacing)));
    const int lastRow = int(dirty.bottom() / (edge + kSpacing));
    const QColor primary = theme::primary();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const int index = row * m_columns + column;
            if (index >= m_cells.size())
                break;
            const GridCell &cell = m_cells.at(index);
            const QRectF rect = cellRect(index);
            if (cell.card) {
                painter.setOpacity(cell.dimmed ? 0.3 : 1.0);
                painter.drawPixmap(rect.topLeft(), cardPixmap(index));
                // Reset before the marks, so that a dimmed card still shows its frame, checkbox
                // and handle at full strength.
                painter.setOpacity(1.0);
                if (cell.framed) {
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setPen(QPen(QColor(0, 0, 0, 66), 5));
                    painter.setBrush(Qt::NoBrush);
                    // Half the pen width is taken off each side, which keeps the 5 wide stroke
                    // inside the cell.
                    painter.drawRoundedRect(rect.adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
                }
                if (cell.hasCheckbox) {
                    const QRectF box = checkboxRect(index);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setPen(QPen(Qt::white, 1));
                    painter.setBrush(cell.checked ? primary.darker(130) : QColor(0, 0, 0, 40));
                    painter.drawEllipse(box.adjusted(2, 2, -2, -2));
                    if (cell.checked)
                        tile_cards::paintIcon(painter, box.adjusted(5, 5, -5, -5),
                                              tile_cards::CardIcon::Check, Qt::white);
                }
                if (m_editing && cell.draggable) {
                    const QRectF handle = handleRect(index);
                    painter.setRenderHint(QPainter::Antialiasing);
                    QPainterPath corner;
                    corner.addRoundedRect(handle, 5, 5);
                    painter.fillPath(corner, QColor(0, 0, 0, 120));
                    tile_cards::paintIcon(painter, handle.adjusted(6, 6, -6, -6),
                                          tile_cards::CardIcon::Move, Qt::white);
                }
            } else {
                // An empty cell: a faint outline so that the cashier sees where tiles go.
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(QColor(0, 0, 0, 20), 1));
                painter.setBrush(QColor(0, 0, 0, 8));
                painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            }
            if (index == m_hover) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(primary, 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 5, 5);
            }
        }
    }
}

void TileGridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pictures were painted for the old edge; the next paint makes those it needs again.
    m_pictures.clear();
}

void TileGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressPos = event->position().toPoint();
    m_pressIndex = indexAt(m_pressPos);
    m_longPressed = false;
    // The handle counts only in edit mode, on a draggable cell that has a card, the same
    // conditions under which it is painted.
    m_pressOnHandle = m_editing && m_pressIndex >= 0 && m_cells.at(m_pressIndex).draggable
                      && m_cells.at(m_pressIndex).card
                      && handleRect(m_pressIndex).contains(event->position());
    if (m_pressIndex < 0)
        return;
    emit pressed(m_pressIndex, event->globalPosition().toPoint());
    // A press on the handle is meant for dragging and starts no long press.
    if (!m_pressOnHandle)
        m_longPress.start();
    event->accept();
}

void TileGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressIndex < 0)
        return;
    // Small jitters of the finger stay below the drag distance and keep the press alive.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_longPress.stop();
    if (m_pressOnHandle) {
        const int index = m_pressIndex;
        // Cleared before the drag, whose exec() runs its own event loop, so that no later event
        // takes the press for a tap.
        m_pressIndex = -1;
        startDrag(index);
    } else {
        // A swipe scrolls; it is no tap.
        m_pressIndex = -1;
    }
}

void TileGridView::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress.stop();
    const int index = m_pressIndex;
    // Cleared before any signal goes out, so a slot finds the press already finished.
    m_pressIndex = -1;
    if (index < 0 || m_longPressed || event->button() != Qt::LeftButton)
        return;
    // A tap needs press and release on the same cell.
    if (indexAt(event->position().toPoint()) != index)
        return;
    if (m_cells.at(index).hasCheckbox && checkboxRect(index).contains(event->position())) {
        emit checkboxClicked(index);
        return;
    }
    emit tapped(index, event->globalPosition().toPoint());
}

void TileGridView::startDrag(int index)
{
    // The grid can be destroyed while exec() runs its nested event loop, so it is checked before
    // the final signal.
    const QPointer<TileGridView> self(this);
    auto *mime = new QMimeData;
    mime->setData(kTileMimeType, m_cells.at(index).dragPayload.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The card under the pointer, slightly see-through.
    const QPixmap card = cardPixmap(index);
    QPixmap shown(card.size());
    shown.setDevicePixelRatio(card.devicePixelRatio());
    shown.fill(Qt::transparent);
    {
        QPainter painter(&shown);
        painter.setOpacity(0.8);
        painter.drawPixmap(0, 0, card);
    }
    drag->setPixmap(shown);
    // Holds the card by its centre: an edge of 100 gives (50, 50).
    drag->setHotSpot(QPoint(int(cellEdge() / 2), int(cellEdge() / 2)));
    emit dragStarted(index);
    drag->exec(Qt::MoveAction);
    // Sent whatever the drag's outcome, also when it was cancelled, so each dragStarted gets its
    // end as long as the grid lives.
    if (self)
        emit self->dragFinished();
}

void TileGridView::setHover(int index)
{
    if (index == m_hover)
        return;
    // Repaints just the cell losing the outline and the one gaining it, with a small margin.
    if (m_hover >= 0)
        update(cellRect(m_hover).toAlignedRect().adjusted(-2, -2, 2, 2));
    m_hover = index;
    if (m_hover >= 0)
        update(cellRect(m_hover).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void TileGridView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_editing || !event->mimeData()->hasFormat(kTileMimeType))
        return event->ignore();
    // Accepted even over a gap, because Qt sends move events only to a widget that accepted the
    // enter; the move handler then decides cell by cell.
    event->acceptProposedAction();
    setHover(indexAt(event->position().toPoint()));
}

void TileGridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_editing || !event->mimeData()->hasFormat(kTileMimeType))
        return event->ignore();
    const int index = indexAt(event->position().toPoint());
    setHover(index);
    if (index < 0)
        event->ignore();
    else
        event->acceptProposedAction();
}

void TileGridView::dragLeaveEvent(QDragLeaveEvent *)
{
    setHover(-1);
}

void TileGridView::dropEvent(QDropEvent *event)
{
    // Comes before the checks, so the outline also goes when the drop is refused.
    setHover(-1);
    const int index = indexAt(event->position().toPoint());
    if (!m_editing || index < 0 || !event->mimeData()->hasFormat(kTileMimeType))
        return event->ignore();
    event->acceptProposedAction();
    emit dropped(index, QString::fromUtf8(event->mimeData()->data(kTileMimeType)));
}
