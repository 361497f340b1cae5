#include "ui/screens/sales/sales_parts.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "ui/models/bill_lines_model.h"
#include "ui/screens/sales/sales_hooks.h"
#include "ui/screens/tiles/tile_grid.h"

#include <QHeaderView>
#include <QLabel>
#include <QScroller>
#include <QTableView>
#include <QVBoxLayout>

BillLinesPanel::BillLinesPanel(QWidget *parent)
    : QWidget(parent)
    , m_table(new QTableView(this))
    , m_total(new QLabel(this))
{
    setObjectName(QStringLiteral("billLinesPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto *model = new BillLinesModel(this);
    m_table->setObjectName(QStringLiteral("billLinesTable"));
    m_table->setModel(model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(36);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(BillLinesModel::NameColumn, QHeaderView::Stretch);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    QScroller::grabGesture(m_table->viewport(), QScroller::LeftMouseButtonGesture);
    column->addWidget(m_table, 1);
    m_total->setObjectName(QStringLiteral("billLinesTotal"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = m_total->font();
    f.setPixelSize(20);
    f.setBold(true);
    m_total->setFont(f);
    column->addWidget(m_total);
    DataService::followInstalled(this, [this](DataService *data) {
        connect(data, &DataService::changed, this, &BillLinesPanel::refreshTotal);
    });
    refreshTotal();
}

void BillLinesPanel::refreshTotal()
{
    m_total->setText(l10n::tr(QStringLiteral("total")) + QStringLiteral(": ")
                     + getDoubleInPriceFormat(DataService::instance()->currentSum()));
}

namespace sales {

QWidget *createBillPanel(QWidget *parent)
{
    if (const PartFactory factory = billPanelFactory())
        return factory(parent);
    return new BillLinesPanel(parent);
}

QWidget *createTileGrid(QWidget *parent)
{
    return new TileGrid(*DataService::instance(), {}, parent);
}

} // namespace sales
