/*
 * Keeps two copies of the device's settings: m_loaded, last read or confirmed, and m_values, which
 * takes the edits. load() fills the first from the cached settings, reset() copies it over the
 * second, and redraw() brings the widgets in line. save() posts from m_values and, once confirmed,
 * makes them the new m_loaded. The switch takes its own path through toggle(), which stores a
 * preference without waiting for a confirm. build() has to come first, since the redraw uses the
 * widgets it creates.
 */
#include "ui/widgets/settings/serial_device_setup.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/serial_port_fields.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QSignalBlocker>

Q_LOGGING_CATEGORY(lcDeviceForms, "esir.settings.devices")

SerialValues serialValuesOf(const Json &values, const serial_port::DeviceKeys &keys)
{
    SerialValues serial;
    serial.baudRate = serial_port::storedInteger(values, keys.baudRate);
    serial.dataBits = serial_port::storedInteger(values, keys.dataBits);
    serial.parity = serial_port::storedInteger(values, keys.parity);
    serial.stopBits = serial_port::storedInteger(values, keys.stopBits);
    serial.flowControl = serial_port::storedInteger(values, keys.flowControl);
    return serial;
}

void putSerialValues(Json &values, const serial_port::DeviceKeys &keys, const SerialValues &serial)
{
    // An empty value is skipped, not erased: if only the baud rate is set, only that key is
    // written and the other four keep what the map held.
    auto put = [&](const char *key, const std::optional<int> &value) {
        if (value)
            values[key] = *value;
    };
    put(keys.baudRate, serial.baudRate);
    put(keys.dataBits, serial.dataBits);
    put(keys.parity, serial.parity);
    put(keys.stopBits, serial.stopBits);
    put(keys.flowControl, serial.flowControl);
}

// Creates no widgets, because the subclass's hooks cannot be reached yet. keys and enabled are
// held by reference and must outlive the form.
SerialDeviceSetup::SerialDeviceSetup(DataService *data, const serial_port::DeviceKeys &keys,
                                     const pref::Switch &enabled, Texts texts, QWidget *parent)
    : SettingsPage(data, parent), m_keys(keys), m_enabled(enabled), m_texts(std::move(texts))
{
}

void SerialDeviceSetup::build()
{
    FormBuilder form(this);
    m_switch = new QCheckBox(l10n::tr(m_texts.useSwitch), this);
    m_switch->setObjectName(QStringLiteral("switch_") + m_texts.useSwitch);
    m_switch->setMinimumHeight(44);
    form.add(m_switch);
    // toggled also fires when code changes the box, which is why redraw() blocks the switch's
    // signals.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        async::startDetached(toggle(on), QStringLiteral("device settings: switch"));
    });
    m_device = addChoice(form, m_keys.device, m_texts.selectDevice, &m_deviceLabel);
    m_protocol = addChoice(form, m_keys.protocol, m_texts.protocol, &m_protocolLabel);
    // SerialPortFields reads these keys by position: baud rate, data bits, parity, stop bits, then
    // flow control. It asserts exactly five, so serialChoices() has to supply the first four in
    // that order.
    QStringList serialKeys;
    for (const char *key : m_keys.serialChoices())
        serialKeys.append(QString::fromLatin1(key));
    serialKeys.append(QString::fromLatin1(m_keys.flowControl));
    m_serial = new SerialPortFields(serial_port::StopBitsOrder::OneTwoOneHalf, serialKeys, this);
    form.add(m_serial);
    connect(m_serial, &SerialPortFields::edited, this, [this] { putSerialValues(m_values, m_keys, m_serial->values()); });
    addExtraRows(form);
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("device settings: save")); },
                             [this] { settings_rows::closeOwnPage(this); }, QStringLiteral("deviceConfirm"),
                             QStringLiteral("deviceClose"));
    m_actions->cancelButton()->setText(l10n::tr(QStringLiteral("close")));
    connect(this, &SettingsPage::applyingChanged, this, [this](bool busy) { m_actions->confirmButton()->setEnabled(!busy); });
    // Comes last because load() ends in a redraw that touches the widgets created above, the
    // subclass's among them.
    async::startDetached(load(), QStringLiteral("device settings: load"));
}

QComboBox *SerialDeviceSetup::addChoice(FormBuilder &form, const char *key, const QString &text, QLabel **label)
{
    *label = new QLabel(l10n::tr(text), this);
    form.add(*label);
    auto *combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("choice_") + QString::fromLatin1(key));
    combo->setMinimumHeight(44);
    combo->setPlaceholderText(l10n::tr(text));
    form.add(combo);
    // The item's text is the stored value. The redraw is needed because a new device can change
    // which rows are visible.
    connect(combo, &QComboBox::activated, this, [this, combo, key](int index) {
        setValue(key, rec::out(combo->itemText(index)));
        redraw();
    });
    return combo;
}

QCoro::Task<> SerialDeviceSetup::load()
{
    DataService *data = state();
    const std::optional<Json> &settings = data ? data->deviceSettings() : std::nullopt;
    m_loaded = Json::object();
    QStringList keys{QString::fromLatin1(m_keys.device), QString::fromLatin1(m_keys.protocol),
                     QString::fromLatin1(m_keys.availableDevices), QString::fromLatin1(m_keys.availableProtocols),
                     QString::fromLatin1(m_keys.flowControl)};
    for (const char *key : m_keys.serialChoices())
        keys.append(QString::fromLatin1(key));
    keys += extraKeys();
    // A key the settings lack stays absent in m_loaded instead of becoming null; redraw() relies
    // on this when it hides the label of a missing device or protocol.
    if (settings && settings->is_object())
        for (const QString &key : keys)
            if (const auto it = settings->find(key.toStdString()); it != settings->end())
                m_loaded[key.toStdString()] = *it;
    // Without a data service or preferences the switch counts as off.
    m_on = data && data->prefs() && m_enabled.isOn(*data->prefs());
    // Only the switch: the values may hold the terminal's credentials.
    qCDebug(lcDeviceForms).noquote() << "Data loaded:" << m_enabled.name() << m_on;
    reset();
    co_return;
}

// Drops the edits held in m_values. m_on stays as it is, since the switch is not part of what a
// confirm saves.
void SerialDeviceSetup::reset()
{
    m_values = m_loaded;
    redraw();
}

void SerialDeviceSetup::setValue(const char *key, Json value)
{
    m_values[key] = std::move(value);
}

void SerialDeviceSetup::fillChoice(QComboBox *combo, const char *availableKey, const char *key)
{
    const QSignalBlocker blocker(combo);
    const Json *available = m_values.contains(availableKey) ? &m_values.at(availableKey) : nullptr;
    const auto stored = m_values.find(key);
    // Only a string counts as a held choice; a value of another type is treated like a missing
    // one.
    const bool held = stored != m_values.end() && stored->is_string();
    const QString selected = held ? QString::fromStdString(stored->get<std::string>()) : QString();
    combo->clear();
    combo->addItems(serial_port::offeredChoices(available, selected));
    // Adding items to an empty combo selects the first, so the index is always set again. With "A"
    // and "B" listed, a held "B" gives 1; with nothing held, -1 brings back the placeholder.
    combo->setCurrentIndex(held ? combo->findText(selected) : -1);
}

void SerialDeviceSetup::redraw()
{
    {
        // Unblocked, a change made here would run toggle() and store the preference again.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(m_on);
    }
    m_deviceLabel->setVisible(m_values.contains(m_keys.device));
    m_protocolLabel->setVisible(m_values.contains(m_keys.protocol));
    fillChoice(m_device, m_keys.availableDevices, m_keys.device);
    fillChoice(m_protocol, m_keys.availableProtocols, m_keys.protocol);
    m_device->setEnabled(m_on);
    m_protocol->setEnabled(m_on);
    m_serial->setValues(serialValuesOf(m_values, m_keys));
    m_serial->setVisible(showsSerialRows());
    m_serial->setChoicesEnabled(m_on);
    m_serial->setFlowControlEnabled(m_on);
    showExtras();
}

void SerialDeviceSetup::addExtraRows(FormBuilder &) {}
void SerialDeviceSetup::showExtras() {}
void SerialDeviceSetup::addToBody(Json &) const {}

QCoro::Task<> SerialDeviceSetup::switchChanged(bool)
{
    co_return;
}

QCoro::Task<> SerialDeviceSetup::toggle(bool on)
{
    QPointer<SerialDeviceSetup> self(this);
    DataService *data = state();
    // The click has already flipped the box, so the redraw puts it back to m_on.
    if (!allowed() || !data || !data->prefs()) {
        redraw();
        co_return;
    }
    // A failed store only raises a toast; the form carries on with the new position.
    if (!m_enabled.set(*data->prefs(), on))
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
    m_on = on;
    // Drawn before the await so that the rows follow the switch at once, not after the
    // middleware's answer.
    redraw();
    co_await switchChanged(on);
    if (!self)
        co_return;
    redraw();
}

std::optional<QString> SerialDeviceSetup::savedNotice() const
{
    // A confirm with the switch off succeeds without posting anything, so it must not announce a
    // save.
    if (!m_sent)
        return std::nullopt;
    return SettingsPage::savedNotice();
}

QCoro::Task<bool> SerialDeviceSetup::save()
{
    QPointer<SerialDeviceSetup> self(this);
    // Cleared first so that the mark of an earlier save does not carry over to one that posts
    // nothing.
    m_sent = false;
    if (!m_on) {
        settings_rows::closeOwnPage(this);
        co_return true;
    }
    Json body = serial_port::deviceBody(m_values, m_keys);
    addToBody(body);
    const MwResult<bool> result = co_await state()->saveDeviceSettings(std::move(body));
    // With the page gone, the result is still passed on but no member is touched.
    if (!self)
        co_return result.ok();
    if (!result.ok()) {
        settings_rows::alertError(QStringLiteral("genericError"), result.error().message);
        co_return false;
    }
    m_sent = true;
    // Done only after success, so a failed save leaves the edits in the form and reset() still
    // returns to the earlier values.
    m_loaded = m_values;
    settings_rows::closeOwnPage(this);
    co_return true;
}
