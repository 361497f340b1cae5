#include "ui/screens/bill_header/details_menu.h"

#include "core/localization/localization.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/rules/bill_header_rules.h"
#include "core/services/article_sale.h"
#include "core/services/bill_header_state.h"
#include "ui/dialogs/details_dialog.h"
#include "ui/dialogs/discount_dialog.h"
#include "ui/dialogs/final_invoice_dialog.h"
#include "ui/dialogs/order_dialog.h"
#include "ui/screens/clients/buyer_picker.h"
#include "ui/utils/theme.h"

#include <QMenu>

namespace {

QCoro::Task<> temporaryLogin()
{
    if (UiBridge *ui = UiBridge::instance())
        co_await ui->showTemporaryLogin();
}

// The bill's buyer from the picker: a stored buyer's identification as it is (one without
// a number changes nothing) with the offer of its default discount; a registry company by
// its tax id (type 10), not stored and with no discount.
void pickBuyer(QWidget *context, DataService *data)
{
    const QPointer<DataService> state(data);
    clients::PickerAnswers answers;
    answers.onClient = [state](const Client &client) {
        const QString number = client.clientNumber.value_or(QString());
        if (!state || number.isEmpty())
            return;
        if (state->chooseBuyer(number))
            async::startDetached(article_sale::offerBuyerDefaultDiscount(client), QStringLiteral("buyer discount"));
    };
    answers.onCompany = [state](const CompanySearch &company) {
        if (state)
            state->chooseBuyer(QStringLiteral("10:") + company.taxId.value_or(QString()));
    };
    clients::showBuyerPicker(context, data, std::move(answers));
}

} // namespace

DetailsMenu::DetailsMenu(DataService *data, QWidget *parent)
    : QToolButton(parent), m_data(data), m_list(new QMenu(this))
{
    setObjectName(QStringLiteral("detailsMenu"));
    m_list->setObjectName(QStringLiteral("detailsMenuList"));
    m_list->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px; }"));
    setIcon(theme::icon(QStringLiteral("more"), theme::primary()));
    setIconSize(QSize(24, 24));
    setAutoRaise(true);
    setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setMenu(m_list);

    m_actions.insert(QStringLiteral("discount"), [this] {
        // The right may have gone since the menu was built.
        if (m_data && m_data->cashierHasRights(QStringLiteral("invoice"), QStringLiteral("discount")))
            openDiscountDialog(this, m_data);
    });
    m_actions.insert(QStringLiteral("finalInvoice"), [this] {
        if (m_data)
            openFinalInvoiceDialog(this, m_data);
    });
    m_actions.insert(QStringLiteral("invoiceDetails"), [this] {
        if (m_data)
            openDetailsDialog(this, m_data);
    });
    m_actions.insert(QStringLiteral("order"), [this] {
        if (m_data && m_data->cashierHasRights(QStringLiteral("invoice"), QStringLiteral("order")))
            openOrderDialog(this, m_data);
    });
    m_actions.insert(QStringLiteral("selectBuyer"), [this] {
        if (m_data && !m_data->bill()->readOnly())
            pickBuyer(this, m_data);
    });
    m_actions.insert(QStringLiteral("editInvoice"), [] {
        async::startDetached(temporaryLogin(), QStringLiteral("bill edit sign-in"));
    });
    // The entries are resolved when the menu opens, from the state of that moment.
    connect(m_list, &QMenu::aboutToShow, this, &DetailsMenu::rebuild);
    if (data) {
        connect(data, &DataService::changed, this, &DetailsMenu::rebuild);
        // A refund or a copy of a journal entry replaces the bill without a notice.
        connect(data->bill(), &CurrentBill::billReset, this, &DetailsMenu::rebuild);
    }
    rebuild();
}

void DetailsMenu::setAction(const QString &key, Action action)
{
    if (action)
        m_actions.insert(key, std::move(action));
    else
        m_actions.remove(key);
    rebuild();
}

QStringList DetailsMenu::shownEntries() const
{
    QStringList shown;
    if (!m_data)
        return shown;
    for (const QString &key : bill_header::detailsMenuEntries(bill_header::headerStateOf(*m_data))) {
        if (m_actions.contains(key))
            shown.append(key);
    }
    return shown;
}

bool DetailsMenu::choose(const QString &key)
{
    if (!shownEntries().contains(key))
        return false;
    // A copy: the action may replace the menu's actions.
    const Action action = m_actions.value(key);
    action();
    return true;
}

void DetailsMenu::rebuild()
{
    // Made anew only when its entries or their texts changed: the state notifies on every
    // line added.
    const QStringList entries = shownEntries();
    QStringList shown;
    for (const QString &key : entries)
        shown << key + u'\x1f' + l10n::tr(key);
    if (m_built && shown == m_shown)
        return;
    m_built = true;
    m_shown = shown;
    m_list->clear();
    for (const QString &key : entries) {
        QAction *item = m_list->addAction(l10n::tr(key));
        item->setObjectName(key);
        connect(item, &QAction::triggered, this, [this, key] { choose(key); });
    }
    setEnabled(!m_list->isEmpty());
}
