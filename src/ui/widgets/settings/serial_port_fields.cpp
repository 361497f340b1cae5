/*
 * Shows five serial parameters as four pickers and a check box, and holds them in m_values, where
 * an unset one stays empty. A user's change updates one value and emits edited(); setValues() goes
 * the other way and redraws silently, so the owner never gets its own values back as an edit.
 */
#include "ui/widgets/settings/serial_port_fields.h"

#include "core/localization/localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QStringList numbers(const QList<int> &values)
{
    QStringList out;
    for (int value : values)
        out.append(QString::number(value));
    return out;
}

// Gives -1 for an empty or unlisted value, which leaves a combo unselected: in {7, 8}, 8 gives 1
// and 9 gives -1.
int indexOf(const QList<int> &values, const std::optional<int> &value)
{
    return value ? int(values.indexOf(*value)) : -1;
}

} // namespace

SerialPortFields::SerialPortFields(serial_port::StopBitsOrder order, QStringList keys, QWidget *parent)
    : QWidget(parent), m_order(order)
{
    Q_ASSERT(keys.size() == 5);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_baud = addChoice(keys.at(0), numbers(serial_port::baudRates()));
    m_data = addChoice(keys.at(1), numbers(serial_port::dataBits()));
    m_parity = addChoice(keys.at(2), serial_port::parityNames());
    m_stop = addChoice(keys.at(3), serial_port::stopBitsLabels(order));
    m_flow = new QCheckBox(l10n::tr(keys.at(4)), this);
    m_flow->setObjectName(keys.at(4));
    m_flow->setMinimumHeight(44);
    column->addWidget(m_flow);

    connect(m_baud, &QComboBox::activated, this, [this](int i) {
        // The labels were made from this same list, so the row number finds the value.
        m_values.baudRate = serial_port::baudRates().value(i);
        Q_EMIT edited();
    });
    connect(m_data, &QComboBox::activated, this, [this](int i) {
        m_values.dataBits = serial_port::dataBits().value(i);
        Q_EMIT edited();
    });
    connect(m_parity, &QComboBox::activated, this, [this](int i) {
        // The row number itself is the stored parity, so the order of parityNames() must match the
        // stored numbers.
        m_values.parity = i;
        Q_EMIT edited();
    });
    connect(m_stop, &QComboBox::activated, this, [this](int i) {
        // Goes by label, since the row order depends on m_order.
        m_values.stopBits = serial_port::stopBitsValue(m_order, m_stop->itemText(i));
        Q_EMIT edited();
    });
    connect(m_flow, &QCheckBox::toggled, this, [this](bool on) {
        m_values.flowControl = on ? 1 : 0;
        Q_EMIT edited();
    });
}

QComboBox *SerialPortFields::addChoice(const QString &key, const QStringList &labels)
{
    auto *label = new QLabel(l10n::tr(key), this);
    label->setWordWrap(true);
    auto *combo = new QComboBox(this);
    combo->setObjectName(key);
    combo->setMinimumHeight(44);
    combo->addItems(labels);
    combo->setPlaceholderText(l10n::tr(key));
    layout()->addWidget(label);
    layout()->addWidget(combo);
    return combo;
}

void SerialPortFields::setValues(const SerialValues &values)
{
    m_values = values;
    show();
}

// Redraws from m_values; unlike QWidget's show(), it does not change visibility.
void SerialPortFields::show()
{
    // Without the blocker, unchecking the flow box for an empty value would store 0 and emit
    // edited().
    const QSignalBlocker b1(m_baud), b2(m_data), b3(m_parity), b4(m_stop), b5(m_flow);
    m_baud->setCurrentIndex(indexOf(serial_port::baudRates(), m_values.baudRate));
    m_data->setCurrentIndex(indexOf(serial_port::dataBits(), m_values.dataBits));
    // A missing parity is drawn as parity 0, while m_values.parity stays empty until the user
    // picks one.
    const std::optional<QString> parity = serial_port::parityName(m_values.parity.value_or(0));
    m_parity->setCurrentIndex(parity ? int(serial_port::parityNames().indexOf(*parity)) : -1);
    const std::optional<QString> stop
        = m_values.stopBits ? serial_port::stopBitsLabel(m_order, *m_values.stopBits) : std::nullopt;
    m_stop->setCurrentIndex(stop ? m_stop->findText(*stop) : -1);
    // An empty value never equals 1, so absent and 0 both show as unchecked.
    m_flow->setChecked(m_values.flowControl == 1);
}

void SerialPortFields::setChoicesEnabled(bool enabled)
{
    for (QComboBox *combo : {m_baud, m_data, m_parity, m_stop})
        combo->setEnabled(enabled);
}

void SerialPortFields::setFlowControlEnabled(bool enabled)
{
    m_flow->setEnabled(enabled);
}
