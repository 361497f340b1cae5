/*
 * Translates between text keys, locale parts and shown names by searching two constant tables from
 * the top, so the first matching row wins. A locale is stored through rememberedText; on the way
 * back parseRemembered splits the text and resolveRemembered picks a supported key, which
 * localeForKey turns into a locale again. Functions that return a supported key fall back to the
 * default one, while the other lookups report a miss as an empty result.
 */
#include "core/localization/locales.h"

#include <QRegularExpression>

namespace locales {

namespace {

// A null script or country leaves that part unset, which in comparisons differs from an empty
// string.
LocaleId make(const char *language, const char *script, const char *country)
{
    LocaleId id;
    id.language = QString::fromLatin1(language);
    if (script)
        id.script = QString::fromLatin1(script);
    if (country)
        id.country = QString::fromLatin1(country);
    return id;
}

// The case matters: "Cyrl" passes, while "cyrl" and "RS" do not.
bool isScriptCode(const QString &part)
{
    return part.size() == 4 && part.at(0).isUpper();
}

} // namespace

// Built on the first call and kept, so the returned reference stays valid. The order decides ties:
// Cyrillic stands before Latin, so a bare "sr" resolves to "sr-Cyrl-RS".
const QList<QPair<QString, LocaleId>> &kSupportedLocales()
{
    // "sr-RS" is Serbian in Latin script although its key carries no script.
    static const QList<QPair<QString, LocaleId>> table = {
        {QStringLiteral("sr-Cyrl-RS"), make("sr", "Cyrl", "RS")},
        {QStringLiteral("sr-RS"), make("sr", "Latn", "RS")},
        {QStringLiteral("en-US"), make("en", nullptr, "US")},
        {QStringLiteral("ru-RU"), make("ru", nullptr, "RU")},
        {QStringLiteral("hu-HU"), make("hu", nullptr, "HU")},
        {QStringLiteral("tr-TR"), make("tr", nullptr, "TR")},
        {QStringLiteral("sq-AL"), make("sq", nullptr, "AL")},
        {QStringLiteral("sk-SK"), make("sk", nullptr, "SK")},
        {QStringLiteral("ro-RO"), make("ro", nullptr, "RO")},
        {QStringLiteral("bg-BG"), make("bg", nullptr, "BG")},
        {QStringLiteral("zh-CN"), make("zh", nullptr, "CN")},
    };
    return table;
}

// Each key must equal what languageNameKey builds for a supported locale; a locale without a row
// here gets an empty name.
const QList<QPair<QString, QString>> &kLanguages()
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("RS-Cyrl"), QStringLiteral("Српски")},
        {QStringLiteral("RS-Latn"), QStringLiteral("Srpski")},
        {QStringLiteral("US"), QStringLiteral("English")},
        {QStringLiteral("RU"), QStringLiteral("Русский")},
        {QStringLiteral("HU"), QStringLiteral("Magyar")},
        {QStringLiteral("TR"), QStringLiteral("Türkçe")},
        {QStringLiteral("AL"), QStringLiteral("Shqip")},
        {QStringLiteral("SK"), QStringLiteral("Slovenčina")},
        {QStringLiteral("RO"), QStringLiteral("Română")},
        {QStringLiteral("BG"), QStringLiteral("Български")},
        {QStringLiteral("CN"), QStringLiteral("中文")},
    };
    return table;
}

std::optional<LocaleId> localeForKey(const QString &key)
{
    for (const auto &[k, locale] : kSupportedLocales())
        if (k == key)
            return locale;
    return std::nullopt;
}

QString keyForApplicationLanguage(const QString &value)
{
    return localeForKey(value) ? value : kDefaultLocaleKey;
}

// Stricter than resolveRemembered: "en" without a country equals no row and gives the default key
// here, but "en-US" there.
QString getApplicationLanguage(const LocaleId &locale)
{
    for (const auto &[key, supported] : kSupportedLocales())
        if (supported == locale)
            return key;
    return kDefaultLocaleKey;
}

QString languageNameKey(const LocaleId &locale)
{
    QString key = locale.country.value_or(QString());
    if (locale.script)
        key += QLatin1Char('-') + *locale.script;
    return key;
}

QString languageName(const LocaleId &locale)
{
    const QString key = languageNameKey(locale);
    for (const auto &[k, name] : kLanguages())
        if (k == key)
            return name;
    return QString();
}

QString flagResource(const LocaleId &locale)
{
    return QStringLiteral(":/assets/images/%1.svg").arg(locale.language);
}

QString rememberedText(const LocaleId &locale)
{
    QStringList parts{locale.language};
    if (locale.script)
        parts << *locale.script;
    if (locale.country)
        parts << *locale.country;
    return parts.join(QLatin1Char('_'));
}

std::optional<LocaleId> parseRemembered(const QString &text)
{
    // Both separators are accepted, so a table key such as "sr-Cyrl-RS" can be read too. Empty
    // parts are dropped, so a text of separators alone counts as empty.
    const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[_-]")),
                                                   Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    LocaleId id;
    id.language = parts.at(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // A script counts only before the country: "sr_RS_Latn" keeps RS and drops Latn. Further
        // parts are ignored once the country is set.
        if (isScriptCode(parts.at(i)) && !id.script && !id.country)
            id.script = parts.at(i);
        else if (!id.country)
            id.country = parts.at(i);
    }
    return id;
}

QString resolveRemembered(const std::optional<QString> &remembered)
{
    if (!remembered)
        return kDefaultLocaleKey;
    const auto wanted = parseRemembered(*remembered);
    if (!wanted)
        return kDefaultLocaleKey;
    for (const auto &[key, supported] : kSupportedLocales()) {
        if (supported == *wanted)
            return key;
        const bool sameLanguage = supported.language == wanted->language;
        // A part the supported row leaves unset accepts anything: "zh_Hans_CN" fits "zh-CN", which
        // names no script. A part the row does name must be present and equal.
        const bool countryFits = !supported.country || supported.country == wanted->country;
        const bool scriptFits = !supported.script || supported.script == wanted->script;
        if (sameLanguage && countryFits && scriptFits)
            return key;
    }
    // Reached when the language fits but another part does not: "en_GB" gives "en-US", and
    // "sr_RS", naming no script, fits neither Serbian row above and gives "sr-Cyrl-RS".
    for (const auto &[key, supported] : kSupportedLocales())
        if (supported.language == wanted->language)
            return key;
    return kDefaultLocaleKey;
}

} // namespace locales
