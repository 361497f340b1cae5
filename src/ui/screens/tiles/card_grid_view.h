// A square grid of painted cards: the tile grid, a category's content and the table
// positions. A QListView in icon mode over a CardCellModel with CardDelegate painting the
// cards: one widget for the whole level, uniform cells, selection, keyboard navigation
// (arrows, Enter or Space for a tap, the menu key for a long press) and accessibility.
// Touches are reported by row; what they do is the owner's.
#pragma once

#include <QListView>
#include <QPoint>
#include <QTimer>

class CardDelegate;

class CardGridView : public QListView
{
    Q_OBJECT
public:
    explicit CardGridView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // Columns follow the width: width / tile size on an expandable layout, else 3.
    void setTileSize(double size, bool expandable);
    int columns() const { return m_columns; }
    int cellEdge() const;
    // Drag handles and drop targets.
    void setEditing(bool editing);
    bool editing() const { return m_editing; }
    // The cell under a drag, -1 for none.
    int dropRow() const { return m_dropRow; }

    // A row's cell in viewport coordinates, and the row under a viewport point (-1: none).
    QRect cellRect(int row) const;
    int rowAt(const QPoint &point) const;
    // The card as the drag shows it.
    QPixmap cardPixmap(int row) const;

Q_SIGNALS:
    void pressed(int row, QPoint globalPos);
    void tapped(int row);
    void longPressed(int row, QPoint globalPos);
    void checkboxClicked(int row);
    void dragStarted(int row);
    void dragFinished();
    // A drag of a tile let go over a cell.
    void dropped(int row, QString payload);
    void columnsChanged(int columns);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void relayout();
    void beginTileDrag(int row);
    void setDropRow(int row);
    bool takesDrag(const class QMimeData *mime) const;

    CardDelegate *m_delegate;
    double m_tileSize = 90;
    bool m_expandable = false;
    int m_columns = 3;
    bool m_editing = false;
    int m_dropRow = -1;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_longPressed = false;
    bool m_pressOnHandle = false;
    QTimer m_longPress;
};
