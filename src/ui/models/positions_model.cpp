/*
 * Lays tables out as a grid of cells in which free places are cells too, so that a new table can
 * be put on one. load() fetches the tables, from the store if there is one and else from the
 * middleware, and rebuild() turns them into cells together with the column count, current bill,
 * theme colour and default preference. The setters rebuild only on a real change. create(), add()
 * and remove() leave the held list alone, so their result shows only after another load().
 */
#include "ui/models/positions_model.h"

#include "core/middleware/pos_mw_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/horeca_rules.h"
#include "core/services/position_store.h"
#include "ui/utils/theme.h"

#include <QPointer>

PositionsModel::PositionsModel(Preferences *prefs, PositionStore *store, QObject *parent)
    : CardCellModel(parent), m_store(store), m_prefs(prefs)
{
}

QCoro::Task<> PositionsModel::load()
{
    // The model may be destroyed while the fetch is awaited; this pointer then turns null.
    const QPointer<PositionsModel> self(this);
    const int load = ++m_load;
    QList<Position> positions;
    if (m_store) {
        QCoro::Task<QList<Position>> listing = m_store->positions();
        positions = co_await std::move(listing);
    } else {
        positions = co_await PosMwUtils::getPositions();
    }
    // The pointer is tested first, since m_load is a member of the model. A differing number means
    // that a later load() has started and this answer is outdated.
    if (!self || load != m_load)
        co_return;
    m_positions = std::move(positions);
    m_totals = horeca_rules::totals(m_positions);
    // Set before rebuild(), which gives an empty grid until then.
    m_loaded = true;
    rebuild();
    emit loaded();
}

std::optional<Position> PositionsModel::positionAt(int row) const
{
    std::optional<Position> position = horeca_rules::inList(m_positions, row);
    // An entry whose position number is missing or below 1 has no place in the grid and is treated
    // as a free cell.
    if (position && position->position.value_or(0) < 1)
        return std::nullopt;
    return position;
}

void PositionsModel::setColumns(int columns)
{
    // rebuild() divides by the column count, so it must not fall below 1.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    rebuild();
}

void PositionsModel::setCurrent(std::optional<qint64> id, std::optional<double> total)
{
    if (id == m_current && total == m_currentTotal)
        return;
    m_current = id;
    m_currentTotal = total;
    rebuild();
}

// For changes the model isn't told of, such as the theme colour or a preference written elsewhere:
// rebuild() reads both anew.
void PositionsModel::refresh()
{
    rebuild();
}

std::optional<qint64> PositionsModel::defaultPreference() const
{
    return m_prefs ? pref::kDefaultHorecaPosition.get(*m_prefs) : std::nullopt;
}

bool PositionsModel::makeDefault(const Position &position)
{
    if (horeca_rules::isDefault(defaultPreference(), position))
        return false;
    if (m_prefs)
        pref::kDefaultHorecaPosition.set(*m_prefs, position.id.value_or(0));
    rebuild();
    return true;
}

void PositionsModel::rebuild()
{
    if (!m_loaded) {
        setCells({});
        return;
    }
    const std::optional<qint64> preference = defaultPreference();
    qint64 highest = 0;
    for (const Position &position : std::as_const(m_positions))
        highest = std::max(highest, position.position.value_or(0));
    // Blank cells go on past the last position: a full screen of them at least.
    int count = int(std::max<qint64>(100, highest + 3 * m_columns));
    // Rounds up to whole rows. With 6 columns and 98 as the highest position, 98 + 18 = 116 cells;
    // (116 + 5) / 6 = 20 rows, so 120.
    count = ((count + m_columns - 1) / m_columns) * m_columns;
    const QRgb primary = theme::primary().rgba();
    // A copy, because the current bill's sum is laid over it for this build only; m_totals keeps
    // the loaded sums for when another table becomes current.
    QHash<qint64, double> totals = m_totals;
    if (m_current) {
        // The current table shows the bill being rung up, stored or not yet.
        if (m_currentTotal)
            totals.insert(*m_current, *m_currentTotal);
        else
            totals.remove(*m_current);
    }
    QList<CardCell> cells;
    cells.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::optional<Position> position = positionAt(i);
        CardCell cell;
        if (position) {
            // Without the first test, a table lacking an id would equal an unset m_current and be
            // marked as current.
            const bool isCurrent = m_current && position->id == m_current;
            const QString total = horeca_rules::totalText(totals, *position);
            cell.card = tile_cards::groupCard(position->name, position->color, primary, tile_cards::CardIcon::Article,
                                              isCurrent ? tile_cards::CardIcon::Check : tile_cards::CardIcon::None,
                                              total);
            cell.framed = isCurrent;
            cell.hasCheckbox = position->name && !position->name->isEmpty();
            cell.checked = horeca_rules::isDefault(preference, *position);
            cell.detail = total;
        }
        cells.append(std::move(cell));
    }
    setCells(std::move(cells));
}

QCoro::Task<std::optional<Position>> PositionsModel::create(int row)
{
    Position fresh;
    // Rows count from 0 and positions from 1: the cell at row 4 creates position 5.
    fresh.position = row + 1;
    fresh.color = horeca_rules::kNewPositionColor;
    co_return co_await PosMwUtils::addPosition(std::move(fresh));
}

QCoro::Task<bool> PositionsModel::add(QString name, std::optional<QString> color, int row)
{
    const QPointer<PositionsModel> self(this);
    Position fresh;
    fresh.position = row + 1;
    fresh.name = name;
    fresh.color = color;
    const std::optional<Position> created = co_await PosMwUtils::addPosition(std::move(fresh));
    // With the model gone the caller still learns the outcome, but the preference stays untouched.
    if (!self)
        co_return created.has_value();
    // While no default is set, which includes a stored 0, the new table becomes the default; a
    // failed creation writes 0, so there is still none.
    if (m_prefs && defaultPreference().value_or(0) == 0)
        pref::kDefaultHorecaPosition.set(*m_prefs, created ? created->id.value_or(0) : 0);
    co_return created.has_value();
}

QCoro::Task<bool> PositionsModel::remove(Position position)
{
    co_return co_await PosMwUtils::deletePosition(position.id.value_or(0));
}
