/*
 * Typed reads over a QVariant store: a getter fetches through the virtual value() and answers only
 * if the stored type id is its own, so a text "5" is not read as a number. MemoryPreferences
 * supplies the storage behind it with a map.
 */
#include "core/prefs/preferences.h"

std::optional<QString> Preferences::getString(const QString &key) const
{
    const auto v = value(key);
    if (!v || v->typeId() != QMetaType::QString)
        return std::nullopt;
    return v->toString();
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const auto v = value(key);
    // Only a qint64 matches; a real such as 3.0 is refused, not rounded.
    if (!v || v->typeId() != QMetaType::LongLong)
        return std::nullopt;
    return v->toLongLong();
}

std::optional<double> Preferences::getDouble(const QString &key) const
{
    const auto v = value(key);
    if (!v || (v->typeId() != QMetaType::Double && v->typeId() != QMetaType::LongLong))
        return std::nullopt;
    return v->toDouble();
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const auto v = value(key);
    if (!v || v->typeId() != QMetaType::Bool)
        return std::nullopt;
    return v->toBool();
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const
{
    const auto v = value(key);
    if (!v || v->typeId() != QMetaType::QStringList)
        return std::nullopt;
    return v->toStringList();
}

bool MemoryPreferences::remove(const QString &key)
{
    m_values.remove(key);
    // Removing an absent key also reports success.
    return true;
}

QStringList MemoryPreferences::keys() const
{
    // QVariantMap hands its keys out in ascending order.
    return m_values.keys();
}

std::optional<QVariant> MemoryPreferences::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool MemoryPreferences::setValue(const QString &key, const QVariant &value)
{
    // Replaces an earlier value under the key, even one of another kind.
    m_values.insert(key, value);
    return true;
}
