#include "ui/screens/bill/bill_panel.h"

#include "core/services/data_service.h"
#include "ui/screens/bill/bill_lines_table.h"
#include "ui/screens/bill/invoice_top_info.h"
#include "ui/screens/bill/payment_info.h"
#include "ui/screens/bill_header/invoice_top.h"
#include "ui/screens/screen_factories.h"

#include <QVBoxLayout>

BillPanel::BillPanel(Options options, QWidget *parent)
    : QWidget(parent)
    , m_topInfo(new InvoiceTopInfo(this))
    , m_table(new BillLinesTable(options.discountColumnAllowed, this))
    , m_paymentInfo(new PaymentInfo(this))
{
    setObjectName(QStringLiteral("billPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The type choices and the bill's actions above its facts.
    m_header = new InvoiceTop(DataService::instance(), this);
    column->addWidget(m_header);
    column->addWidget(m_topInfo);
    column->addWidget(m_table, 1);
    column->addWidget(m_paymentInfo);
    DataService::followInstalled(this, [this](DataService *state) {
        connect(state, &DataService::changed, this, &BillPanel::followMode);
        followMode();
    });
}

void BillPanel::followMode()
{
    m_paymentInfo->setVisible(!DataService::instance()->bill()->eInvoiceMode());
}

QWidget *BillPanel::create(QWidget *parent)
{
    return new BillPanel(Options{}, parent);
}

void BillPanel::registerFactory()
{
    screens::setFactory(kScreenName, [](const ScreenArgs &) -> QWidget * { return create(nullptr); });
}
