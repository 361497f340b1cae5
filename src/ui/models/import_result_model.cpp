/*
 * Lists the results of an import check, where a row may hold no result at all. Such a row keeps
 * its place in the list, and data() gives it empty texts and its own role, so a view can tell it
 * from a failed one.
 */
#include "ui/models/import_result_model.h"

#include <QColor>

void ImportResultModel::setRows(QList<std::optional<ImportResult>> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

bool ImportResultModel::canImport() const
{
    // An empty list gives false, since no row is there to import.
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const std::optional<ImportResult> &row) { return !row || !row->failed(); });
}

int ImportResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ImportResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const std::optional<ImportResult> &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row ? row->articleName.value_or(QString()) : QString();
    case RowTextRole:
        return row ? row->addOrUpdate() : QString();
    case Qt::ForegroundRole:
        return row ? row->color() : QColor(Qt::black);
    case FailedRole:
        // False for a missing row too; MissingRole is what marks it.
        return row && row->failed();
    case MissingRole:
        return !row;
    default:
        return {};
    }
}
