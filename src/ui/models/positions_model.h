// The HoReCa positions as cells: one cell per position number with the position's name,
// colour and open bill total, blank cells for new positions, the current table framed and
// the default one ticked. The current table's total is its bill as rung up now; the others
// show the bill they have stored.
#pragma once

#include "core/models/internal/position.h"
#include "ui/models/card_cell_model.h"

#include <QHash>
#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class Preferences;
class PositionStore;

class PositionsModel : public CardCellModel
{
    Q_OBJECT
public:
    // store: where the tables are listed from, the bill being rung up stored first; none
    // lists them straight from the middleware.
    explicit PositionsModel(Preferences *prefs, PositionStore *store = nullptr, QObject *parent = nullptr);

    QCoro::Task<> load();
    bool isLoaded() const { return m_loaded; }
    const QList<Position> &positions() const { return m_positions; }
    // Position id (0 without one) -> open total of the stored bills.
    const QHash<qint64, double> &totals() const { return m_totals; }
    std::optional<Position> positionAt(int row) const;

    // Blank cells fill whole rows of the grid.
    void setColumns(int columns);
    // The current table and the total of its bill as it stands.
    void setCurrent(std::optional<qint64> id, std::optional<double> total);
    // The default position changed in the preferences.
    void refresh();

    std::optional<qint64> defaultPreference() const;
    // Ticks the position as the default one; false when it already is (unticking does
    // nothing: there is always a default position).
    bool makeDefault(const Position &position);

    // ---- writes; the caller reads the positions again ----
    // A new grey position in the row's cell.
    QCoro::Task<std::optional<Position>> create(int row);
    // A position with the name and colour in the row's cell; the first one made becomes
    // the default when there is none.
    QCoro::Task<bool> add(QString name, std::optional<QString> color, int row);
    QCoro::Task<bool> remove(Position position);

Q_SIGNALS:
    void loaded();

private:
    void rebuild();

    PositionStore *m_store = nullptr;
    Preferences *m_prefs;
    QList<Position> m_positions;
    QHash<qint64, double> m_totals;
    bool m_loaded = false;
    int m_columns = 3;
    std::optional<qint64> m_current;
    std::optional<double> m_currentTotal;
    int m_load = 0;
};
