// How a cloud backup is listed: its creation time in local time and its size in MB.
#pragma once

#include "core/models/timestamp.h"

#include <QString>

#include <optional>

namespace backup_rules {

// "dd.MM.yyyy HH:mm:ss" in local time; empty without a time.
QString createdText(const std::optional<Timestamp> &createdAt);
// The bytes in MB (1048576 bytes) with two decimals and a point, then "MB": "3.00MB";
// empty without a size.
QString sizeText(const std::optional<qint64> &bytes);

} // namespace backup_rules
