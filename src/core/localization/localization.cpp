/*
 * Turns a text key into a visible string by looking in the chosen locale's table, then in the
 * fallback table, and last returning the key itself. Both tables are filled together on the first
 * lookup by way of load() and flatten(). Until then setLocale() only records a locale key;
 * afterwards it swaps the table at once. The loaded flag and both tables are mutable because the
 * const lookup fills them.
 */
#include "core/localization/localization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The prefix already ends in a dot when it is not empty: {"pay":{"cash":"Cash"}} recurses with
// "pay." and stores "pay.cash". Values other than objects and strings are dropped.
void flattenInto(QHash<QString, QString> &out, const QJsonObject &object, const QString &prefix)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = it.key();
        // Skipping the name here also skips the whole object beneath it.
        if (name.isEmpty() || name.front() == u'_')
            continue;
        const QString key = prefix.isEmpty() ? name : prefix + name;
        if (it->isObject())
            flattenInto(out, it->toObject(), key + QLatin1Char('.'));
        else if (it->isString())
            out.insert(key, it->toString());
    }
}

} // namespace

namespace {

QString resourceOf(const QString &localeKey)
{
    return QStringLiteral(":/assets/translations/%1.json").arg(localeKey);
}

} // namespace

Localization::Localization()
{
    m_localeKey = kFallbackLocale;
}

void Localization::ensureLoaded() const
{
    // Read on the first lookup, not at start: the first frame shows no text of these files.
    if (m_loaded)
        return;
    // Set before reading and not taken back, so a missing file is not tried again at each lookup.
    m_loaded = true;
    bool ok = false;
    m_fallback = load(kFallbackLocale, &ok);
    m_texts = m_localeKey == kFallbackLocale ? m_fallback : load(m_localeKey, &ok);
}

Localization *Localization::instance()
{
    // Created on first use and not deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static Localization *localization = new Localization;
    return localization;
}

QHash<QString, QString> Localization::flatten(const QByteArray &json)
{
    // The translations are the program's own resources, read at every start: Qt's reader
    // builds no ordered tree, which makes it several times cheaper. A broken file gives no
    // texts; the keys show instead.
    QHash<QString, QString> out;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject root = document.object();
        out.reserve(root.size());
        flattenInto(out, root, QString());
    }
    return out;
}

QHash<QString, QString> Localization::load(const QString &localeKey, bool *ok)
{
    QFile file(resourceOf(localeKey));
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? flatten(file.readAll()) : QHash<QString, QString>();
}

bool Localization::setLocale(const QString &localeKey)
{
    // Before loading, the file's existence decides; after loading, whether it opens does.
    if (!m_loaded) {
        // Only the choice; the texts follow on the first lookup.
        const bool ok = localeKey == kFallbackLocale || QFile::exists(resourceOf(localeKey));
        const QString chosen = ok ? localeKey : kFallbackLocale;
        const bool changedLocale = chosen != m_localeKey;
        m_localeKey = chosen;
        if (changedLocale)
            Q_EMIT localeChanged();
        return ok;
    }
    bool ok = false;
    QHash<QString, QString> texts = localeKey == kFallbackLocale ? m_fallback : load(localeKey, &ok);
    // The fallback locale skips load(), which leaves ok false, so it is counted as a success here.
    ok = ok || localeKey == kFallbackLocale;
    const QString chosen = ok ? localeKey : kFallbackLocale;
    if (!ok)
        texts = m_fallback;
    // Key and texts are both replaced before the signal, so a slot that looks up texts gets the
    // new locale.
    const bool changedLocale = chosen != m_localeKey;
    m_localeKey = chosen;
    m_texts = std::move(texts);
    if (changedLocale)
        Q_EMIT localeChanged();
    return ok;
}

QString Localization::text(const QString &key,
                           std::initializer_list<QPair<QString, QString>> params) const
{
    ensureLoaded();
    auto it = m_texts.constFind(key);
    if (it == m_texts.cend()) {
        it = m_fallback.constFind(key);
        if (it == m_fallback.cend())
            return key;
    }
    QString result = *it;
    // Replaces each occurrence of a placeholder; one without a matching parameter stays visible in
    // its braces.
    for (const auto &[name, value] : params)
        result.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return result;
}
