/*
 * Lays cards out in equal square cells and turns mouse, touch and keyboard input into signals by
 * row: pressed, tapped, longPressed, checkboxClicked and dropped. A press records its row, and
 * what follows decides its meaning: the timer makes it a long press, movement ends it or starts a
 * drag from the handle, and a release on the same cell makes it a tap. The view never changes the
 * model; a drop is only reported. Sizes flow from relayout() to the delegate, which keeps the
 * painted cards.
 */
#include "ui/screens/tiles/card_grid_view.h"

#include "core/rules/tile_rules.h"
#include "ui/models/card_cell_model.h"
#include "ui/screens/tiles/card_delegate.h"
#include "ui/screens/tiles/tile_drag.h"
#include "ui/utils/kit_style.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>

namespace {

constexpr int kLongPressMs = 500;

} // namespace

CardGridView::CardGridView(QWidget *parent) : QListView(parent), m_delegate(new CardDelegate(this))
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    // The cells are laid out on a grid of their own size plus the gap (relayout).
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    viewport()->setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reached with Tab: a tap never takes the keyboard from the entry fields.
    setFocusPolicy(Qt::TabFocus);
    setItemDelegate(m_delegate);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    viewport()->setAutoFillBackground(false);
    // Kinetic scrolling that hands a press to the cells at once, so that a long press (the
    // menus) and the drag handles work under it.
    kit::enableKineticScroll(this);
    QScroller *scroller = QScroller::scroller(viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    scroller->setScrollerProperties(props);

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressRow < 0)
            return;
        // Set before the signal goes out, so that the release which follows is not taken for a tap
        // as well.
        m_longPressed = true;
        emit longPressed(m_pressRow, viewport()->mapToGlobal(m_pressPos));
    });
}

void CardGridView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    // The pictures are stored by row number, and row 0 of the new model is a different card.
    m_delegate->forgetAll();
    if (!model)
        return;
    // The painted cards of rows whose content changed are painted again; nothing else.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &first, const QModelIndex &last) { m_delegate->forget(first.row(), last.row()); });
    // Inserting, removing or sorting rows shifts the numbers the pictures are stored under, so
    // dropping single rows would not be enough.
    const auto forgetAll = [this] { m_delegate->forgetAll(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, forgetAll);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forgetAll);
    connect(model, &QAbstractItemModel::modelReset, this, forgetAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, forgetAll);
}

void CardGridView::setTileSize(double size, bool expandable)
{
    m_tileSize = size;
    m_expandable = expandable;
    relayout();
}

int CardGridView::cellEdge() const
{
    return m_delegate->edge();
}

void CardGridView::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    // A repaint is enough: the handles are painted over the stored pictures, which remain valid.
    viewport()->update();
}

// In viewport coordinates. A row outside the model gives an empty rectangle, which contains no
// point, so hit tests against it simply fail.
QRect CardGridView::cellRect(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    return visualRect(model()->index(row, 0));
}

int CardGridView::rowAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

QPixmap CardGridView::cardPixmap(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    return m_delegate->cardPixmap(model()->index(row, 0), devicePixelRatioF());
}

void CardGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    relayout();
}

bool CardGridView::viewportEvent(QEvent *event)
{
    // A scroll bar that comes or goes resizes the viewport alone: the cells follow.
    const bool handled = QListView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        relayout();
    return handled;
}

// Works out columns, cell and card size, and runs again on each resize of the view or its
// viewport. With 4 columns and a viewport 401 wide, a cell is 400 / 4 = 100, and the card is that
// less the spacing.
void CardGridView::relayout()
{
    // The columns come from the whole width, so that a scroll bar appearing does not change
    // them; the cells share what the viewport leaves.
    const int columns = std::max(1, tile_rules::columnCount(width(), m_tileSize, m_expandable));
    // A cell is the card and the gap; a row of them never ends exactly at the edge, where
    // the view would wrap it.
    const int cell = std::max(2, (viewport()->width() - 1) / columns);
    // Kept at 1 or more for a window so narrow that the gap would use up the whole cell.
    const int edge = std::max(1, cell - tile_rules::kSpacing);
    const bool changed = columns != m_columns;
    m_columns = columns;
    // Setting the grid lays the items out anew and can itself resize the viewport, which leads
    // back here. Skipping unchanged sizes ends that round and keeps the delegate's pictures.
    if (edge != m_delegate->edge() || gridSize() != QSize(cell, cell)) {
        m_delegate->setEdge(edge);
        setGridSize(QSize(cell, cell));
    }
    // Sent last, so a listener that asks for the cell's edge already gets the new one.
    if (changed)
        emit columnsChanged(columns);
}

void CardGridView::mousePressEvent(QMouseEvent *event)
{
    // The state of the last press is cleared before the button is looked at, so another button
    // leaves no row behind and its release cannot count as a tap.
    m_longPress.stop();
    m_pressRow = -1;
    m_longPressed = false;
    if (event->button() != Qt::LeftButton)
        return QListView::mousePressEvent(event);
    m_pressPos = event->position().toPoint();
    m_pressRow = rowAt(m_pressPos);
    const CardCell *cell = nullptr;
    if (auto *cells = qobject_cast<CardCellModel *>(model()))
        cell = cells->cellAt(m_pressRow);
    // The handle counts only where the delegate paints it: in edit mode, on a draggable cell that
    // holds a card. With a model of another class the cell stays null and there is no handle.
    m_pressOnHandle = m_editing && cell && cell->card && cell->draggable
                      && CardDelegate::handleRect(cellRect(m_pressRow)).contains(event->position());
    QListView::mousePressEvent(event);
    if (m_pressRow < 0)
        return;
    emit pressed(m_pressRow, event->globalPosition().toPoint());
    // A press on the handle is the start of a drag, so holding it still must not open a menu.
    if (!m_pressOnHandle)
        m_longPress.start();
}

void CardGridView::mouseMoveEvent(QMouseEvent *event)
{
    // Selection does not follow the finger: a swipe scrolls.
    if (m_pressRow < 0)
        return;
    // Small tremors still count as a tap. The distance is the sum of both directions: 3 across and
    // 4 down make 7.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_longPress.stop();
    const int row = m_pressRow;
    // Cleared before the drag starts: further moves then return early and cannot begin a second
    // drag, and the release is no tap.
    m_pressRow = -1;
    if (m_pressOnHandle)
        beginTileDrag(row);
}

void CardGridView::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress.stop();
    // The row is taken out first, so the press is already over when the base class and the slots
    // run.
    const int row = m_pressRow;
    m_pressRow = -1;
    QListView::mouseReleaseEvent(event);
    if (row < 0 || m_longPressed || event->button() != Qt::LeftButton)
        return;
    // A finger lifted over another cell selects nothing.
    if (rowAt(event->position().toPoint()) != row)
        return;
    const CardCell *cell = nullptr;
    if (auto *cells = qobject_cast<CardCellModel *>(model()))
        cell = cells->cellAt(row);
    // Checked before the tap, and ends there: a click on the checkbox does not also open the card.
    if (cell && cell->card && cell->hasCheckbox
        && CardDelegate::checkboxRect(cellRect(row)).contains(event->position())) {
        emit checkboxClicked(row);
        return;
    }
    emit tapped(row);
}

// The keyboard's way to the same signals: Return, Enter and Space tap the current cell, and the
// Menu key stands for a long press at its centre. With no current cell the key goes on to the base
// class.
void CardGridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current.isValid()) {
            emit tapped(current.row());
            return event->accept();
        }
        break;
    case Qt::Key_Menu:
        if (current.isValid()) {
            emit longPressed(current.row(), viewport()->mapToGlobal(visualRect(current).center()));
            return event->accept();
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void CardGridView::beginTileDrag(int row)
{
    const CardCell *cell = nullptr;
    if (auto *cells = qobject_cast<CardCellModel *>(model()))
        cell = cells->cellAt(row);
    if (!cell)
        return;
    // The drag runs an event loop of its own, in which this view may be deleted; the guarded
    // pointer shows afterwards whether it still exists.
    const QPointer<CardGridView> self(this);
    auto *mime = new QMimeData;
    // The payload is copied here, before any signal goes out, so the cell's pointer is not needed
    // once slots could have changed the model.
    mime->setData(kTileMimeType, cell->dragPayload.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The card under the pointer, slightly see-through.
    const QPixmap card = cardPixmap(row);
    QPixmap shown(card.size());
    // With the same pixel size and ratio as the card, drawing at 0, 0 copies it without scaling.
    shown.setDevicePixelRatio(card.devicePixelRatio());
    shown.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is handed to the drag.
        QPainter painter(&shown);
        painter.setOpacity(0.8);
        painter.drawPixmap(0, 0, card);
    }
    drag->setPixmap(shown);
    // Holds the card by its middle: an edge of 90 gives 45, 45.
    drag->setHotSpot(QPoint(cellEdge() / 2, cellEdge() / 2));
    emit dragStarted(row);
    // Returns only when the tile has been dropped or the drag given up, so dragFinished follows in
    // both cases.
    drag->exec(Qt::MoveAction);
    if (self)
        emit self->dragFinished();
}

// Marks one row as the drop target, or none with -1. The delegate asks for this row while
// painting, so just the old and the new cell are repainted, each with a margin of 2.
void CardGridView::setDropRow(int row)
{
    if (row == m_dropRow)
        return;
    const int old = m_dropRow;
    m_dropRow = row;
    if (old >= 0)
        viewport()->update(cellRect(old).adjusted(-2, -2, 2, 2));
    if (row >= 0)
        viewport()->update(cellRect(row).adjusted(-2, -2, 2, 2));
}

// Tiles are accepted in edit mode only, and other kinds of data are turned away by their format.
bool CardGridView::takesDrag(const QMimeData *mime) const
{
    return m_editing && mime && mime->hasFormat(kTileMimeType);
}

void CardGridView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takesDrag(event->mimeData()))
        return event->ignore();
    // Accepted even between cells, because Qt sends no move events to a widget that refused the
    // enter.
    event->acceptProposedAction();
    setDropRow(rowAt(event->position().toPoint()));
}

void CardGridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takesDrag(event->mimeData()))
        return event->ignore();
    const int row = rowAt(event->position().toPoint());
    // Outside the cells the row is -1, which also removes the mark from the cell just left.
    setDropRow(row);
    if (row < 0)
        event->ignore();
    else
        event->acceptProposedAction();
}

void CardGridView::dragLeaveEvent(QDragLeaveEvent *)
{
    setDropRow(-1);
}

void CardGridView::dropEvent(QDropEvent *event)
{
    // Comes before the checks, so the mark disappears even when the drop is refused.
    setDropRow(-1);
    const int row = rowAt(event->position().toPoint());
    if (row < 0 || !takesDrag(event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    emit dropped(row, QString::fromUtf8(event->mimeData()->data(kTileMimeType)));
}
