/*
 * Lists the cashiers for an administrator and opens the form or the rights editor for a chosen
 * one. reload fetches them from the middleware into the model behind the view; the delegate's
 * signals and the add button lead to edit, editRights and add. The rows are not patched after a
 * change: a confirmed save or delete starts another reload. Anyone else gets a notice, and nothing
 * is fetched.
 */
#include "ui/widgets/settings/cashiers_list.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "ui/widgets/settings/settings_rows.h"
#include "ui/models/cashier_list_model.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/cashier_rights_editor.h"
#include "ui/widgets/settings/cashier_row_delegate.h"
#include "ui/widgets/settings/cashiers_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

CashiersList::CashiersList(DataService *data, QWidget *parent)
    : QWidget(parent), m_data(data), m_model(new CashierListModel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    // A null data, no signed-in cashier or an unset isAdmin all count as not being an
    // administrator.
    const bool admin = data && data->cashier() && data->cashier()->isAdmin.value_or(false);
    if (!admin) {
        auto *notice = new QLabel(l10n::tr(QStringLiteral("settingsNotAllowed")), this);
        notice->setObjectName(QStringLiteral("settingsNotAllowed"));
        column->addWidget(notice);
        column->addStretch(1);
        return;
    }
    auto *header = new QHBoxLayout;
    QLabel *title = settings_rows::heading(l10n::tr(QStringLiteral("cashier")), this, 1.3);
    auto *addButton = new KitButton(QString(), this);
    addButton->setObjectName(QStringLiteral("cashierAdd"));
    addButton->setIconName(QStringLiteral("plus"));
    addButton->setToolTip(l10n::tr(QStringLiteral("add")));
    header->addWidget(title, 1);
    header->addWidget(addButton);
    column->addLayout(header);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("cashiersView"));
    m_view->setModel(m_model);
    // Lets the view measure one row and reuse the result, which holds only while the delegate
    // gives every row the same height.
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setMinimumHeight(6 * CashierRowDelegate::kRowHeight);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Parented to the view because setItemDelegate does not take ownership.
    auto *delegate = new CashierRowDelegate(m_view);
    m_view->setItemDelegate(delegate);
    kit::enableKineticScroll(m_view);
    column->addWidget(m_view, 1);

    // Queued: the form may open over the list while the click is still being delivered.
    connect(delegate, &CashierRowDelegate::editRequested, this, &CashiersList::edit, Qt::QueuedConnection);
    connect(delegate, &CashierRowDelegate::rightsRequested, this, &CashiersList::editRights, Qt::QueuedConnection);
    connect(addButton, &QPushButton::clicked, this, &CashiersList::add, Qt::QueuedConnection);
    // Started last, when model, view and connections are in place. The constructor does not wait
    // for the answer; loaded tells when the rows are in.
    async::startDetached(reload(), QStringLiteral("cashiers"));
}

QCoro::Task<> CashiersList::reload()
{
    QPointer<CashiersList> self(this);
    QList<Cashier> cashiers = co_await PosMwUtils::getUsers();
    if (!self)
        co_return;
    // The whole list is replaced, so a row number from before may now stand for another cashier or
    // for none.
    m_model->setCashiers(std::move(cashiers));
    Q_EMIT loaded();
}

void CashiersList::edit(int row)
{
    // The row comes from a queued signal and may be out of date, hence the null test. The form
    // gets its own copy and does not depend on the model afterwards.
    if (const Cashier *cashier = m_model->cashierAt(row))
        openForm(*cashier);
}

void CashiersList::editRights(int row)
{
    const Cashier *cashier = m_model->cashierAt(row);
    // Tested again although administrators have no rights icon: a reload between tap and delivery
    // can put a different cashier in this row.
    if (!cashier || cashier->isAdmin.value_or(false))
        return;
    // Read again after a save, so the next edit starts from the rights just stored.
    CashierRights *editor = openCashierRights(this, m_data, *cashier);
    connect(editor, &CashierRights::stored, this, [this] {
        async::startDetached(reload(), QStringLiteral("cashiers"));
    });
}

void CashiersList::add()
{
    Cashier cashier;
    // No id is set, which is how the form knows it is adding. With a preset PIN the form can be
    // confirmed with empty PIN fields; without one a PIN has to be typed.
    cashier.pin = newCashierPin();
    openForm(std::move(cashier));
}

void CashiersList::openForm(Cashier cashier)
{
    // The list shows what the middleware holds after the form: read again when a sheet
    // closes, and when a save or delete was confirmed (a pane page does not close).
    QPointer<CashiersList> self(this);
    // This callback is not a Qt connection and does not end with the list, so it needs the guard.
    // The connections below have this as context and end by themselves.
    CashiersForm *form = openCashiersForm(this, m_data, std::move(cashier), [self] {
        if (self)
            async::startDetached(self->reload(), QStringLiteral("cashiers"));
    });
    auto reloadNow = [this] { async::startDetached(reload(), QStringLiteral("cashiers")); };
    // A save in a sheet can therefore reload twice, on stored and again on closing; each run
    // replaces the full list.
    connect(form, &CashiersForm::stored, this, reloadNow);
    connect(form, &CashiersForm::deleted, this, reloadNow);
}
