// The HoReCa positions: the grid of tables and open accounts, each with its name, colour
// and open bill total. A tap makes a position current (its stored bill becomes the bill),
// a blank cell creates one; positions are named, recoloured and removed here, and the
// default position is marked.
#pragma once

#include "core/models/internal/position.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QScrollArea;
class QSlider;
class TileGridView;

class HorecaPositions : public QWidget
{
    Q_OBJECT
public:
    // inSheet: it stands in the sheet of HorecaButton, which a selection may close; in the
    // tab host it never closes what holds it.
    explicit HorecaPositions(bool inSheet = false, QWidget *parent = nullptr);

    const QList<Position> &positions() const { return m_positions; }
    const QHash<qint64, double> &totals() const { return m_totals; }
    TileGridView *grid() const { return m_grid; }
    double tileSize() const { return m_tileSize; }

    QCoro::Task<> getData();
    QCoro::Task<> selectPosition(std::optional<Position> position, int index);

Q_SIGNALS:
    void loaded();
    void selected();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void updateColumns();
    void showPopupMenu(const Position &position);
    void showAddPopupMenu(int index);
    void groupModal(int index, std::optional<Position> position);
    QCoro::Task<> savePosition(QWidget *sheet, QString name, std::optional<QString> color, int index,
                               std::optional<Position> position);
    QCoro::Task<> removeItem(int index, Position position);
    QPoint menuPoint() const;

    bool m_inSheet;
    QList<Position> m_positions;
    bool m_loaded = false;
    QHash<qint64, double> m_totals;
    double m_tileSize = 90;
    bool m_wide = false;
    bool m_showInputBill = true;
    std::optional<QPoint> m_tap;
    QList<std::optional<Position>> m_cellPositions;
    QSlider *m_slider;
    QScrollArea *m_scroll;
    TileGridView *m_grid;
};
