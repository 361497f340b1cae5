/*
 * Presents the current bill as a table without copying its lines: row counts and cell values are
 * read from the bill on demand. follow() ties the model to one bill and translates the bill's
 * signals into the row notices Qt views expect. When another data service is installed, follow()
 * runs again, drops the old connections and resets the model over the new bill. With no bill the
 * table has no rows.
 */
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
    // The same bill again keeps its connections and spares the views a reset.
    if (bill == m_bill)
        return;
    // Signals of the old bill would otherwise go on announcing rows that this model no longer
    // shows.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // The pointer changes between begin and end, because rowCount() and data() answer from the new
    // bill as soon as it is set.
    beginResetModel();
    m_bill = bill;
    endResetModel();
    if (!bill)
        return;
    // The bill announces a line before and after it comes or goes, so the model's rows are
    // the bill's own at every moment.
    m_connections << connect(bill, &CurrentBill::lineAboutToBeInserted, this,
                             [this](int row) { beginInsertRows({}, row, row); })
                  << connect(bill, &CurrentBill::lineInserted, this, [this] { endInsertRows(); })
                  << connect(bill, &CurrentBill::lineChanged, this, &BillLinesModel::lineChanged)
                  << connect(bill, &CurrentBill::lineAboutToBeRemoved, this,
                             [this](int row) { beginRemoveRows({}, row, row); })
                  << connect(bill, &CurrentBill::lineRemoved, this, [this] { endRemoveRows(); })
                  << connect(bill, &CurrentBill::billReset, this, &BillLinesModel::billReset)
                  << connect(bill, &CurrentBill::eInvoiceModeChanged, this, &BillLinesModel::namesChanged);
}

void BillLinesModel::lineChanged(int row)
{
    // One line feeds each of the columns, so the whole row is announced, from 0 to ColumnCount -
    // 1.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void BillLinesModel::namesChanged()
{
    // Every line's name and its missing-category mark follow the e-invoice mode.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void BillLinesModel::billReset()
{
    // The rows live in the bill, so there is nothing to change between the two calls; they make
    // the views drop their indexes and read again.
    beginResetModel();
    endResetModel();
}

const Item *BillLinesModel::lineAt(int row) const
{
    // m_bill is a QPointer and turns null if the bill is destroyed, after which no row has a line.
    if (!m_bill || row < 0 || row >= m_bill->lines().size())
        return nullptr;
    return &m_bill->lines().at(row);
}

int BillLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_bill ? 0 : int(m_bill->lines().size());
}

int BillLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString BillLinesModel::nameText(const Item &line, bool eInvoiceMode)
{
    // Labels A and B on a line named Bread give "Bread (A,B)". In e-invoice mode a line without a
    // tax category gives "Bread ()".
    const QString detail = eInvoiceMode ? line.taxCategory.value_or(QString())
                                        : line.labels.join(u',');
    return line.name + QStringLiteral(" (") + detail + u')';
}

QVariant BillLinesModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of another model and those outside the current rows and columns, besides
    // invalid ones.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Item *line = lineAt(index.row());
    // A line that was found also proves that m_bill is set, which the next statement relies on.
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
            // A line without a discount leaves the cell blank instead of showing a zero
            // percentage.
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
        // Prices, discounts and quantities are aligned right, in line with each other.
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case UniqueIdRole:
        return line->uniqueId();
    case SweepKeyRole:
        return line->uniqueId() + QString::number(line->totalAmount);
    case MissingTaxCategoryRole:
        // An absent category and an empty one count alike.
        return eInvoice && line->taxCategory.value_or(QString()).isEmpty();
    case ItemRole:
        return QVariant::fromValue(*line);
    }
    return {};
}
