// A square grid of painted cards: the cells of the tile grid, the category content and the
// positions grid. One widget paints every visible cell from a cache of card pictures, so a
// level of hundreds of tiles costs one paint and no widget per tile. Touches are reported by
// cell index; what they do is the owner's.
#pragma once

#include "ui/screens/tiles/tile_cards.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;
class QMimeData;

// Kinetic scrolling that hands a press to the cells at once, so that a long press (the
// tile and position menus) and the drag handles work under it.
void enableTileScrolling(QAbstractScrollArea *area);

inline const QString kTileMimeType = QStringLiteral("application/x-esir-tile");

struct GridCell
{
    std::optional<tile_cards::CardContent> card; // none: an empty cell
    bool dimmed = false;      // being dragged
    bool framed = false;      // the current table: a dark inner border
    bool draggable = false;   // carries the move handle in edit mode
    bool hasCheckbox = false; // the default-table checkbox
    bool checked = false;
    QString dragPayload;      // what a drag of this cell carries
};

class TileGridView : public QWidget
{
    Q_OBJECT
public:
    explicit TileGridView(QWidget *parent = nullptr);

    void setColumns(int columns);
    int columns() const { return m_columns; }
    void setCells(QList<GridCell> cells);
    const QList<GridCell> &cells() const { return m_cells; }
    void setCell(int index, GridCell cell);
    // Drag handles and drop targets.
    void setEditing(bool editing);
    bool editing() const { return m_editing; }

    double cellEdge() const;
    QRectF cellRect(int index) const;
    // The cell under a point of this widget, or -1.
    int indexAt(const QPoint &point) const;
    QRectF handleRect(int index) const;
    QRectF checkboxRect(int index) const;
    // The card as the drag shows it.
    QPixmap cardPixmap(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void pressed(int index, QPoint globalPos);
    void tapped(int index, QPoint globalPos);
    void longPressed(int index, QPoint globalPos);
    void checkboxClicked(int index);
    void dragStarted(int index);
    void dragFinished();
    // A drag of kTileMimeType let go over a cell.
    void dropped(int index, QString payload);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startDrag(int index);
    void setHover(int index);

    QList<GridCell> m_cells;
    QHash<int, QPixmap> m_pictures; // painted cards by cell, for the current edge
    int m_columns = 3;
    bool m_editing = false;
    int m_pressIndex = -1;
    QPoint m_pressPos;
    bool m_longPressed = false;
    bool m_pressOnHandle = false;
    int m_hover = -1;
    QTimer m_longPress;
};
