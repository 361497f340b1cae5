// The rows of a stock import's dry run: article, what the import would do, and its colour.
#pragma once

#include "core/models/e_invoice/import_result.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

class ImportResultModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Display: the article name ("" when none). Foreground: the row's colour (black for a
    // missing row).
    enum Role { RowTextRole = Qt::UserRole + 1, FailedRole, MissingRole };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<std::optional<ImportResult>> rows);
    const QList<std::optional<ImportResult>> &rows() const { return m_rows; }
    // At least one row that did not fail; a missing row or one without a status counts.
    bool canImport() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<std::optional<ImportResult>> m_rows;
};
