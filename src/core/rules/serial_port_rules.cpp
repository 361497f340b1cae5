/*
 * Translates between the values the middleware stores for serial devices and the choices a form
 * shows, and builds the body that saves them. Baud rates and data bits are plain numbers, while
 * parity and stop bits are stored by position, so the order of those lists is part of the stored
 * format. displayDevices turns the middleware's JSON into structs, and storedDisplay answers with
 * indexes into that same list. deviceBody serves both the terminal and the scale, told apart by
 * the DeviceKeys passed in.
 */
#include "core/rules/serial_port_rules.h"

#include "core/prefs/preference_keys.h"

namespace serial_port {

namespace {

// A value of another type counts as absent, so a number under "name" makes displayDevices store an
// empty name.
std::optional<QString> textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

const QList<int> &baudRates()
{
    static const QList<int> rates{300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return rates;
}

const QList<int> &dataBits()
{
    static const QList<int> bits{5, 6, 7, 8};
    return bits;
}

// The index is what gets stored: inserting or moving a name would change the meaning of settings
// already saved, such as 2 for Even.
const QStringList &parityNames()
{
    static const QStringList names{QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                                   QStringLiteral("Mark"), QStringLiteral("Space")};
    return names;
}

QStringList stopBitsLabels(StopBitsOrder order)
{
    if (order == StopBitsOrder::OneTwoOneHalf)
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1.5")};
    return {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
}

// The same label gives different numbers: "1.5" is 3 in the terminal's order and 2 in the
// display's. The label must match exactly.
std::optional<int> stopBitsValue(StopBitsOrder order, const QString &label)
{
    const qsizetype index = stopBitsLabels(order).indexOf(label);
    if (index < 0)
        return std::nullopt;
    return int(index) + 1;
}

std::optional<QString> stopBitsLabel(StopBitsOrder order, int value)
{
    const QStringList labels = stopBitsLabels(order);
    // The stored number comes from outside, so it is checked before at(), which must not be given
    // an index beyond the list.
    if (value < 1 || value > labels.size())
        return std::nullopt;
    return labels.at(value - 1);
}

std::optional<QString> parityName(int index)
{
    if (index < 0 || index >= parityNames().size())
        return std::nullopt;
    return parityNames().at(index);
}

std::optional<int> storedInteger(const Json &settings, const char *key)
{
    if (!settings.is_object())
        return std::nullopt;
    const auto it = settings.find(key);
    // A number written with a fraction, such as 9600.0, is no integer here and gives none.
    if (it == settings.end() || !it->is_number_integer())
        return std::nullopt;
    return int(it->get<qint64>());
}

// Numbers are taken as their JSON text and other types are skipped: ["COM1", 3, null, "COM1"] with
// "COM2" selected gives COM1, 3, COM2. An empty array still offers the selected value, unlike a
// missing list.
QStringList offeredChoices(const Json *available, const QString &selected)
{
    if (!available || !available->is_array())
        return {};
    QStringList out;
    for (const Json &entry : *available) {
        QString text;
        if (entry.is_string())
            text = QString::fromStdString(entry.get<std::string>());
        else if (entry.is_number())
            text = QString::fromStdString(entry.dump());
        else
            continue;
        if (!out.contains(text))
            out.append(text);
    }
    if (!out.contains(selected))
        out.append(selected);
    return out;
}

QList<DisplayDevice> displayDevices(const Json *available)
{
    QList<DisplayDevice> out;
    if (!available || !available->is_array())
        return out;
    for (const Json &entry : *available) {
        if (!entry.is_object())
            continue;
        DisplayDevice device;
        device.handler = textOf(entry, "handler");
        device.name = textOf(entry, "name").value_or(QString());
        device.connectionType = textOf(entry, "connectionType");
        const auto protocols = entry.find("protocols");
        if (protocols != entry.end() && protocols->is_array()) {
            for (const Json &p : *protocols) {
                if (!p.is_object())
                    continue;
                DisplayProtocol protocol;
                protocol.name = textOf(p, "name").value_or(QString());
                const auto size = p.find("requiresSettingTextSize");
                // Only the boolean true counts; 1 or the text "true" leaves the flag off.
                protocol.requiresSettingTextSize = size != p.end() && *size == Json(true);
                const auto pages = p.find("availableCodePages");
                if (pages != p.end() && pages->is_array()) {
                    // Assigned for an empty array too, so a device that lists no code pages stays
                    // distinct from one without the key.
                    QStringList codePages;
                    for (const Json &page : *pages)
                        if (page.is_string())
                            codePages.append(QString::fromStdString(page.get<std::string>()));
                        else if (page.is_number())
                            codePages.append(QString::fromStdString(page.dump()));
                    protocol.availableCodePages = codePages;
                }
                device.protocols.append(protocol);
            }
        }
        out.append(device);
    }
    return out;
}

DisplayChoice storedDisplay(const QList<DisplayDevice> &devices, const QString &handler,
                            const QString &name, const QString &protocol)
{
    DisplayChoice choice;
    for (int d = 0; d < devices.size(); ++d) {
        const DisplayDevice &device = devices.at(d);
        if (device.handler.value_or(QString()) != handler || device.name != name)
            continue;
        choice.device = d;
        // A later match replaces the device, so the protocol index found for the earlier one is
        // dropped; kept, it would point into the wrong protocol list. A device whose protocols
        // lack the stored name is returned without a protocol.
        choice.protocol.reset();
        for (int p = 0; p < device.protocols.size(); ++p)
            if (device.protocols.at(p).name == protocol)
                choice.protocol = p;
    }
    return choice;
}

// The values fill DeviceKeys by position, and all members have the same type, so a swapped pair
// would compile and send a setting under the wrong key. The struct holds bare pointers, so the
// names must outlive it.
const DeviceKeys &terminalKeys()
{
    using namespace mw_settings;
    static const DeviceKeys keys{kEftPosDeviceName.name(),          kEftPosProtocol.name(),
                                 kAvailableEftPosDevices.name(),    kAvailableEftPosProtocols.name(),
                                 kEftPosDeviceRs232BaudRate.name(), kEftPosDeviceRs232DataBits.name(),
                                 kEftPosDeviceRs232Parity.name(),   kEftPosDeviceRs232StopBits.name(),
                                 kEftPosDeviceRs232HardwareFlowControl.name()};
    return keys;
}

const DeviceKeys &scaleKeys()
{
    using namespace mw_settings;
    static const DeviceKeys keys{kScaleDeviceName.name(),          kScaleProtocol.name(),
                                 kAvailableScaleDevices.name(),    kAvailableScaleProtocols.name(),
                                 kScaleDeviceRs232BaudRate.name(), kScaleDeviceRs232DataBits.name(),
                                 kScaleDeviceRs232Parity.name(),   kScaleDeviceRs232StopBits.name(),
                                 kScaleDeviceRs232HardwareFlowControl.name()};
    return keys;
}

// The two lists of available choices are not sent back. With 9600 held for the baud rate and null
// for the parity, the body carries 9600 and "". Values that are no object give the defaults
// throughout.
Json deviceBody(const Json &values, const DeviceKeys &keys)
{
    Json body = Json::object();
    auto put = [&](const char *key, const Json &absent) {
        // Only null and absence count as no value: a held 0, false or "" is passed on as it is.
        const bool held = values.is_object() && values.contains(key) && !values.at(key).is_null();
        body[key] = held ? values.at(key) : absent;
    };
    put(keys.device, "");
    put(keys.protocol, "");
    for (const char *key : keys.serialChoices())
        put(key, "");
    put(keys.flowControl, 0);
    return body;
}

} // namespace serial_port
