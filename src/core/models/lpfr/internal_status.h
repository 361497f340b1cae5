// The fiscal processor's detailed report on itself: taxpayer and shop, identity and
// versions, the state of its parts, certificate, memory, messages, logs and queues.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct LogFile
{
    std::optional<Timestamp> lastModified;
    std::optional<QString> name;
    std::optional<qint64> size;

    static LogFile fromJson(const Json &json);
    Json toJson() const;
};

// Every field may be absent; a default-built record has none. The reply's "informations"
// are not kept.
struct InternalStatus
{
    std::optional<QString> address;
    std::optional<QString> businessName;
    std::optional<bool> canChangeExternalStoragePath;
    std::optional<bool> canChangeSerialNumber;
    std::optional<Timestamp> certificateNotValidAfter;
    std::optional<Timestamp> certificateNotValidBefore;
    std::optional<QString> city;
    std::optional<QString> country;
    std::optional<QStringList> criticals;
    std::optional<Timestamp> currentDateTime;
    std::optional<QString> deviceSerialNumber;
    std::optional<QString> deviceSerialNumberDisplay;
    std::optional<QString> environment;
    std::optional<QString> fileCommunicationState;
    std::optional<QString> hardwareVersion;
    std::optional<QString> ipAddress;
    std::optional<bool> isCertificateValid;
    std::optional<bool> isInternetAvailable;
    std::optional<QString> language;
    std::optional<QList<LogFile>> logFiles;
    std::optional<QString> lpfrState;
    std::optional<QString> make;
    std::optional<qint64> memoryAvailable;
    std::optional<qint64> memoryMax;
    std::optional<qint64> memoryTotal;
    std::optional<QString> model;
    std::optional<QString> mrc;
    std::optional<QString> platform;
    std::optional<double> secureElementAmountLimit;
    std::optional<double> secureElementAmountSum;
    std::optional<QString> secureElementAtr;
    std::optional<QString> secureElementState;
    std::optional<QString> serialNumber;
    std::optional<QString> shopName;
    std::optional<QString> smartCardState;
    std::optional<QString> softwareVersion;
    std::optional<Timestamp> started;
    std::optional<qint64> storageAvailable;
    std::optional<qint64> storageTotal;
    std::optional<qint64> storageUsable;
    std::optional<QString> taxCoreApiState;
    std::optional<qint64> tcpPort;
    std::optional<QString> tin;
    std::optional<QStringList> warnings;
    std::optional<qint64> versionCode;
    std::optional<QString> branch;
    std::optional<qint64> pinAttemptsLeft;
    std::optional<QString> appletVersion;
    std::optional<QList<Json>> outgoingPackages;
    std::optional<QList<Json>> failedPackages;

    static InternalStatus fromJson(const Json &json);
    // Nulls are written; a missing list of log files is written as an empty array.
    Json toJson() const;
};

// Decode the text (an object is required) and read it. Throws JsonReadError.
InternalStatus internalStatusFromJson(const QByteArray &text);
