// One cashier's name and PIN. A typed PIN must have the PIN length of the settings and
// match its confirmation; an empty one keeps the PIN (a new cashier keeps the configured
// PIN of new cashiers). The save is awaited: a refusal (a PIN another cashier has, a PIN of
// the wrong length) is shown and the form stays; only a confirmed save closes it. An
// administrator cannot be deleted.
#pragma once

#include "core/models/auth/cashier.h"
#include "ui/widgets/settings/settings_page.h"

#include <QPointer>

class ActionButtons;
class QLineEdit;

class CashiersForm : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "cashierName", "cashierPin", "cashierPinConfirm", "cashierConfirm",
    // "cashierDelete".
    CashiersForm(DataService *data, Cashier cashier, QWidget *parent = nullptr);

    // An administrator, or the signed-in cashier editing themself.
    bool allowed() const override;
    QCoro::Task<> load() override;
    void reset() override;
    // Asks, then deletes; true once the middleware confirmed it.
    QCoro::Task<bool> deleteCashier();

    const Cashier &cashier() const { return m_cashier; }

Q_SIGNALS:
    // The middleware confirmed a save or a delete.
    void stored(const Cashier &cashier);
    void deleted(qint64 id);

protected:
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override;

private:
    int pinLength() const;
    void setBusy(bool busy);

    Cashier m_cashier;
    QLineEdit *m_name;
    QLineEdit *m_pin;
    QLineEdit *m_confirm;
    ActionButtons *m_actions = nullptr;
    bool m_deleting = false;
};

// The PIN a cashier added without one gets: the configuration's NEW_CASHIER_PIN when it is
// four digits; none otherwise (such a cashier then needs a typed PIN).
std::optional<QString> newCashierPin();
// Opens the form for the cashier as a sheet (or in the pane) and returns it; onClose runs
// when a sheet closes (a pane page has no close of its own: listen to stored and deleted).
CashiersForm *openCashiersForm(QWidget *context, DataService *data, Cashier cashier,
                               std::function<void()> onClose = {});
