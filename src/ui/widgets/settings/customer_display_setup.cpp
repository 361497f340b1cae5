/*
 * Lets the user choose the customer display, its protocol, text size, code page and serial port,
 * and posts the choice as device settings. The state lives in m_values, and the widgets are a
 * picture of it: an edit changes m_values, and redraw rebuilds the drop-downs and decides what is
 * visible and enabled. Loading fills m_devices and m_loaded from the local settings, and reset
 * copies m_loaded into m_values. The device is held as an index into m_devices and the protocol as
 * an index into that device's protocols, so code reads them through device() and protocol(), which
 * check the range. Saving sends what body() builds and waits for the answer.
 */
#include "ui/widgets/settings/customer_display_setup.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/digits_only_validator.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Built once on first use and kept for the life of the program, so the returned reference stays
// valid. The keys run in the order baud rate, data bits, parity, stop bits, flow control.
const QStringList &serialKeys()
{
    static const QStringList keys{QStringLiteral("customerDisplayDeviceRs232BaudRate"),
                                  QStringLiteral("customerDisplayDeviceRs232DataBits"),
                                  QStringLiteral("customerDisplayDeviceRs232Parity"),
                                  QStringLiteral("customerDisplayDeviceRs232StopBits"),
                                  QStringLiteral("customerDisplayDeviceRs232HardwareFlowControl")};
    return keys;
}

QString textOrEmpty(const mw_settings::Text &key, const std::optional<Json> &settings)
{
    return key.get(settings).value_or(QString());
}

// A stored size as the field shows it; a number stored as text is taken as it stands.
QString sizeText(const mw_settings::Integer &key, const std::optional<Json> &settings, const char *absent)
{
    // A readable number wins, then text, then the default. A stored 40 shows as "40", a stored
    // text "abc" shows unchanged, and a missing key shows the default given by the caller.
    if (const std::optional<qint64> value = key.get(settings))
        return QString::number(*value);
    if (const Json *value = key.find(settings); value && value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromLatin1(absent);
}

// Turns a typed size into a JSON number, or into null when it is no int. " 20 " gives 20, while an
// empty field or 99999999999, which does not fit an int, gives null.
Json sizeValue(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? Json(qint64(value)) : Json(nullptr);
}

// A missing value is passed on as an empty string, so the posted body still carries the key.
Json textOrBlank(const std::optional<QString> &value)
{
    return rec::out(value.value_or(QString()));
}

} // namespace

CustomerDisplaySetup::CustomerDisplaySetup(DataService *data, QWidget *parent) : SettingsPage(data, parent)
{
    FormBuilder form(this);
    m_switch = new QCheckBox(l10n::tr(QStringLiteral("useCustomerDisplay")), this);
    m_switch->setObjectName(QStringLiteral("switch_useCustomerDisplay"));
    m_switch->setMinimumHeight(44);
    form.add(m_switch);
    // redraw sets this box too, but blocks its signals while doing so; otherwise a change made
    // there would come back into this handler.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_values.on = on;
        redraw();
    });
    QLabel *deviceLabel = nullptr;
    m_device = addChoice(this, QStringLiteral("choice_displayDevice"), QStringLiteral("selectCustomerDisplayDevice"),
                         &deviceLabel);
    form.add(deviceLabel);
    form.add(m_device);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // refilling the list does not count as picking a device.
    connect(m_device, &QComboBox::activated, this, [this](int index) {
        // A display brings its first protocol; the code page stays.
        m_values.device = index;
        // The old protocol index belonged to the previous device and would point at something else
        // in the new list. A device with protocols starts at index 0; one without gets no
        // protocol, which also hides the text size and the code page.
        m_values.protocol = m_devices.value(index).protocols.isEmpty() ? std::nullopt : std::optional<int>(0);
        redraw();
    });
    m_protocol = addChoice(this, QStringLiteral("choice_displayProtocol"), QStringLiteral("customerDisplayProtocol"),
                           &m_protocolLabel);
    form.add(m_protocolLabel);
    form.add(m_protocol);
    connect(m_protocol, &QComboBox::activated, this, [this](int index) {
        m_values.protocol = index;
        redraw();
    });

    m_textSize = new QWidget(this);
    auto *sizeColumn = new QVBoxLayout(m_textSize);
    sizeColumn->setContentsMargins(0, 0, 0, 0);
    sizeColumn->addWidget(new QLabel(l10n::tr(QStringLiteral("customerDisplayTextSize")), m_textSize));
    auto *sizes = new QHBoxLayout;
    // The pairs hold the addresses of the members, so the loop assigns m_cols and m_rows
    // themselves. Each key serves as object name and as label.
    for (auto [field, key] : {std::pair{&m_cols, "customerDisplayTextCols"}, std::pair{&m_rows, "customerDisplayTextRows"}}) {
        *field = new QLineEdit(m_textSize);
        (*field)->setObjectName(QString::fromLatin1(key));
        (*field)->setValidator(new DigitsOnlyValidator(*field));
        (*field)->setInputMethodHints(Qt::ImhDigitsOnly);
        auto *frame = new FieldFrame(*field, m_textSize);
        frame->setLabel(l10n::tr(QString::fromLatin1(key)));
        // The clear button runs long after the loop has ended, so it captures a copy of the widget
        // pointer and not the loop's own variable.
        QLineEdit *edit = *field;
        frame->addTrailingButton(QStringLiteral("close"), [edit] { edit->clear(); });
        sizes->addWidget(frame, 1);
    }
    sizeColumn->addLayout(sizes);
    form.add(m_textSize);
    // Unlike the drop-downs, textChanged also fires when code sets the text, which is why redraw
    // blocks both fields. No redraw is needed here, since nothing else in the form depends on the
    // sizes.
    connect(m_cols, &QLineEdit::textChanged, this, [this](const QString &text) { m_values.cols = text; });
    connect(m_rows, &QLineEdit::textChanged, this, [this](const QString &text) { m_values.rows = text; });

    m_codePage = addChoice(this, QStringLiteral("choice_displayCodePage"), QStringLiteral("customerDisplayCodePage"),
                           &m_codePageLabel);
    form.add(m_codePageLabel);
    form.add(m_codePage);
    connect(m_codePage, &QComboBox::activated, this, [this](int index) {
        // Kept as text and not as an index, because every protocol can list its code pages
        // differently. The choice thus survives a change of device or protocol.
        m_values.codePage = m_codePage->itemText(index);
        redraw();
    });

    m_serial = new SerialPortFields(serial_port::StopBitsOrder::OneOneHalfTwo, serialKeys(), this);
    form.add(m_serial);
    // The serial rows are taken over as a whole on each edit, so m_values.serial keeps up with
    // them and a later redraw puts the same values back.
    connect(m_serial, &SerialPortFields::edited, this, [this] { m_values.serial = m_serial->values(); });

    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("customer display: save")); },
                             [this] { settings_rows::closeOwnPage(this); }, QStringLiteral("displayConfirm"),
                             QStringLiteral("displayClose"));
    m_actions->cancelButton()->setText(l10n::tr(QStringLiteral("close")));
    connect(this, &SettingsPage::applyingChanged, this, [this](bool busy) { m_actions->confirmButton()->setEnabled(!busy); });
    // Comes last because load ends in redraw, which uses every widget created above.
    async::startDetached(load(), QStringLiteral("customer display: load"));
}

// Returns the drop-down and hands its label back through the last argument. The caller adds both
// to the form, and needs the label when it has to hide together with the drop-down. The same text
// serves as the placeholder shown while nothing is selected.
QComboBox *CustomerDisplaySetup::addChoice(QWidget *parent, const QString &name, const QString &textKey, QLabel **label)
{
    *label = new QLabel(l10n::tr(textKey), parent);
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumHeight(44);
    combo->setPlaceholderText(l10n::tr(textKey));
    return combo;
}

std::optional<std::pair<QString, QString>> CustomerDisplaySetup::requiredRight() const
{
    return std::pair{QStringLiteral("settings"), QStringLiteral("customerDisplay")};
}

// Reads the local copy of the settings and waits for nothing, so it needs no check that the form
// still exists. Values that are not stored get defaults: 20 columns, 2 rows, 9600 baud, 8 data
// bits, parity 0, 1 stop bit and flow control 0.
QCoro::Task<> CustomerDisplaySetup::load()
{
    using namespace mw_settings;
    const std::optional<Json> settings = state() ? state()->deviceSettings() : std::nullopt;
    Values values;
    values.on = kDisplayEnabled.isOn(settings);
    values.cols = sizeText(kDisplayTextCols, settings, "20");
    values.rows = sizeText(kDisplayTextRows, settings, "2");
    values.codePage = kDisplayTextCodePage.get(settings);
    values.serial.baudRate = int(kDisplayDeviceRs232BaudRate.get(settings).value_or(9600));
    values.serial.dataBits = int(kDisplayDeviceRs232DataBits.get(settings).value_or(8));
    values.serial.parity = int(kDisplayDeviceRs232Parity.get(settings).value_or(0));
    values.serial.stopBits = int(kDisplayDeviceRs232StopBits.get(settings).value_or(1));
    values.serial.flowControl = int(kDisplayDeviceRs232HardwareFlowControl.get(settings).value_or(0));
    // The list has to be filled before the stored display is looked up, because the result is a
    // pair of indexes into exactly this list.
    m_devices = serial_port::displayDevices(kAvailableDisplayDevices.find(settings));
    const serial_port::DisplayChoice stored
        = serial_port::storedDisplay(m_devices, textOrEmpty(kDisplayHandler, settings),
                                     textOrEmpty(kDisplayDeviceName, settings), textOrEmpty(kDisplayProtocol, settings));
    values.device = stored.device;
    values.protocol = stored.protocol;
    m_loaded = values;
    reset();
    co_return;
}

void CustomerDisplaySetup::reset()
{
    m_values = m_loaded;
    redraw();
}

// Returns null when nothing is chosen or the index lies outside the list. The pointer leads into
// m_devices, so it must not be kept beyond a change of that list.
const serial_port::DisplayDevice *CustomerDisplaySetup::device() const
{
    if (!m_values.device || *m_values.device < 0 || *m_values.device >= m_devices.size())
        return nullptr;
    return &m_devices.at(*m_values.device);
}

// The index only has meaning within the chosen device, so without a device there is no protocol
// either. With two protocols, 0 and 1 are accepted and 2 gives null.
const serial_port::DisplayProtocol *CustomerDisplaySetup::protocol() const
{
    const serial_port::DisplayDevice *chosen = device();
    if (!chosen || !m_values.protocol || *m_values.protocol < 0 || *m_values.protocol >= chosen->protocols.size())
        return nullptr;
    return &chosen->protocols.at(*m_values.protocol);
}

// Brings every widget in line with m_values. The drop-downs are emptied and refilled on each call,
// so it can follow any change without knowing what changed.
void CustomerDisplaySetup::redraw()
{
    const serial_port::DisplayDevice *chosen = device();
    const serial_port::DisplayProtocol *chosenProtocol = protocol();
    {
        // Filling the widgets must not look like an edit. Without the blockers, setChecked could
        // call redraw again from within, and setText would run the handlers that write to
        // m_values. They are released at the end of this block.
        const QSignalBlocker b1(m_switch), b2(m_device), b3(m_protocol), b4(m_codePage), b5(m_cols), b6(m_rows);
        m_switch->setChecked(m_values.on);
        m_device->clear();
        for (const serial_port::DisplayDevice &d : m_devices)
            m_device->addItem(d.name);
        // A non-null device means the index was set and in range, so reading it here is valid; -1
        // leaves the box without a selection.
        m_device->setCurrentIndex(chosen ? *m_values.device : -1);
        m_protocol->clear();
        if (chosen)
            for (const serial_port::DisplayProtocol &p : chosen->protocols)
                m_protocol->addItem(p.name);
        m_protocol->setCurrentIndex(chosenProtocol ? *m_values.protocol : -1);
        m_codePage->clear();
        QStringList pages = chosenProtocol ? chosenProtocol->availableCodePages.value_or(QStringList()) : QStringList();
        // The stored code page is shown even when the protocol no longer lists it.
        if (m_values.codePage && !pages.contains(*m_values.codePage))
            pages.append(*m_values.codePage);
        m_codePage->addItems(pages);
        // With pages A and B listed and C stored, C was appended above and gets index 2. Without a
        // stored page nothing is selected.
        m_codePage->setCurrentIndex(m_values.codePage ? int(pages.indexOf(*m_values.codePage)) : -1);
        // Setting the text moves the cursor to the end, so an unchanged text is left alone.
        if (m_cols->text() != m_values.cols)
            m_cols->setText(m_values.cols);
        if (m_rows->text() != m_values.rows)
            m_rows->setText(m_values.rows);
    }
    // The switch greys the choices out but does not hide them; visibility below depends on the
    // chosen device and protocol.
    for (QComboBox *combo : {m_device, m_protocol, m_codePage})
        combo->setEnabled(m_values.on);
    m_protocolLabel->setVisible(chosen);
    m_protocol->setVisible(chosen);
    m_textSize->setVisible(chosenProtocol && chosenProtocol->requiresSettingTextSize);
    // Tests whether the protocol has a code page list at all, not whether it has entries: an empty
    // list still shows the row.
    const bool codePages = chosenProtocol && chosenProtocol->availableCodePages;
    m_codePageLabel->setVisible(codePages);
    m_codePage->setVisible(codePages);
    m_serial->setValues(m_values.serial);
    m_serial->setVisible(chosen && chosen->isRs232());
    m_serial->setChoicesEnabled(m_values.on);
    // The box follows the form's switch, as the drop-downs do.
    m_serial->setFlowControlEnabled(m_values.on);
}

// Built from m_values and not from the widgets, so values in hidden rows are sent as well, such as
// the serial settings of a display that is not on RS-232. Without a device or protocol the
// matching names go out as empty text.
Json CustomerDisplaySetup::body() const
{
    using namespace mw_settings;
    const serial_port::DisplayDevice *chosen = device();
    const serial_port::DisplayProtocol *chosenProtocol = protocol();
    Json body = Json::object();
    body[kDisplayEnabled.name()] = m_values.on;
    body[kDisplayHandler.name()] = textOrBlank(chosen ? chosen->handler : std::nullopt);
    body[kDisplayDeviceName.name()] = rec::out(chosen ? chosen->name : QString());
    body[kDisplayProtocol.name()] = rec::out(chosenProtocol ? chosenProtocol->name : QString());
    body[kDisplayTextCols.name()] = sizeValue(m_values.cols);
    body[kDisplayTextRows.name()] = sizeValue(m_values.rows);
    body[kDisplayTextCodePage.name()] = textOrBlank(m_values.codePage);
    const SerialValues &serial = m_values.serial;
    // The fallbacks are the same as in load, so a value left unset is posted as the one the form
    // would show by default.
    body[kDisplayDeviceRs232BaudRate.name()] = qint64(serial.baudRate.value_or(9600));
    body[kDisplayDeviceRs232DataBits.name()] = qint64(serial.dataBits.value_or(8));
    body[kDisplayDeviceRs232Parity.name()] = qint64(serial.parity.value_or(0));
    body[kDisplayDeviceRs232StopBits.name()] = qint64(serial.stopBits.value_or(1));
    body[kDisplayDeviceRs232HardwareFlowControl.name()] = qint64(serial.flowControl.value_or(0));
    return body;
}

// On a refusal the form stays open with its edits, and m_loaded keeps the earlier values for
// reset.
QCoro::Task<bool> CustomerDisplaySetup::save()
{
    QPointer<CustomerDisplaySetup> self(this);
    const MwResult<bool> result = co_await state()->saveDeviceSettings(body());
    if (!self)
        co_return result.ok();
    if (!result.ok()) {
        settings_rows::alertError(QStringLiteral("genericError"), result.error().message);
        co_return false;
    }
    m_loaded = m_values;
    settings_rows::closeOwnPage(this);
    co_return true;
}
