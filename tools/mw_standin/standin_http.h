// What the stand-in receives and answers, the middleware's error body, and a small router
// over path segments.
#pragma once

#include "standin_json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <vector>

// One request as the stand-in saw it. The path is relative to the base URL "/", without
// the leading "/", its segments percent-decoded ("device/" keeps its empty last segment).
struct StandinRequest
{
    QByteArray method;
    QString path;
    QStringList segments;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header, names compared without letter case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct StandinReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static StandinReply json(const Json &value, int status = 200);
    static StandinReply noContent();
    // The middleware's error body with the HTTP status as its status code.
    static StandinReply error(int status, const QString &message);
};

// Field errors in the middleware's form: one entry per property at the place of its first
// error, fiscal status codes in the order found.
class StandinFieldErrors
{
public:
    void add(const QString &property, const QString &code);
    bool isEmpty() const { return m_entries.isEmpty(); }
    Json toJson() const;
    // "property: code, code; property: code" for the details text.
    QString summary() const;

private:
    QList<QPair<QString, QStringList>> m_entries;
};

// The error body: {"message", "details", "modelState", "statusCode", "invoiceResponse"}.
// statusCode is the status code the body reports; field errors go without one, so that
// the client lists them field by field.
Json errorBody(const QString &message, std::optional<int> statusCode,
               const StandinFieldErrors *fieldErrors = nullptr);

// The body as a JSON object; nothing when it is not one.
std::optional<Json> objectBody(const StandinRequest &request);

// The 400 answer to a request with field errors.
StandinReply fieldErrorReply(const QString &message, const StandinFieldErrors &errors);

using StandinHandler = std::function<StandinReply(const StandinRequest &, const QStringList &args)>;

class StandinRouter
{
public:
    // pattern: segments joined by "/", where "{}" takes one non-empty segment and hands it
    // to the handler in args. The first matching route wins.
    void add(const QByteArray &method, const QString &pattern, StandinHandler handler);
    // The answer of the matching route; 405 when only the method differs; nothing when no
    // route has the path.
    std::optional<StandinReply> dispatch(const StandinRequest &request) const;

private:
    struct Route
    {
        QByteArray method;
        QStringList pattern;
        StandinHandler handler;
    };
    static bool matches(const QStringList &pattern, const QStringList &segments,
                        QStringList *args);
    std::vector<Route> m_routes;
};
