// The virtual fiscal processor: whether the middleware fiscalises through it instead of
// the local processor, whether it still starts the local one, and the client certificate,
// its password and the PAC it signs in with. The middleware's answer decides: the local
// copy takes the new mode only once it was accepted, and the status is read again so the
// rest of the program sees the processor now in force. The password and the PAC are
// secrets: obscured, never read back into their fields, sent only when typed anew.
#pragma once

#include "core/models/json_rules.h"
#include "ui/widgets/settings/settings_page.h"

#include <QString>

class ActionButtons;
class QCheckBox;
class QLineEdit;
class KitButton;

class VpfrForm : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "switch_useVpfr", "disableLpfrStart", "vpfrCertificate", "vpfrPass",
    // "vpfrPac", "vpfrConfirm", "vpfrCancel".
    explicit VpfrForm(DataService *data, QWidget *parent = nullptr);

    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<> load() override;
    void reset() override;
    // Asks for the certificate file.
    QCoro::Task<> chooseCertificate();
    // The body a confirm posts now.
    Json body() const;

    // The largest certificate file taken.
    static constexpr qint64 kMaxCertificateBytes = 1024 * 1024;

Q_SIGNALS:
    void loaded();

protected:
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override { return std::nullopt; }

private:
    void redraw();

    bool m_on = false;
    bool m_disableLpfrStart = false;
    bool m_runLpfrRead = true;
    bool m_vpfrRead = false;
    bool m_newCertificate = false;
    bool m_passwordTyped = false;
    bool m_pacTyped = false;
    std::optional<QString> m_certificate; // Base64
    QString m_fileName;
    QCheckBox *m_switch = nullptr;
    QCheckBox *m_box = nullptr;
    KitButton *m_certButton = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_pac = nullptr;
    ActionButtons *m_actions = nullptr;
};
