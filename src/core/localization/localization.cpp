#include "core/localization/localization.h"

#include "core/models/json_rules.h"

#include <QFile>

namespace {

void flattenInto(QHash<QString, QString> &out, const Json &object, const QString &prefix)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().empty() || it.key().front() == '_')
            continue;
        const QString key = prefix + QString::fromStdString(it.key());
        if (it->is_object())
            flattenInto(out, *it, key + QLatin1Char('.'));
        else if (it->is_string())
            out.insert(key, QString::fromStdString(it->get_ref<const std::string &>()));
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
    QHash<QString, QString> out;
    try {
        const Json value = rec::parse(json);
        if (value.is_object())
            flattenInto(out, value, QString());
    } catch (const JsonReadError &) {
        // A broken file gives no texts; the keys show instead.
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
