/*
 * Looks up request headers, builds replies and error bodies, and leads a request to its handler by
 * method and path segments. Field errors are collected per property and end in the error body
 * twice, as a list and as one line of text. The router tries its routes in the order they were
 * added, so a fixed path has to be added before a pattern of the same method that would also take
 * it.
 */
#include "standin_http.h"

using namespace standin_json;

QByteArray StandinRequest::header(const QByteArray &name) const
{
    // The first of several headers with the same name wins.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one that was not sent, which header() cannot.
bool StandinRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

StandinReply StandinReply::json(const Json &value, int status)
{
    return StandinReply{status, dumpBytes(value), "application/json"};
}

StandinReply StandinReply::noContent()
{
    // The content type is emptied on purpose, as the struct's default would announce JSON for a
    // reply without a body.
    return StandinReply{204, {}, {}};
}

StandinReply StandinReply::error(int status, const QString &message)
{
    return json(errorBody(message, status), status);
}

void StandinFieldErrors::add(const QString &property, const QString &code)
{
    // A linear search keeps the properties in the order of their first error. The same code added
    // twice is listed twice.
    for (auto &entry : m_entries) {
        if (entry.first == property) {
            entry.second.append(code);
            return;
        }
    }
    m_entries.append({property, QStringList{code}});
}

Json StandinFieldErrors::toJson() const
{
    Json list = Json::array();
    for (const auto &[property, codes] : m_entries) {
        Json entry = Json::object();
        entry["property"] = property.toStdString();
        entry["errors"] = textListJson(codes);
        list.push_back(std::move(entry));
    }
    return list;
}

QString StandinFieldErrors::summary() const
{
    QStringList parts;
    for (const auto &[property, codes] : m_entries)
        parts.append(property + QStringLiteral(": ") + codes.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

Json errorBody(const QString &message, std::optional<int> statusCode,
               const StandinFieldErrors *fieldErrors)
{
    Json body = Json::object();
    body["message"] = message.toStdString();
    body["details"] = fieldErrors ? Json(fieldErrors->summary().toStdString()) : Json(nullptr);
    body["modelState"] = fieldErrors ? fieldErrors->toJson() : Json(nullptr);
    body["statusCode"] = statusCode ? Json(qint64(*statusCode)) : Json(nullptr);
    body["invoiceResponse"] = nullptr;
    return body;
}

std::optional<Json> objectBody(const StandinRequest &request)
{
    // Text that does not parse and valid JSON of another kind, such as a list, give the same empty
    // result.
    std::optional<Json> body = parse(request.body);
    if (body && body->is_object())
        return body;
    return std::nullopt;
}

StandinReply fieldErrorReply(const QString &message, const StandinFieldErrors &errors)
{
    return StandinReply::json(errorBody(message, std::nullopt, &errors), 400);
}

void StandinRouter::add(const QByteArray &method, const QString &pattern, StandinHandler handler)
{
    m_routes.push_back(Route{method, pattern.split(QLatin1Char('/')), std::move(handler)});
}

bool StandinRouter::matches(const QStringList &pattern, const QStringList &segments,
                            QStringList *args)
{
    // The counts must agree, so "invoices/{}" does not take "invoices/5/delivery-note".
    if (pattern.size() != segments.size())
        return false;
    QStringList taken;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1String("{}")) {
            if (segments[i].isEmpty())
                return false;
            taken.append(segments[i]);
        } else if (pattern[i] != segments[i]) {
            return false;
        }
    }
    // Written on a full match only; a failed try leaves the caller's list as it was.
    if (args)
        *args = taken;
    return true;
}

std::optional<StandinReply> StandinRouter::dispatch(const StandinRequest &request) const
{
    bool pathKnown = false;
    for (const Route &route : m_routes) {
        QStringList args;
        if (!matches(route.pattern, request.segments, &args))
            continue;
        if (route.method != request.method) {
            // The search goes on, because a later route may have the right method: a GET route
            // "a/{}" can stand before a POST route "a/b".
            pathKnown = true;
            continue;
        }
        return route.handler(request, args);
    }
    // Reached when no route fitted both path and method.
    if (pathKnown) {
        return StandinReply::error(405, QStringLiteral("Method %1 is not allowed on %2")
                                            .arg(QString::fromLatin1(request.method),
                                                 request.path));
    }
    return std::nullopt;
}
