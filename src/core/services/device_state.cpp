/*
 * Setters store the new value first and then emit deviceChanged() once, even when nothing differs,
 * so a slot that calls the getters sees the finished state. A sign-in begins with
 * startRegistration(), gathers failures through deviceAttemptFailed() and settles in
 * registrationSucceeded() or registrationFailed(). The other getters work on the stored JSON at
 * each call and cache nothing, so a new reply or settings patch takes effect at once.
 */
#include "core/services/device_state.h"

#include "core/platform/env_config.h"
#include "core/prefs/preference_keys.h"

DeviceState::DeviceState(QObject *parent)
    : QObject(parent)
{
}

void DeviceState::setDeviceData(Json device)
{
    m_deviceData = std::move(device);
    Q_EMIT deviceChanged();
}

void DeviceState::mergeDeviceData(const Json &reply, std::initializer_list<const char *> keys)
{
    // setDeviceData() takes JSON of any kind, and erasing or assigning by key throws on an array
    // or a text, so anything but an object is first replaced by an empty one.
    if (!m_deviceData.is_object())
        m_deviceData = Json::object();
    for (const char *key : keys) {
        // A reply that is not an object finds no key, so all the named ones are erased. A key
        // present with null is stored as null.
        const auto it = reply.find(key);
        if (it == reply.end())
            m_deviceData.erase(key);
        else
            m_deviceData[key] = *it;
    }
    Q_EMIT deviceChanged();
}

void DeviceState::setDeviceSettings(std::optional<Json> settings)
{
    m_deviceSettings = std::move(settings);
    Q_EMIT deviceChanged();
}

void DeviceState::patchDeviceSettings(const Json &partial)
{
    m_deviceSettings = mw_settings::patched(m_deviceSettings, partial);
    Q_EMIT deviceChanged();
}

void DeviceState::setAuthData(std::optional<AuthData> auth)
{
    m_authData = std::move(auth);
    Q_EMIT deviceChanged();
}

void DeviceState::startRegistration()
{
    // The token of an earlier sign-in is left in place here; registrationFailed() is what drops
    // it.
    m_deviceRegistered.reset();
    m_deviceRegisteredError.reset();
    m_failedDeviceAttempts = 0;
    m_lastDeviceFailure.clear();
    Q_EMIT deviceChanged();
}

void DeviceState::deviceAttemptFailed(QString reason)
{
    ++m_failedDeviceAttempts;
    m_lastDeviceFailure = std::move(reason);
    Q_EMIT deviceChanged();
}

void DeviceState::registrationSucceeded(AuthData auth)
{
    m_authData = std::move(auth);
    m_deviceRegistered = true;
    m_deviceRegisteredError.reset();
    m_failedDeviceAttempts = 0;
    m_lastDeviceFailure.clear();
    Q_EMIT deviceChanged();
}

void DeviceState::registrationFailed(QString errorKey)
{
    m_deviceRegisteredError = std::move(errorKey);
    m_deviceRegistered = false;
    m_authData.reset();
    Q_EMIT deviceChanged();
}

void DeviceState::setLpfrStatus(std::optional<Status> status)
{
    m_lpfrStatus = std::move(status);
    Q_EMIT deviceChanged();
}

std::optional<QString> DeviceState::serialNumber() const
{
    return rec::optText(m_deviceData, "serialNumber");
}

qint64 DeviceState::versionCode() const
{
    return rec::optInteger(m_deviceData, "versionCode").value_or(1);
}

std::optional<QString> DeviceState::branch() const
{
    return rec::optText(m_deviceData, "branch");
}

std::optional<QString> DeviceState::esirNr() const
{
    return rec::optText(m_deviceData, "posId");
}

QString DeviceState::model() const
{
    const QString info = rec::textOr(m_deviceData, "info");
    const QLatin1String marker("Model:");
    const qsizetype at = info.indexOf(marker);
    if (at < 0)
        return info;
    // For "Model: X5, rev 2" the marker is at 0, start is 6 and the comma is at 9, so three
    // characters are taken and trimmed to "X5". The search for the comma begins after the marker,
    // so an earlier one cannot cut the name; without one, length -1 takes the rest.
    const qsizetype start = at + marker.size();
    const qsizetype comma = info.indexOf(u',', start);
    return info.mid(start, comma < 0 ? -1 : comma - start).trimmed();
}

std::optional<QString> DeviceState::applicationLanguage() const
{
    return rec::optText(m_deviceData, "applicationLanguage");
}

namespace {

// Present and not empty (a text); any other present value counts as set.
bool hasNonEmpty(const std::optional<Json> &settings, const mw_settings::Key &key)
{
    const Json *value = key.find(settings);
    if (!value)
        return false;
    if (value->is_string())
        return !value->get_ref<const std::string &>().empty();
    return true;
}

} // namespace

bool DeviceState::isCloud()
{
    return EnvConfig::valueOr(QStringLiteral("CLOUD"), QStringLiteral("false")) == u"true";
}

bool DeviceState::isCloudPdfPrinter() const
{
    // With no printer name set, both this and isCloudUsbPrinter() are false, even in the cloud.
    // The comparison is case-sensitive.
    return isCloud() && mw_settings::kPrinterName.get(m_deviceSettings) == u"PDF";
}

bool DeviceState::isCloudUsbPrinter() const
{
    return isCloud() && mw_settings::kPrinterName.get(m_deviceSettings) == u"USB";
}

QString DeviceState::cloudUsbPrinterType() const
{
    return mw_settings::kPrinterType.get(m_deviceSettings).value_or(QStringLiteral("EscPos"));
}

QStringList DeviceState::getAvailablePrinters() const
{
    // The cloud ignores the list in the settings. These names must match the ones
    // isCloudPdfPrinter() and isCloudUsbPrinter() compare with, or a chosen printer would be
    // recognised by neither.
    if (isCloud())
        return {QStringLiteral("PDF"), QStringLiteral("USB")};
    return mw_settings::kAvailablePrinters.get(m_deviceSettings).value_or(QStringList());
}

QStringList DeviceState::getAvailablePrinterTypes() const
{
    return mw_settings::kAvailablePrinterTypes.get(m_deviceSettings).value_or(QStringList());
}

bool DeviceState::hasEfakturaAndApi() const
{
    return hasNonEmpty(m_deviceSettings, mw_settings::kEFakturaApiKey);
}

bool DeviceState::hasEOtpremnicaAndApi() const
{
    return hasNonEmpty(m_deviceSettings, mw_settings::kEOtpremnicaApiKey);
}

bool DeviceState::isZelpEnabled() const
{
    // One missing key of the three is enough to turn this off.
    return mw_settings::kZelpUrl.isPresent(m_deviceSettings)
        && mw_settings::kZelpTerminalId.isPresent(m_deviceSettings)
        && mw_settings::kZelpTerminalApiKey.isPresent(m_deviceSettings);
}
