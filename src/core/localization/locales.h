// The locales the program can be shown in, the language names of the language chooser, and
// the mapping between a locale and the text key by which the middleware and the settings
// name it.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct LocaleId
{
    QString language;
    std::optional<QString> script;
    std::optional<QString> country;

    bool operator==(const LocaleId &) const = default;
};

namespace locales {

// The start and fallback locale.
inline const QString kDefaultLocaleKey = QStringLiteral("sr-Cyrl-RS");

// Key → locale, in the order used everywhere (the first one is the default).
const QList<QPair<QString, LocaleId>> &kSupportedLocales();
// Language-name key (country, plus "-" and the script when the locale has one) → the
// language's own name, shown untranslated.
const QList<QPair<QString, QString>> &kLanguages();

// The locale of a supported key, or nothing.
std::optional<LocaleId> localeForKey(const QString &key);
// The supported key of a middleware language value; an unknown or empty value gives the
// default locale.
QString keyForApplicationLanguage(const QString &value);
// The first supported key whose locale equals the given one (every part equal, an absent
// part only to an absent part), else the default key.
QString getApplicationLanguage(const LocaleId &locale);

// The kLanguages key of a locale, and the name shown for it.
QString languageNameKey(const LocaleId &locale);
QString languageName(const LocaleId &locale);
// The flag picture shown beside the name; both Serbian locales share one.
QString flagResource(const LocaleId &locale);

// The locale as it is remembered in the preferences: language, script and country joined
// by "_" ("sr_Cyrl_RS").
QString rememberedText(const LocaleId &locale);
// Reads a remembered text back ("sr_Cyrl_RS", "en_US", "en"); nothing for an empty text.
std::optional<LocaleId> parseRemembered(const QString &text);
// The supported key to start with for a remembered locale: the first supported locale that
// matches it (same language and, wherever the supported locale names them, the same country
// and script), else the first of the same language, else the default key.
QString resolveRemembered(const std::optional<QString> &remembered);

} // namespace locales
