// The form of a device on a serial port that the middleware drives (the payment terminal,
// the scale): the device-local switch, the device and protocol the middleware offers and
// the serial-port parameters. The edits stay in the form; a confirm with the switch on
// posts them all, absent values as the middleware takes them ("" and flow control 0), and
// the local copy of the settings takes them only once the middleware confirmed.
#pragma once

#include "core/models/json_rules.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/serial_port_rules.h"
#include "ui/widgets/settings/serial_port_fields.h"
#include "ui/widgets/settings/settings_page.h"

class ActionButtons;
class FormBuilder;
class QCheckBox;
class QComboBox;
class QLabel;
class SerialPortFields;

class SerialDeviceSetup : public SettingsPage
{
    Q_OBJECT
public:
    struct Texts
    {
        QString useSwitch;    // "usePt"
        QString selectDevice; // "selectEftPosDevice"
        QString protocol;     // "eftPosProtocol"
    };

    // Objects: "switch_<useSwitch>", "choice_<device key>", "choice_<protocol key>", the
    // serial rows by their keys, "deviceConfirm", "deviceClose".
    SerialDeviceSetup(DataService *data, const serial_port::DeviceKeys &keys, const pref::Switch &enabled,
                      Texts texts, QWidget *parent = nullptr);

    QCoro::Task<> load() override;
    void reset() override;
    bool switchOn() const { return m_on; }
    // The values a confirm would post from, as the settings map names them.
    const Json &values() const { return m_values; }

protected:
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override;
    // Builds the layout; the subclass's constructor calls it after its own members exist.
    void build();
    // Rows of the subclass between the serial rows and the buttons.
    virtual void addExtraRows(FormBuilder &form);
    virtual void showExtras();
    // Keys of the subclass added to the confirm's body.
    virtual void addToBody(Json &body) const;
    // The switch changed (the preference is stored already); a subclass may tell the
    // middleware.
    virtual QCoro::Task<> switchChanged(bool on);
    // The values read again from the local copy, the subclass's keys among them.
    virtual QStringList extraKeys() const { return {}; }
    // Hides the serial rows (the terminal's built-in device has none).
    virtual bool showsSerialRows() const { return true; }
    void setValue(const char *key, Json value);
    void redraw();

private:
    QComboBox *addChoice(FormBuilder &form, const char *key, const QString &text, QLabel **label);
    void fillChoice(QComboBox *combo, const char *availableKey, const char *key);
    QCoro::Task<> toggle(bool on);

    const serial_port::DeviceKeys &m_keys;
    const pref::Switch &m_enabled;
    Texts m_texts;
    Json m_loaded = Json::object();
    Json m_values = Json::object();
    bool m_on = false;
    bool m_sent = false;
    QCheckBox *m_switch = nullptr;
    QLabel *m_deviceLabel = nullptr;
    QComboBox *m_device = nullptr;
    QLabel *m_protocolLabel = nullptr;
    QComboBox *m_protocol = nullptr;
    SerialPortFields *m_serial = nullptr;
    ActionButtons *m_actions = nullptr;
};

// Turns stored map values into the serial rows' values and back.
SerialValues serialValuesOf(const Json &values, const serial_port::DeviceKeys &keys);
void putSerialValues(Json &values, const serial_port::DeviceKeys &keys, const SerialValues &serial);
