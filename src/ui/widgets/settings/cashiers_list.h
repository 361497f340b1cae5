// The register's cashiers as the middleware keeps them: add one, edit one, and open the
// rights of one who is not an administrator. The list reloads whenever a cashier form it
// opened closes. Only an administrator sees it.
#pragma once

#include "core/models/auth/cashier.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class CashierListModel;
class DataService;
class QListView;

class CashiersList : public QWidget
{
    Q_OBJECT
public:
    // Objects: "cashierAdd", the list "cashiersView".
    explicit CashiersList(DataService *data, QWidget *parent = nullptr);

    CashierListModel *model() const { return m_model; }
    // GET users again; a failed request shows an empty list.
    QCoro::Task<> reload();

Q_SIGNALS:
    void loaded();

private:
    void edit(int row);
    void editRights(int row);
    void add();
    void openForm(Cashier cashier);

    QPointer<DataService> m_data;
    CashierListModel *m_model;
    QListView *m_view = nullptr;
};
