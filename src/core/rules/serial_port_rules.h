// The serial-port parameters of the payment terminal, the scale and the customer display as
// the middleware stores them, and the device and protocol choices the forms offer. The
// three forms store the same integers except the stop bits: the terminal and the scale
// number the choices 1, 2, 1.5, the display 1, 1.5, 2, each counted from 1. Keeping the
// two orders here, side by side, is what stops a form from sending the other's numbering.
#pragma once

#include "core/models/json_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace serial_port {

enum class StopBitsOrder {
    OneTwoOneHalf, // terminal and scale: 1 "1", 2 "2", 3 "1.5"
    OneOneHalfTwo, // customer display: 1 "1", 2 "1.5", 3 "2"
};

const QList<int> &baudRates(); // 300 .. 115200
const QList<int> &dataBits();  // 5 .. 8
// None, Odd, Even, Mark, Space: stored as the index, shown as they stand.
const QStringList &parityNames();
// The labels in the form's order; the stored value is the label's position plus 1.
QStringList stopBitsLabels(StopBitsOrder order);
// The stored value of a label, none for another text.
std::optional<int> stopBitsValue(StopBitsOrder order, const QString &label);
// The label of a stored value, none outside 1 to 3.
std::optional<QString> stopBitsLabel(StopBitsOrder order, int value);
// The name of a stored parity index, none outside 0 to 4.
std::optional<QString> parityName(int index);

// An integer of the settings map: none when absent, null, "" or anything but an integer.
std::optional<int> storedInteger(const Json &settings, const char *key);

// The texts of a middleware list in their order, without repeats, then the selected value
// appended unless it is already there. No list at all offers nothing, not even the
// selected value.
QStringList offeredChoices(const Json *available, const QString &selected);

// One customer display the middleware offers, with its protocols.
struct DisplayProtocol
{
    QString name;
    bool requiresSettingTextSize = false;
    std::optional<QStringList> availableCodePages;
};

struct DisplayDevice
{
    std::optional<QString> handler;
    QString name;
    std::optional<QString> connectionType;
    QList<DisplayProtocol> protocols;

    bool isRs232() const { return connectionType.value_or(QString()) == u"Rs232"; }
};

// The displays of "availableDisplayDevices"; entries that are no object are skipped, so
// an odd list cannot stop the form from opening.
QList<DisplayDevice> displayDevices(const Json *available);

// The stored display (handler and name equal, an absent stored key counting as "") and its
// stored protocol; the last match wins. None when nothing matches.
struct DisplayChoice
{
    std::optional<int> device;
    std::optional<int> protocol;
};
DisplayChoice storedDisplay(const QList<DisplayDevice> &devices, const QString &handler,
                            const QString &name, const QString &protocol);

// The keys of a device on a serial port (the payment terminal, the scale).
struct DeviceKeys
{
    const char *device;
    const char *protocol;
    const char *availableDevices;
    const char *availableProtocols;
    const char *baudRate;
    const char *dataBits;
    const char *parity;
    const char *stopBits;
    const char *flowControl;

    // The four drop-down keys, in the form's order.
    QList<const char *> serialChoices() const { return {baudRate, dataBits, parity, stopBits}; }
};
const DeviceKeys &terminalKeys();
const DeviceKeys &scaleKeys();

// The body a confirm posts: each key with the value held for it, or for a key without a
// value "" (device, protocol and the four serial choices) and 0 (flow control).
Json deviceBody(const Json &values, const DeviceKeys &keys);

} // namespace serial_port
