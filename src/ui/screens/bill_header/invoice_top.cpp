#include "ui/screens/bill_header/invoice_top.h"

#include "core/localization/localization.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/rules/bill_header_rules.h"
#include "core/services/bill_header_state.h"
#include "ui/dialogs/discount_dialog.h"
#include "ui/screens/bill_header/details_menu.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScroller>
#include <QToolButton>

namespace {

using Choices = QList<QPair<QString, QVariant>>;

// The box offers these choices with `current` chosen (none: no choice). It is filled anew
// only when the choices changed: a refilled box lays the header out and repaints it, and
// the state notifies on every line the cashier adds.
void offer(QComboBox *box, const Choices &choices, const QString &placeholder, const std::optional<QVariant> &current)
{
    bool same = box->count() == choices.size();
    for (int i = 0; same && i < choices.size(); ++i)
        same = box->itemText(i) == choices.at(i).first && box->itemData(i) == choices.at(i).second;
    if (!same) {
        box->clear();
        for (const auto &[text, value] : choices)
            box->addItem(text, value);
    }
    if (box->placeholderText() != placeholder)
        box->setPlaceholderText(placeholder);
    const int index = current ? box->findData(*current) : -1;
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

QToolButton *iconButton(const QString &objectName, const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(kit::icon(icon, theme::primary()));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    return button;
}

QCoro::Task<> confirmDiscard(QPointer<InvoiceTop> top, QPointer<DataService> data)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui || !data)
        co_return;
    // A bill whose receipt may have been signed is not offered for discarding at all.
    if (data->refusedWhileUnconfirmed())
        co_return;
    // A named request: a braced temporary inside co_await is destroyed twice by this
    // compiler.
    UiBridge::Question question;
    question.text = l10n::tr(QStringLiteral("clearInvoice"));
    const bool yes = co_await ui->askYesNo(std::move(question));
    if (!yes || !data)
        co_return;
    data->clearInvoice();
    data->cleanExternal();
    if (top && data->currentInvoice().items.isEmpty()
        && top->window()->width() < InvoiceTop::kNarrowWidth)
        Q_EMIT top->closePageRequested();
}

QCoro::Task<> tellMissingCategory(QString lineName)
{
    if (UiBridge *ui = UiBridge::instance()) {
        UiBridge::Alert alert;
        alert.title = l10n::tr(QStringLiteral("info"));
        alert.message = l10n::tr(QStringLiteral("eInvoice_articleCategory"), {{QStringLiteral("p"), lineName}});
        co_await ui->alert(alert);
    }
}

QCoro::Task<> temporaryLogin()
{
    if (UiBridge *ui = UiBridge::instance())
        co_await ui->showTemporaryLogin();
}

} // namespace

InvoiceTop::InvoiceTop(DataService *data, QWidget *parent)
    : QWidget(parent), m_data(data)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 4, 0);
    row->setSpacing(0);

    // The choices scroll sideways on a narrow panel rather than squeezing the buttons.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Swiped, not scrolled with a bar: a bar would take half the row's height.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's own background shows through: no grey band behind the choices.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *choices = new QWidget(scroll);
    auto *choiceRow = new QHBoxLayout(choices);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(10);
    m_types = new QComboBox(choices);
    m_types->setObjectName(QStringLiteral("invoiceTypeChoice"));
    QFont bold = m_types->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_types->setFont(bold);
    m_types->setMinimumHeight(theme::kTouchTarget);
    m_types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_transactions = new QComboBox(choices);
    m_transactions->setObjectName(QStringLiteral("transactionTypeChoice"));
    m_transactions->setMinimumHeight(theme::kTouchTarget);
    // Narrows (its text shortened) before the row has to be swiped, so its arrow stays in view.
    m_transactions->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_transactions->setMinimumContentsLength(6);
    choiceRow->addWidget(m_types);
    choiceRow->addWidget(m_transactions);
    choiceRow->addStretch();
    scroll->setWidget(choices);
    choices->setAutoFillBackground(false); // setWidget turned it on
    scroll->setMinimumHeight(theme::kTouchTarget + 4);
    row->addWidget(scroll, 1);

    m_discard = iconButton(QStringLiteral("discardBill"), QStringLiteral("delete"), this);
    row->addWidget(m_discard);
    row->addSpacing(5);
    m_menu = new DetailsMenu(data, this);
    row->addWidget(m_menu);
    m_edit = iconButton(QStringLiteral("editInvoice"), QStringLiteral("edit_note"), this);
    m_edit->setToolTip(l10n::tr(QStringLiteral("editInvoice")));
    row->addWidget(m_edit);
    m_percent = iconButton(QStringLiteral("billDiscount"), QStringLiteral("percent"), this);
    row->addWidget(m_percent);

    connect(m_types, &QComboBox::activated, this, [this](int index) {
        if (!m_rebuilding && index >= 0)
            selectType(m_types->itemData(index).toString());
    });
    connect(m_transactions, &QComboBox::activated, this, [this](int index) {
        if (!m_rebuilding && index >= 0)
            selectTransactionType(static_cast<TransactionType>(m_transactions->itemData(index).toInt()));
    });
    connect(m_discard, &QToolButton::clicked, this, &InvoiceTop::discard);
    connect(m_edit, &QToolButton::clicked, this,
            [] { async::startDetached(temporaryLogin(), QStringLiteral("bill edit sign-in")); });
    connect(m_percent, &QToolButton::clicked, this, &InvoiceTop::openDiscount);
    if (data) {
        connect(data, &DataService::changed, this, &InvoiceTop::rebuild);
        // A refund or a copy of a journal entry replaces the bill without a notice.
        connect(data->bill(), &CurrentBill::billReset, this, &InvoiceTop::rebuild);
    }
    rebuild();
}

void InvoiceTop::rebuild()
{
    if (!m_data)
        return;
    m_rebuilding = true;
    const DataService &data = *m_data;
    const bill_header::HeaderState header = bill_header::headerStateOf(data);
    const bool readOnly = data.bill()->readOnly();
    const bool eInvoice = data.bill()->eInvoiceMode();

    Choices types;
    for (const QString &value : bill_header::offeredInvoiceTypes(header))
        types.append({l10n::tr(value), value});
    const std::optional<QString> shown = bill_header::shownInvoiceType(header);
    // The bill's own type stays visible even when the cashier may not choose it again.
    offer(m_types, types, shown ? l10n::tr(*shown) : QString(),
          shown ? std::optional<QVariant>(*shown) : std::nullopt);
    m_types->setEnabled(!readOnly);

    Choices transactions;
    for (TransactionType type : bill_header::offeredTransactionTypes(header))
        transactions.append({l10n::tr(toShortStringLast(type)), static_cast<int>(type)});
    const TransactionType current = data.currentInvoice().transactionType;
    offer(m_transactions, transactions, l10n::tr(toShortStringLast(current)), static_cast<int>(current));
    m_transactions->setVisible(!eInvoice);
    m_transactions->setEnabled(!readOnly);

    m_menu->setVisible(!eInvoice);
    m_edit->setVisible(eInvoice && data.canRequestInvoiceEdit());
    m_percent->setVisible(eInvoice && data.cashierHasRights(QStringLiteral("invoice"), QStringLiteral("discount")));
    m_rebuilding = false;
}

void InvoiceTop::selectType(const QString &value)
{
    if (!m_data || m_data->bill()->readOnly())
        return;
    if (value == bill_header::kEInvoice) {
        if (const std::optional<QString> missing = m_data->selectEInvoiceMode())
            async::startDetached(tellMissingCategory(*missing), QStringLiteral("e-invoice tax category alert"));
        return;
    }
    for (InvoiceType type : allInvoiceTypes()) {
        if (toShortStringLast(type) == value) {
            m_data->selectInvoiceType(type);
            return;
        }
    }
}

void InvoiceTop::selectTransactionType(TransactionType type)
{
    if (!m_data || m_data->bill()->readOnly())
        return;
    if (!m_data->selectTransactionType(type))
        rebuild(); // the refused choice goes back to what the bill has
}

void InvoiceTop::discard()
{
    if (!m_data || !m_data->checkCanDiscardInvoice())
        return;
    async::startDetached(confirmDiscard(this, m_data), QStringLiteral("discard the bill"));
}

void InvoiceTop::openDiscount()
{
    if (!m_data || !m_data->cashierHasRights(QStringLiteral("invoice"), QStringLiteral("discount")))
        return;
    openDiscountDialog(this, m_data);
}
