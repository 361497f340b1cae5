// Which printer slot prints what: fiscal receipts, payment documents, work orders, bar work
// orders and reports. Roles of the middleware; the save is awaited and read back.
#pragma once

#include "ui/widgets/settings/print_form_parts.h"
#include "ui/widgets/settings/settings_page.h"

#include <array>

class ActionButtons;

class PrintersAssignment : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: a picker per role named as its key ("receiptsPrinter", ...),
    // "printersAssignConfirm", "printersAssignCancel".
    explicit PrintersAssignment(DataService *data, QWidget *parent = nullptr);

    QCoro::Task<> load() override;
    void reset() override;

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<bool> save() override;

private:
    std::array<QString, 5> m_roles;
    std::array<print_form::Picker, 5> m_pickers;
    ActionButtons *m_actions = nullptr;
};
