/*
 * Small helpers for route handlers: ids, timestamps, error replies and the rules of a partial
 * update. For such an update changedFields turns the query into a list of field names, and merged
 * lays those fields of the body over a copy of the stored record. The list has to be checked
 * first, because merged takes whatever names it is given.
 */
#include "standin_catalogue_routes.h"

#include <QDateTime>
#include <QUuid>

using namespace standin_json;

namespace standin_catalogue {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

StandinReply notFound(const QString &what, const QString &key)
{
    return StandinReply::error(404, QStringLiteral("No %1 %2").arg(what, key));
}

StandinReply badRequest(const QString &message)
{
    return StandinReply::error(400, message);
}

std::optional<QStringList> changedFields(const StandinRequest &request, const QStringList &known,
                                         QString *error)
{
    const QString properties =
        request.query.queryItemValue(QStringLiteral("properties"), QUrl::FullyDecoded);
    // An empty "properties=" counts as absent, so it changes every known field.
    if (properties.isEmpty())
        return known;
    QStringList fields;
    for (const QString &name : properties.split(u',')) {
        if (!known.contains(name)) {
            *error = QStringLiteral("Unknown property %1").arg(name);
            return std::nullopt;
        }
        fields.append(name);
    }
    return fields;
}

Json merged(const Json &stored, const Json &body, const QStringList &fields)
{
    Json out = stored;
    for (const QString &field : fields) {
        const std::string key = field.toStdString();
        const Json *value = valueAt(body, key);
        out[key] = value ? *value : Json(nullptr);
    }
    return out;
}

bool isHexColour(const Json *colour, qsizetype digits)
{
    if (!colour)
        return true;
    if (!colour->is_string())
        return false;
    const QString text = textOf(*colour);
    bool ok = false;
    text.toUInt(&ok, 16);
    // The length is compared on the text, since the parsed number loses leading zeros: "00FF00"
    // still counts as six digits.
    return ok && text.size() == digits;
}

} // namespace standin_catalogue
