// The serial-port rows of the payment terminal, scale and customer display forms: baud
// rate, data bits, parity and stop bits as drop-downs, then the hardware flow-control box.
// It shows the values it is given and tells each pick; the form keeps the values. The
// stop bits are shown in the order of the form's own numbering.
#pragma once

#include "core/rules/serial_port_rules.h"

#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

struct SerialValues
{
    std::optional<int> baudRate;
    std::optional<int> dataBits;
    std::optional<int> parity;   // index of None, Odd, Even, Mark, Space
    std::optional<int> stopBits; // position in the form's order, from 1
    std::optional<int> flowControl; // 1 on, 0 off

    bool operator==(const SerialValues &) const = default;
};

class SerialPortFields : public QWidget
{
    Q_OBJECT
public:
    // The five keys name the rows' objects and are their translation keys, in the order
    // baud rate, data bits, parity, stop bits, flow control.
    SerialPortFields(serial_port::StopBitsOrder order, QStringList keys, QWidget *parent = nullptr);

    // Shows the values; a value that is none or out of range selects nothing (parity then
    // shows "None", as the middleware takes it).
    void setValues(const SerialValues &values);
    const SerialValues &values() const { return m_values; }
    void setChoicesEnabled(bool enabled);
    void setFlowControlEnabled(bool enabled);

Q_SIGNALS:
    // A pick changed values().
    void edited();

private:
    QComboBox *addChoice(const QString &key, const QStringList &labels);
    void show();

    serial_port::StopBitsOrder m_order;
    SerialValues m_values;
    QComboBox *m_baud = nullptr;
    QComboBox *m_data = nullptr;
    QComboBox *m_parity = nullptr;
    QComboBox *m_stop = nullptr;
    QCheckBox *m_flow = nullptr;
};
