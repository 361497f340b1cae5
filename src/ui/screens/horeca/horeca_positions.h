// The HoReCa positions: the grid of tables and open accounts, each with its name, colour
// and open bill total (a PositionsModel in a CardGridView). A tap makes a position current
// (its stored bill becomes the bill), a blank cell creates one; positions are named,
// recoloured and removed here, and the default position is marked. Storing the bill is the
// state's: selecting another table stores the current one first.
#pragma once

#include "core/models/internal/position.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CardGridView;
class DataService;
class PositionsModel;
class QSlider;

class HorecaPositions : public QWidget
{
    Q_OBJECT
public:
    // inSheet: it stands in the sheet of HorecaButton, which a selection may close; in the
    // tab host it never closes what holds it.
    explicit HorecaPositions(DataService &state, bool inSheet = false, QWidget *parent = nullptr);

    const QList<Position> &positions() const;
    const QHash<qint64, double> &totals() const;
    CardGridView *grid() const { return m_grid; }
    PositionsModel *model() const { return m_model; }
    double tileSize() const { return m_tileSize; }

    QCoro::Task<> getData();
    QCoro::Task<> selectPosition(std::optional<Position> position, int index);

Q_SIGNALS:
    void loaded();
    void selected();

private:
    void followBill();
    void showPopupMenu(const Position &position);
    void showAddPopupMenu(int index);
    void groupModal(int index, std::optional<Position> position);
    QCoro::Task<> savePosition(QPointer<QWidget> sheet, QString name, std::optional<QString> color, int index,
                               std::optional<Position> position);
    QCoro::Task<> removeItem(Position position);
    QPoint menuPoint() const;

    DataService &m_state;
    bool m_inSheet;
    double m_tileSize = 90;
    bool m_wide = false;
    bool m_showInputBill = true;
    std::optional<QPoint> m_tap;
    PositionsModel *m_model;
    QSlider *m_slider;
    CardGridView *m_grid;
};
