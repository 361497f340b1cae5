/*
 * Offers a list of cashiers to a view, one per row, and replaces it as a whole through
 * setCashiers().
 */
#include "ui/models/cashier_list_model.h"

CashierListModel::CashierListModel(QObject *parent) : QAbstractListModel(parent) {}

int CashierListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cashiers.size());
}

QVariant CashierListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which cashierAt() gives nullptr.
    const Cashier *cashier = cashierAt(index.row());
    if (!cashier || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cashier->name.value_or(QString());
    case IsAdminRole:
        return cashier->isAdmin.value_or(false);
    default:
        return {};
    }
}

void CashierListModel::setCashiers(QList<Cashier> cashiers)
{
    // Even an identical list resets the model, so views lose their selection and current row.
    beginResetModel();
    m_cashiers = std::move(cashiers);
    endResetModel();
}

const Cashier *CashierListModel::cashierAt(int row) const
{
    return row >= 0 && row < m_cashiers.size() ? &m_cashiers.at(row) : nullptr;
}
