// The device-local key-value preferences store. Values keep their kind: texts, integers,
// reals, truth values and lists of texts. DataService holds the open store; the file-backed
// store is the program's, tests use the in-memory one.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Preferences
{
public:
    virtual ~Preferences() = default;

    bool containsKey(const QString &key) const { return value(key).has_value(); }

    // Each getter gives nothing when the key is absent or holds another kind.
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const; // an integer reads as a real
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Each setter reports whether the value was stored for good.
    bool setString(const QString &key, const QString &value) { return setValue(key, value); }
    bool setInt(const QString &key, qint64 value) { return setValue(key, value); }
    bool setDouble(const QString &key, double value) { return setValue(key, value); }
    bool setBool(const QString &key, bool value) { return setValue(key, value); }
    bool setStringList(const QString &key, const QStringList &value) { return setValue(key, value); }
    virtual bool remove(const QString &key) = 0;
    virtual QStringList keys() const = 0;

protected:
    // The stored value: QString, qint64, double, bool or QStringList.
    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual bool setValue(const QString &key, const QVariant &value) = 0;
};

// Kept in memory only: for tests, and for a program whose store could not be opened.
class MemoryPreferences : public Preferences
{
public:
    bool remove(const QString &key) override;
    QStringList keys() const override;

protected:
    std::optional<QVariant> value(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;

private:
    QVariantMap m_values;
};
