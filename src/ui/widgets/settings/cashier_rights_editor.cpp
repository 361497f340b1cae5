/*
 * Shows a cashier's rights as tick boxes and edits a working table, m_rights, until confirm sends
 * it to the middleware. A click changes the table through cashier_rights::setRight, and showRights
 * then copies the table back onto the boxes, so the table decides and the boxes only display it.
 * load and reset replace the table and redraw in the same way. On confirm, save puts the table
 * into a copy of the cashier, awaits the update and, once accepted, keeps the answer, emits stored
 * and closes the page.
 */
#include "ui/widgets/settings/cashier_rights_editor.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/rules/cashier_rights.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/my_modal.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// m_rights is computed from m_cashier because the parameter has already been moved from. This
// relies on m_cashier being declared before m_rights in the class.
CashierRights::CashierRights(DataService *data, const QString &title, Cashier cashier, QWidget *parent)
    : SettingsPage(data, parent), m_cashier(std::move(cashier)), m_rights(cashier_rights::initRights(m_cashier))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    QLabel *heading = settings_rows::heading(title, this, 1.3);
    column->addWidget(heading);
    column->addSpacing(15);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *groups = new QWidget(scroll);
    auto *groupColumn = new QVBoxLayout(groups);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    for (const QString &group : cashier_rights::groups()) {
        auto *header = new QToolButton(groups);
        header->setObjectName(QStringLiteral("rightsGroupHeader_") + group);
        header->setText(l10n::tr(group));
        header->setCheckable(true);
        // Only the "invoice" group starts open. The toggled connection is made further down, so
        // the first arrow and visibility are set by hand from isChecked().
        header->setChecked(group == u"invoice");
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setArrowType(header->isChecked() ? Qt::DownArrow : Qt::RightArrow);
        header->setMinimumHeight(44);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *section = new QWidget(groups);
        section->setObjectName(QStringLiteral("rightsGroup_") + group);
        section->setVisible(header->isChecked());
        auto *boxes = new QVBoxLayout(section);
        boxes->setContentsMargins(12, 0, 0, 0);
        boxes->setSpacing(0);
        for (const cashier_rights::Row &row : cashier_rights::rows(m_rights, group)) {
            auto *box = new QCheckBox(l10n::tr(row.labelKey), section);
            box->setObjectName(QStringLiteral("right_%1_%2").arg(group, row.right));
            box->setMinimumHeight(44);
            boxes->addWidget(box);
            // The key joins group and right, so a right "x" in "invoice" becomes "invoice/x".
            // showRights must build it the same way to find the box.
            m_boxes.insert(group + u'/' + row.right, box);
            const QString right = row.right;
            // clicked and not toggled: clicked comes from the user alone, so the setChecked calls
            // in showRights do not lead back into this handler.
            connect(box, &QCheckBox::clicked, this, [this, group, right](bool on) {
                cashier_rights::setRight(m_rights, group, right, on);
                // All boxes are redrawn, not just this one, because setRight decides what the
                // table holds afterwards. If it keeps a right the user unticked, the tick comes
                // back.
                showRights();
            });
        }
        connect(header, &QToolButton::toggled, section, [header, section](bool open) {
            section->setVisible(open);
            header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        groupColumn->addWidget(header);
        groupColumn->addWidget(section);
    }
    groupColumn->addStretch(1);
    scroll->setWidget(groups);
    column->addWidget(scroll, 1);
    column->addSpacing(15);

    ActionButtons::Options options;
    options.confirmText = l10n::tr(QStringLiteral("confirm"));
    options.onConfirm = [this] { async::startDetached(apply(), QStringLiteral("rights save")); };
    // The cancel button serves as reset here: it puts the default table into the boxes and leaves
    // the page open.
    options.cancelText = l10n::tr(QStringLiteral("resetRights"));
    options.onCancel = [this] { reset(); };
    m_actions = new ActionButtons(options, this);
    m_actions->confirmButton()->setObjectName(QStringLiteral("rightsConfirm"));
    m_actions->cancelButton()->setObjectName(QStringLiteral("rightsReset"));
    column->addWidget(m_actions);
    // Both buttons are locked while a save runs, so neither a second save nor a reset can be
    // started from them during the await.
    connect(this, &SettingsPage::applyingChanged, this, [this](bool busy) {
        m_actions->confirmButton()->setEnabled(!busy);
        m_actions->cancelButton()->setEnabled(!busy);
    });
    showRights();
}

// Two cashiers are checked: the signed-in one must be an administrator, and the edited one must
// not be and must have an id. An unset isAdmin counts as false, so it shuts out the first and lets
// the second pass.
bool CashierRights::allowed() const
{
    DataService *data = state();
    return data && data->cashier() && data->cashier()->isAdmin.value_or(false)
        && !m_cashier.isAdmin.value_or(false) && m_cashier.id.has_value();
}

// Drops unsaved ticks by going back to the rights in m_cashier, where reset takes the default
// table. Nothing is fetched, so the result is as recent as the cashier handed in or last returned
// by a save.
QCoro::Task<> CashierRights::load()
{
    m_rights = cashier_rights::initRights(m_cashier);
    showRights();
    co_return;
}

void CashierRights::reset()
{
    m_rights = Cashier::getDefaultAccessRights();
    showRights();
}

void CashierRights::showRights()
{
    for (const QString &group : cashier_rights::groups()) {
        for (const cashier_rights::Row &row : cashier_rights::rows(m_rights, group)) {
            // A row without a box gives null and is skipped; boxes are made only in the
            // constructor.
            if (QCheckBox *box = m_boxes.value(group + u'/' + row.right))
                box->setChecked(row.checked);
        }
    }
}

std::optional<QString> CashierRights::savedNotice() const
{
    return l10n::tr(QStringLiteral("rightsSaved"));
}

QCoro::Task<bool> CashierRights::save()
{
    // The page can be deleted while the request is under way. self then turns null, and no member
    // may be touched after the await.
    QPointer<CashierRights> self(this);
    Cashier edited = m_cashier;
    // The summary rights go into the copy only, so a refused save leaves m_rights and the ticks as
    // they were.
    edited.accessRights = cashier_rights::withSummaryRights(m_rights);
    const QStringList properties{QStringLiteral("accessRights")};
    const MwResult<Cashier> result = co_await PosMwUtils::updateUser(edited, properties);
    if (!self)
        co_return result.ok();
    if (!result.ok()) {
        if (UiBridge *ui = UiBridge::instance())
            ui->toast(l10n::tr(QStringLiteral("rightsSaveFailed"), {{QStringLiteral("p"), result.error().message}}));
        co_return false;
    }
    // Replaced before stored is emitted, so a receiver that asks this editor and a later load both
    // start from the middleware's answer.
    m_cashier = result.value();
    Q_EMIT stored(m_cashier);
    settings_rows::closeOwnPage(this);
    co_return true;
}

// The modal runs detached, so the editor is returned without waiting for it to close and the
// caller can still connect to stored.
CashierRights *openCashierRights(QWidget *context, DataService *data, Cashier cashier)
{
    auto *editor = new CashierRights(data, l10n::tr(QStringLiteral("accessRights")), std::move(cashier));
    async::startDetached(myModal(context, editor), QStringLiteral("cashier rights"));
    return editor;
}
