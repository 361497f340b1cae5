// The customer display's form: whether the display is used, which of the displays the
// middleware offers, its protocol, text size and code page as the protocol asks, and its
// serial port when it is connected over RS-232. Every edit stays in the form; a confirm
// posts all twelve keys, whatever the switch shows, and the local copy takes them only
// once the middleware confirmed, so the bill's display feed follows the saved switch.
#pragma once

#include "core/rules/serial_port_rules.h"
#include "ui/widgets/settings/serial_port_fields.h"
#include "core/models/json_rules.h"
#include "ui/widgets/settings/settings_page.h"

class ActionButtons;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CustomerDisplaySetup : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "switch_useCustomerDisplay", "choice_displayDevice", "choice_displayProtocol",
    // "customerDisplayTextCols", "customerDisplayTextRows", "choice_displayCodePage", the
    // serial rows by their keys ("customerDisplayDeviceRs232BaudRate", ...),
    // "displayConfirm", "displayClose".
    explicit CustomerDisplaySetup(DataService *data, QWidget *parent = nullptr);

    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<> load() override;
    void reset() override;
    // The body a confirm posts now.
    Json body() const;

protected:
    QCoro::Task<bool> save() override;

private:
    struct Values
    {
        bool on = false;
        std::optional<int> device;
        std::optional<int> protocol;
        QString cols;
        QString rows;
        std::optional<QString> codePage;
        SerialValues serial;
    };

    const serial_port::DisplayDevice *device() const;
    const serial_port::DisplayProtocol *protocol() const;
    void redraw();
    QComboBox *addChoice(QWidget *parent, const QString &name, const QString &textKey, QLabel **label);

    QList<serial_port::DisplayDevice> m_devices;
    Values m_loaded;
    Values m_values;
    QCheckBox *m_switch = nullptr;
    QComboBox *m_device = nullptr;
    QLabel *m_protocolLabel = nullptr;
    QComboBox *m_protocol = nullptr;
    QWidget *m_textSize = nullptr;
    QLineEdit *m_cols = nullptr;
    QLineEdit *m_rows = nullptr;
    QLabel *m_codePageLabel = nullptr;
    QComboBox *m_codePage = nullptr;
    SerialPortFields *m_serial = nullptr;
    ActionButtons *m_actions = nullptr;
};
