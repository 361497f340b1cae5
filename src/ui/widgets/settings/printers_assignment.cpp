/*
 * Lets the user pick a printer slot per role and saves the whole set. m_pickers, m_roles and
 * roleKeys() run in parallel, so index i means the same role in each. A pick changes m_roles
 * alone; reset() rebuilds roles and pickers from the cached device settings, and save() turns
 * m_roles into the request body.
 */
#include "ui/widgets/settings/printers_assignment.h"

#include "core/platform/async_utils.h"
#include "core/rules/printer_settings_rules.h"
#include "core/services/data_service.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/print_form_parts.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QComboBox>
#include <QVBoxLayout>

PrintersAssignment::PrintersAssignment(DataService *data, QWidget *parent) : SettingsPage(data, parent)
{
    FormBuilder form(this);
    for (std::size_t i = 0; i < m_pickers.size(); ++i) {
        const QString key = QString::fromLatin1(printer_settings::roleKeys()[i]);
        m_pickers[i] = print_form::addPicker(this, form.column(), key, key);
        QComboBox *combo = m_pickers[i].combo;
        // activated comes only from a user's choice, so filling the pickers in reset() does not
        // write into m_roles. The slot is taken from the item's data, not from its label.
        connect(combo, &QComboBox::activated, this,
                [this, i, combo](int index) { m_roles[i] = combo->itemData(index).toString(); });
    }
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("printer roles save")); },
                             [this] { settings_rows::closeOwnPage(this); },
                             QStringLiteral("printersAssignConfirm"), QStringLiteral("printersAssignCancel"));
    print_form::disableConfirmWhileApplying(this, m_actions);
    reset();
    setEnabled(allowed()); // without the right nothing can be changed
}

std::optional<std::pair<QString, QString>> PrintersAssignment::requiredRight() const
{
    return print_form::printRight();
}

QCoro::Task<> PrintersAssignment::load()
{
    reset();
    co_return;
}

void PrintersAssignment::reset()
{
    // Used when there is no data service: the roles are then worked out from absent settings.
    const std::optional<Json> none;
    m_roles = printer_settings::rolesFromSettings(state() ? state()->deviceSettings() : none);
    const QList<QPair<QString, QString>> slotEntries_ = print_form::slotEntries(state());
    for (std::size_t i = 0; i < m_pickers.size(); ++i)
        print_form::fillPicker(m_pickers[i].combo, slotEntries_, m_roles[i], QStringLiteral("selectPrinter"));
}

QCoro::Task<bool> PrintersAssignment::save()
{
    // The page may be destroyed during the await, so the guard is tested before the page is used
    // again.
    QPointer<PrintersAssignment> self(this);
    Json body = printer_settings::rolesBody(m_roles);
    const print_form::SaveOutcome outcome = co_await print_form::saveAndReRead(state(), std::move(body), QPointer<QWidget>(this));
    if (!self || outcome == print_form::SaveOutcome::Gone || outcome == print_form::SaveOutcome::NotSent)
        co_return false;
    // Any outcome that gets this far closes the page, but only Saved is returned as success.
    settings_rows::closeOwnPage(this);
    co_return outcome == print_form::SaveOutcome::Saved;
}
