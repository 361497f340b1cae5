// Text lookup: every visible text is a key into per-locale JSON files compiled in under
// ":/assets/translations". Nested keys are joined by "."; named parameters are written in braces
// ({p}, {t}, {count}); a key that no file holds shows as the key itself.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <initializer_list>

class Localization : public QObject
{
    Q_OBJECT
public:
    // The start and fallback locale.
    static inline const QString kFallbackLocale = QStringLiteral("sr-Cyrl-RS");

    static Localization *instance();

    QString localeKey() const { return m_localeKey; }
    // Loads the locale's file (before the first text is looked up, only chooses it: the
    // files are read on that lookup); an unknown or unreadable locale falls back to Serbian
    // Cyrillic. Returns whether the asked locale itself was loaded.
    bool setLocale(const QString &localeKey);

    QString text(const QString &key,
                 std::initializer_list<QPair<QString, QString>> params = {}) const;

    // Reads one translation file's JSON: nested objects become "a.b" keys; keys that start
    // with "_" are markers, not texts. Exposed for tests.
    static QHash<QString, QString> flatten(const QByteArray &json);

Q_SIGNALS:
    void localeChanged();

private:
    Localization();
    static QHash<QString, QString> load(const QString &localeKey, bool *ok);
    void ensureLoaded() const;

    QString m_localeKey;
    mutable bool m_loaded = false;
    mutable QHash<QString, QString> m_texts;
    mutable QHash<QString, QString> m_fallback;
};

namespace l10n {
// The text of a key in the current locale, with its named parameters filled in.
inline QString tr(const QString &key, std::initializer_list<QPair<QString, QString>> params = {})
{
    return Localization::instance()->text(key, params);
}
} // namespace l10n
