// The lines of the bill being rung up, one row per line, for the bill table. Follows the
// bill's line signals row by row (a single line change never resets the model) and the
// installed state, so a freshly installed state gets a model over its bill.
#pragma once

#include "core/models/invoice/item.h"

#include <QAbstractTableModel>
#include <QMetaObject>
#include <QPointer>

class CurrentBill;

class BillLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, UnitPriceColumn, DiscountColumn, QuantityColumn, TotalColumn, ColumnCount };
    enum Role {
        UniqueIdRole = Qt::UserRole + 1,
        // The line's uniqueId followed by its total: a changed total gives a new key.
        SweepKeyRole,
        // The bill is an e-invoice and the line has no tax category.
        MissingTaxCategoryRole,
        ItemRole, // the Item itself
    };

    // Over the installed state's bill, and over every state installed later.
    explicit BillLinesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // "name (labels)", in e-invoice mode "name (tax category)".
    static QString nameText(const Item &line, bool eInvoiceMode);

private:
    void follow(CurrentBill *bill);
    void lineChanged(int row);
    void namesChanged();
    void billReset();
    // The bill's line at a row; nullptr for none.
    const Item *lineAt(int row) const;

    QPointer<CurrentBill> m_bill;
    QList<QMetaObject::Connection> m_connections;
};

Q_DECLARE_METATYPE(Item)
