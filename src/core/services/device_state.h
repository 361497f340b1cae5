// What the register knows of its device: the middleware's device data and terminal
// settings, the device token, whether the device sign-in succeeded, and the fiscal
// processor's last status. deviceChanged() follows every change; DataService::changed()
// stays the coarse signal.
#pragma once

#include "core/models/auth/auth_data.h"
#include "core/models/json_rules.h"
#include "core/models/lpfr/status.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class DeviceState : public QObject
{
    Q_OBJECT

public:
    explicit DeviceState(QObject *parent = nullptr);

    // GET device: serial number, version code, branch, ESIR number, ...
    const Json &deviceData() const { return m_deviceData; }
    // GET settings: the middleware's terminal settings.
    const std::optional<Json> &deviceSettings() const { return m_deviceSettings; }
    const std::optional<AuthData> &authData() const { return m_authData; }
    // The device token was obtained (absent while signing in), and the translation key of
    // the last sign-in failure.
    const std::optional<bool> &deviceRegistered() const { return m_deviceRegistered; }
    const std::optional<QString> &deviceRegisteredError() const { return m_deviceRegisteredError; }
    // The running sign-in's failed GET device attempts so far (0 when none failed or none
    // runs) and why the last one failed, so a long wait can say what is wrong.
    int failedDeviceAttempts() const { return m_failedDeviceAttempts; }
    const QString &lastDeviceFailure() const { return m_lastDeviceFailure; }
    // The last status a successful status call returned; none before the first one. Every
    // screen takes the tax labels and rates in force from it.
    const std::optional<Status> &lpfrStatus() const { return m_lpfrStatus; }

    // Each of these emits deviceChanged().
    void setDeviceData(Json device);
    // Takes the named keys of the reply into the device data; a key the reply lacks is
    // dropped from it.
    void mergeDeviceData(const Json &reply, std::initializer_list<const char *> keys);
    void setDeviceSettings(std::optional<Json> settings);
    // A partial map the middleware confirmed: only the keys it names change
    // (mw_settings::patched).
    void patchDeviceSettings(const Json &partial);
    void setAuthData(std::optional<AuthData> auth);
    // The sign-in is under way: neither registered nor failed.
    void startRegistration();
    void registrationSucceeded(AuthData auth);
    // Drops the token; errorKey is the failure's translation key.
    void registrationFailed(QString errorKey);
    // One more GET device attempt of the sign-in failed, for `reason`.
    void deviceAttemptFailed(QString reason);
    void setLpfrStatus(std::optional<Status> status);

    // Device data getters; a value of another JSON type throws JsonReadError.
    std::optional<QString> serialNumber() const;
    qint64 versionCode() const; // 1 when absent
    std::optional<QString> branch() const;
    std::optional<QString> esirNr() const; // "posId"
    // The model named in "info" after "Model:" up to a comma; else the whole "info".
    QString model() const;
    // The middleware's interface language ("applicationLanguage"), when it gives one.
    std::optional<QString> applicationLanguage() const;

    // The configuration key CLOUD is exactly "true".
    static bool isCloud();
    // The cloud variant's receipt printer ("printerName"): a PDF handed to the print dialog,
    // or printer data sent to a USB printer of this type ("EscPos" when not set).
    bool isCloudPdfPrinter() const;
    bool isCloudUsbPrinter() const;
    QString cloudUsbPrinterType() const;
    QStringList getAvailablePrinters() const;
    QStringList getAvailablePrinterTypes() const;
    // A desktop register has no built-in receipt printer.
    bool hasInternalPrinter() const { return false; }
    // The terminal has the e-invoice, e-despatch and instant-payment services set up.
    bool hasEfakturaAndApi() const;
    bool hasEOtpremnicaAndApi() const;
    bool isZelpEnabled() const;

Q_SIGNALS:
    void deviceChanged();

private:
    Json m_deviceData = Json::object();
    std::optional<Json> m_deviceSettings;
    std::optional<AuthData> m_authData;
    std::optional<bool> m_deviceRegistered;
    std::optional<QString> m_deviceRegisteredError;
    int m_failedDeviceAttempts = 0;
    QString m_lastDeviceFailure;
    std::optional<Status> m_lpfrStatus;
};
