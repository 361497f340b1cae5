#include "core/localization/localization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void flattenInto(QHash<QString, QString> &out, const QJsonObject &object, const QString &prefix)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = it.key();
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

Localization::Localization()
{
    bool ok = false;
    m_fallback = load(kFallbackLocale, &ok);
    m_texts = m_fallback;
    m_localeKey = kFallbackLocale;
}

Localization *Localization::instance()
{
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
    QFile file(QStringLiteral(":/assets/translations/%1.json").arg(localeKey));
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? flatten(file.readAll()) : QHash<QString, QString>();
}

bool Localization::setLocale(const QString &localeKey)
{
    bool ok = false;
    QHash<QString, QString> texts = localeKey == kFallbackLocale ? m_fallback : load(localeKey, &ok);
    ok = ok || localeKey == kFallbackLocale;
    const QString chosen = ok ? localeKey : kFallbackLocale;
    if (!ok)
        texts = m_fallback;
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
    auto it = m_texts.constFind(key);
    if (it == m_texts.cend()) {
        it = m_fallback.constFind(key);
        if (it == m_fallback.cend())
            return key;
    }
    QString result = *it;
    for (const auto &[name, value] : params)
        result.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return result;
}
