// The access rights of one cashier who is not an administrator, as tick boxes in the five
// groups. At least one invoice type and one transaction type stay allowed; the summary
// rights are computed on saving. The save is awaited: a refusal is shown and the editor
// stays open with its ticks.
#pragma once

#include "core/models/auth/cashier.h"
#include "ui/widgets/settings/settings_page.h"

#include <QHash>

class ActionButtons;
class QCheckBox;

class CashierRights : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: the sections "rightsGroup_<group>" with their headers
    // "rightsGroupHeader_<group>", the boxes "right_<group>_<right>", the buttons
    // "rightsConfirm" and "rightsReset".
    CashierRights(DataService *data, const QString &title, Cashier cashier, QWidget *parent = nullptr);

    // Only an administrator edits rights.
    bool allowed() const override;
    QCoro::Task<> load() override;
    // The default table; nothing is saved until confirm.
    void reset() override;

    const AccessRights &rights() const { return m_rights; }

Q_SIGNALS:
    void stored(const Cashier &cashier);

protected:
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override;

private:
    void showRights();

    Cashier m_cashier;
    AccessRights m_rights;
    QHash<QString, QCheckBox *> m_boxes; // "<group>/<right>"
    ActionButtons *m_actions = nullptr;
};

// Opens the editor as a sheet (or in the pane) and returns it.
CashierRights *openCashierRights(QWidget *context, DataService *data, Cashier cashier);
