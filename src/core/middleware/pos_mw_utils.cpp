// What every endpoint function shares: URLs, failure conventions, the WebSocket log.
#include "core/middleware/pos_mw_utils.h"

#include "core/middleware/ws_utils.h"

#include <QUrl>

namespace PosMwUtils {

namespace {
// Empty until setWebSocketSender fills it; postLogMessage then prefers it to WsUtils.
std::function<void(const QString &)> g_webSocketSender;
}

QString apiUrl()
{
    return HttpUtils::baseUrl();
}

QString url(const QString &relative)
{
    return apiUrl() + relative;
}

// A slash is encoded, so "a/b" becomes "a%2Fb" and stays one segment. Dots are left alone, which
// is why encoding cannot replace the check in refusedPathValues.
QString pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString propertiesQuery(const QStringList &items)
{
    if (items.isEmpty())
        return {};
    QStringList encoded;
    encoded.reserve(items.size());
    // Each item is encoded before joining, so a comma inside a name becomes "%2C" and only the
    // separators stay plain: "a" and "b,c" give "?properties=a,b%2Cc".
    for (const QString &item : items)
        encoded.append(queryValue(item));
    return QStringLiteral("?properties=") + encoded.join(u',');
}

std::optional<HttpResponse> refusedPathValues(std::initializer_list<QString> values)
{
    // The first unusable value ends the check, so one refused call logs one line.
    for (const QString &value : values) {
        if (!value.isEmpty() && value != u"." && value != u"..")
            continue;
        const QString text = QStringLiteral("Error: not sent: the path value \"") + value
            + QStringLiteral("\" would address another resource");
        HttpUtils::debugLog(text);
        // Status 500 fails isSuccess, so a caller can pass this reply through its usual failure
        // branch.
        return HttpResponse{500, text, HttpOutcome::notSent};
    }
    return std::nullopt;
}

std::optional<HttpResponse> refusedDocumentId(std::optional<qint64> id)
{
    if (id && *id > 0)
        return std::nullopt;
    const QString text = QStringLiteral("Error: not sent: the document has no id");
    HttpUtils::debugLog(text);
    return HttpResponse{500, text, HttpOutcome::notSent};
}

// Looks at the status alone, from 200 to 299. How the request ended is in outcome, which a caller
// must test separately if it matters.
bool isSuccess(const HttpResponse &response)
{
    return response.status >= 200 && response.status <= 299;
}

void throwError(const HttpResponse &response)
{
    throw ErrorException(ErrorResponse::fromHttpResponse(response));
}

ErrorResponse errorOf(const HttpResponse &response)
{
    ErrorResponse error = errorResponseFromJson(response.text());
    // The record is read from the text alone, which does not say how the request ended, so the
    // outcome is copied over.
    error.outcome = response.outcome;
    return error;
}

void logStatus(const QString &requestUrl, const HttpResponse &response)
{
    // The body is masked before it reaches the log.
    HttpUtils::debugLog(QStringLiteral("Status:") + requestUrl + u' '
                        + QString::number(response.status) + u' '
                        + HttpUtils::maskedBodyText(response.text()));
}

void throwRetry(const QString &requestUrl, const HttpResponse &response)
{
    // Logged before the throw because RetrySignal carries only the outcome; status and body would
    // be lost otherwise.
    logStatus(requestUrl, response);
    throw RetrySignal(response.outcome);
}

void throwHttp(const QString &requestUrl, const HttpResponse &response)
{
    logStatus(requestUrl, response);
    throw HttpException(response);
}

Json decode(const HttpResponse &response)
{
    // The body is held either as bytes or as text, and std::get throws for the wrong alternative,
    // so isBytes decides first. Parsing inside readReply turns a JsonReadError into an
    // UnreadableReplyError.
    return readReply(response, [&] {
        if (response.isBytes())
            return rec::parse(std::get<QByteArray>(response.data));
        return rec::parse(std::get<QString>(response.data).toUtf8());
    });
}

void postLogMessage(const QString &level, const QString &message)
{
    Json data = Json::object();
    data["level"] = rec::out(level);
    // A stock or timing note may quote a body or a key: no secret leaves in it.
    data["message"] = rec::out(HttpUtils::maskedBodyText(message));
    Json json = Json::object();
    json["type"] = "Log";
    json["data"] = std::move(data);
    const QString text = rec::dumpText(json);
    // An empty std::function tests false, and calling it would throw, so this check also provides
    // the fallback to WsUtils.
    if (g_webSocketSender)
        g_webSocketSender(text);
    else
        WsUtils::sendMessage(text);
}

void setWebSocketSender(std::function<void(const QString &text)> sender)
{
    g_webSocketSender = std::move(sender);
}

} // namespace PosMwUtils
