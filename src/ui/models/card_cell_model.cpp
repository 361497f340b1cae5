/*
 * Stores the painted cells and works out the smallest set of notices when a subclass hands over a
 * new list. setCells() goes in three steps: cut the surplus rows at the end, compare the rows that
 * remain, append the new ones. It matches cells by position, so a cell inserted at the front
 * changes the rows after it wherever neighbours differ. Equality of CardCell decides what is
 * repainted, so a field added to the cell or its card must join the comparison too.
 */
#include "ui/models/card_cell_model.h"

#include "core/localization/localization.h"

namespace {

bool sameCard(const std::optional<tile_cards::CardContent> &a, const std::optional<tile_cards::CardContent> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both sides agree on having a card at this point, so two empty cells are equal.
    if (!a)
        return true;
    // Pictures by their cache key: a decoded picture is shared, never compared by pixels.
    const auto pictureKey = [](const tile_cards::CardContent &card) {
        // A card without a picture counts as key 0.
        return card.picture ? card.picture->cacheKey() : qint64(0);
    };
    return a->kind == b->kind && a->name == b->name && a->color == b->color && a->quantityText == b->quantityText
        && a->priceText == b->priceText && pictureKey(*a) == pictureKey(*b) && a->nameBand == b->nameBand
        && a->secondLine == b->secondLine && a->icon == b->icon && a->extraIcon == b->extraIcon;
}

} // namespace

bool CardCell::operator==(const CardCell &other) const
{
    return sameCard(card, other.card) && dimmed == other.dimmed && framed == other.framed
        && draggable == other.draggable && hasCheckbox == other.hasCheckbox && checked == other.checked
        && dragPayload == other.dragPayload && detail == other.detail;
}

CardCellModel::CardCellModel(QObject *parent) : QAbstractListModel(parent) {}

int CardCellModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

const CardCell *CardCellModel::cellAt(int row) const
{
    // The pointer refers into the list and holds until the cells next change.
    return row >= 0 && row < m_cells.size() ? &m_cells.at(row) : nullptr;
}

QVariant CardCellModel::data(const QModelIndex &index, int role) const
{
    const CardCell *cell = index.isValid() ? cellAt(index.row()) : nullptr;
    if (!cell)
        return {};
    switch (role) {
    case CellRole:
        return QVariant::fromValue(*cell);
    case Qt::DisplayRole:
        return cell->card ? cell->card->name : QString();
    case Qt::AccessibleTextRole: {
        // An empty cell has no name to read out, so it is announced by the translated word for
        // adding.
        if (!cell->card)
            return l10n::tr(QStringLiteral("add"));
        QString text = cell->card->name;
        // A card named Tea with the detail 2.50 is read as "Tea, 2.50".
        if (!cell->detail.isEmpty())
            text += QStringLiteral(", ") + cell->detail;
        return text;
    }
    default:
        return {};
    }
}

Qt::ItemFlags CardCellModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Dragging is not among the flags; whether a cell can be dragged travels inside CellRole.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void CardCellModel::setCells(QList<CardCell> cells)
{
    const int before = int(m_cells.size());
    const int after = int(cells.size());
    if (after < before) {
        // Going from 5 cells to 3 removes rows 3 to 4.
        beginRemoveRows({}, after, before - 1);
        m_cells.resize(after);
        endRemoveRows();
    }
    // Rows kept: only those that differ are announced, as runs.
    int first = -1;
    const int kept = std::min(before, after);
    // The loop runs one step past the last kept row so that a run reaching the end is closed too.
    // With 4 kept rows of which 1, 2 and 3 differ, step 4 announces 1 to 3.
    for (int row = 0; row <= kept; ++row) {
        const bool differs = row < kept && !(m_cells.at(row) == cells.at(row));
        if (differs) {
            // Stored before the run is announced, so that views reading on the signal get the new
            // cell.
            m_cells[row] = cells.at(row);
            if (first < 0)
                first = row;
        } else if (first >= 0) {
            emit dataChanged(index(first), index(row - 1));
            first = -1;
        }
    }
    if (after > before) {
        // Going from 3 cells to 5 inserts rows 3 to 4.
        beginInsertRows({}, before, after - 1);
        for (int row = before; row < after; ++row)
            m_cells.append(cells.at(row));
        endInsertRows();
    }
}

void CardCellModel::setCell(int row, CardCell cell)
{
    // A row out of range and an unchanged cell are both dropped without a signal.
    if (row < 0 || row >= m_cells.size() || m_cells.at(row) == cell)
        return;
    m_cells[row] = std::move(cell);
    emit dataChanged(index(row), index(row));
}
