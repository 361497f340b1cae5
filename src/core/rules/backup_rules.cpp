/*
 * Formats a backup's time and size for display, with an empty string for a missing value or an
 * invalid time; 1572864 bytes give "1.50MB".
 */
#include "core/rules/backup_rules.h"

namespace backup_rules {

QString createdText(const std::optional<Timestamp> &createdAt)
{
    if (!createdAt || !createdAt->dateTime().isValid())
        return {};
    return createdAt->dateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString sizeText(const std::optional<qint64> &bytes)
{
    if (!bytes)
        return {};
    return QString::number(double(*bytes) / 1048576.0, 'f', 2) + QStringLiteral("MB");
}

} // namespace backup_rules
