// The payee data of the instant-payment QR code that proforma sales can carry: account,
// name, address, city and payment code, checked against the QR standard's limits before
// they are stored in the register's preferences. The switch is stored when moved.
#pragma once

#include "core/rules/ips_qr_rules.h"
#include "ui/widgets/settings/settings_page.h"

class ActionButtons;
class QCheckBox;
class QLineEdit;

class IpsQRSettings : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "switch_enableIpsQr", the fields "accountNumber", "businessName", "address",
    // "city", "paymentCode", "ipsQrConfirm", "ipsQrCancel".
    explicit IpsQRSettings(DataService *data, QWidget *parent = nullptr);

    QCoro::Task<> load() override;
    void reset() override;

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<bool> save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readStored();
    void setEnabledSwitch(bool on);
    void normaliseAccount();
    ips_qr::Payee payee() const;

    QCheckBox *m_switch = nullptr;
    QLineEdit *m_account, *m_name, *m_address, *m_city, *m_code;
    ActionButtons *m_actions = nullptr;
    ips_qr::Payee m_loaded;
    bool m_enabled = false;
};
