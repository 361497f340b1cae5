#include "ui/models/bill_lines_model.h"

#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"

BillLinesModel::BillLinesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    DataService::followInstalled(this, [this](DataService *state) { follow(state->bill()); });
}

void BillLinesModel::follow(CurrentBill *bill)
{
    if (bill == m_bill)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    beginResetModel();
    m_bill = bill;
    m_rows = bill ? int(bill->lines().size()) : 0;
    m_pending = Pending::None;
    endResetModel();
    if (!bill)
        return;
    m_connections << connect(bill, &CurrentBill::lineInserted, this, &BillLinesModel::lineInserted)
                  << connect(bill, &CurrentBill::lineChanged, this, &BillLinesModel::lineChanged)
                  << connect(bill, &CurrentBill::lineRemoved, this, &BillLinesModel::lineRemoved)
                  << connect(bill, &CurrentBill::billReset, this, &BillLinesModel::billReset);
}

void BillLinesModel::lineInserted(int row)
{
    m_pending = Pending::Insert;
    m_pendingRow = row;
    beginInsertRows({}, row, row);
    m_pending = Pending::None;
    ++m_rows;
    endInsertRows();
}

void BillLinesModel::lineChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void BillLinesModel::lineRemoved(int row)
{
    m_pending = Pending::Remove;
    m_pendingRow = row;
    beginRemoveRows({}, row, row);
    m_pending = Pending::None;
    --m_rows;
    endRemoveRows();
}

void BillLinesModel::billReset()
{
    beginResetModel();
    m_rows = m_bill ? int(m_bill->lines().size()) : 0;
    endResetModel();
}

const Item *BillLinesModel::lineAt(int row) const
{
    if (!m_bill || row < 0 || row >= m_rows)
        return nullptr;
    int billRow = row;
    if (m_pending == Pending::Insert && row >= m_pendingRow)
        ++billRow;
    else if (m_pending == Pending::Remove && row == m_pendingRow)
        return nullptr;
    else if (m_pending == Pending::Remove && row > m_pendingRow)
        --billRow;
    const QList<Item> &lines = m_bill->lines();
    return billRow < lines.size() ? &lines.at(billRow) : nullptr;
}

int BillLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int BillLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString BillLinesModel::nameText(const Item &line, bool eInvoiceMode)
{
    const QString detail = eInvoiceMode ? line.taxCategory.value_or(QString())
                                        : line.labels.join(u',');
    return line.name + QStringLiteral(" (") + detail + u')';
}

QVariant BillLinesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Item *line = lineAt(index.row());
    if (!line)
        return {};
    const bool eInvoice = m_bill->eInvoiceMode();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return nameText(*line, eInvoice);
        case UnitPriceColumn:
            return getDoubleInPriceFormat(line->unitPrice);
        case DiscountColumn:
            return line->discount > 0 ? getDoubleInPercentFormat(line->discount) : QString();
        case QuantityColumn:
            return getDoubleInQuantityFormat(line->quantity);
        case TotalColumn:
            return getDoubleInPriceFormat(line->totalAmount);
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == NameColumn)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case UniqueIdRole:
        return line->uniqueId();
    case SweepKeyRole:
        return line->uniqueId() + QString::number(line->totalAmount);
    case MissingTaxCategoryRole:
        return eInvoice && line->taxCategory.value_or(QString()).isEmpty();
    case ItemRole:
        return QVariant::fromValue(*line);
    }
    return {};
}
