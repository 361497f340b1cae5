// The register's receipt print data, and one backup file kept in the cloud.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Read from the device data (short keys) or from the terminal settings (receipt* keys);
// written with the settings' keys.
struct DeviceData
{
    std::optional<QString> deviceName;
    std::optional<QString> deviceModel;
    std::optional<QString> companyName;
    std::optional<QString> headerImage; // Base64
    std::optional<QString> headerText;  // lines joined by "\n"
    std::optional<QString> footerImage; // Base64
    std::optional<QString> footerText;  // lines joined by "\n"
    std::optional<QString> receiptDiscountText;
    std::optional<QString> memoImage;   // Base64

    static DeviceData fromJson(const Json &json);
    Json toJson() const;
};

struct CloudFileInfo
{
    std::optional<QString> name;
    std::optional<qint64> size;
    std::optional<Timestamp> createdAt;

    static CloudFileInfo fromJson(const Json &json);
    Json toJson() const;
};

// The top level must be an array of objects, read in order. Throws JsonReadError.
QList<CloudFileInfo> cloudFilesInfoListFromJson(const QByteArray &text);
