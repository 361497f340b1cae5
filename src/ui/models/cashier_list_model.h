// The rows of the cashier list: one cashier per row, in the middleware's order. The PIN
// never leaves the model through a role.
#pragma once

#include "core/models/auth/cashier.h"

#include <QAbstractListModel>
#include <QList>

class CashierListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IsAdminRole = Qt::UserRole + 1, // bool: an administrator has no rights button
    };

    explicit CashierListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setCashiers(QList<Cashier> cashiers);
    const QList<Cashier> &cashiers() const { return m_cashiers; }
    const Cashier *cashierAt(int row) const;

private:
    QList<Cashier> m_cashiers;
};
