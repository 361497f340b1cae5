#include "core/middleware/http_utils.h"

#include "core/platform/env_config.h"
#include "core/middleware/time_outs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcHttp, "esir.http")

namespace {

std::optional<QString> g_baseUrl;
QPointer<QNetworkAccessManager> g_manager;

constexpr char kSerialNumberHeader[] = "X-Dunex-SerialNumber";

// A failure of the routine; its text follows "Error: " in the 500 reply.
class TransportError : public std::runtime_error
{
public:
    TransportError(const std::string &text, HttpOutcome outcome)
        : std::runtime_error(text), m_outcome(outcome)
    {
    }
    HttpOutcome outcome() const { return m_outcome; }

private:
    HttpOutcome m_outcome;
};

// Network-level errors, as opposed to the errors Qt derives from an HTTP status.
bool isNetworkError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// A connection that never opened: the request cannot have reached the middleware.
bool neverLeft(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ConnectionRefusedError
        || error == QNetworkReply::HostNotFoundError
        || error == QNetworkReply::ProxyConnectionRefusedError
        || error == QNetworkReply::ProxyNotFoundError;
}

// Owns a reply until its request is done. A reply the network's shut-down deleted first
// (at exit) is not touched again.
class ReplyHandle
{
public:
    ReplyHandle() = default;
    ReplyHandle(const ReplyHandle &) = delete;
    ReplyHandle &operator=(const ReplyHandle &) = delete;
    ~ReplyHandle() { reset(nullptr); }
    void reset(QNetworkReply *reply)
    {
        if (m_reply && m_reply != reply)
            m_reply->deleteLater();
        m_reply = reply;
    }
    QNetworkReply *release() { return std::exchange(m_reply, nullptr).data(); }
    QNetworkReply *get() const { return m_reply; }
    QNetworkReply *operator->() const { return m_reply; }
    explicit operator bool() const { return !m_reply.isNull(); }

private:
    QPointer<QNetworkReply> m_reply;
};

// Set once the manager is gone at exit: nothing is sent any more.
bool g_networkShutDown = false;

// A request body that can be read once and not rewound, so that Qt cannot send the request
// a second time on a new connection.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_read + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_read >= m_bytes.size() && QIODevice::atEnd(); }
    // The one refusal that keeps Qt from sending the request again.
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - m_read);
        if (count <= 0)
            return m_read >= m_bytes.size() ? -1 : 0;
        std::copy_n(m_bytes.constData() + m_read, count, data);
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// Ends the wait for a reply when it finishes or when it dies unfinished (the manager takes
// its replies along when the application ends); awaiting the reply alone would then never
// resume. Lives on the coroutine's frame, so its signal never comes from a deleted object.
class ReplyWait : public QObject
{
    Q_OBJECT
public:
    explicit ReplyWait(QNetworkReply *reply)
    {
        connect(reply, &QNetworkReply::finished, this, &ReplyWait::end);
        connect(reply, &QObject::destroyed, this, &ReplyWait::end);
    }
Q_SIGNALS:
    void ended();

private:
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        Q_EMIT ended();
    }
    bool m_ended = false;
};

QString timeStamp()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

QString headersText(const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QStringList parts;
    for (const auto &[name, value] : headers) {
        if (name == "Authorization")
            continue;
        // The serial number identifies the register: never in a log line.
        const QString shown = name == kSerialNumberHeader ? QStringLiteral("***") : QString::fromUtf8(value);
        parts.append(QString::fromLatin1(name) + QStringLiteral(": ") + shown);
    }
    return u'{' + parts.join(u", ") + u'}';
}

// Strict UTF-8: a malformed or cut sequence is a failure, not a replacement character.
QString decodeUtf8Strictly(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless
                               | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw TransportError("the response body is not valid UTF-8", HttpOutcome::unreadableReply);
    return text;
}

} // namespace

// ---- HttpClient ----

HttpClient::HttpClient(QObject *parent) : QObject(parent) { }

HttpClient::~HttpClient()
{
    close();
}

void HttpClient::close()
{
    m_closed = true;
    // abort() finishes the reply at once, which resumes the request routine awaiting it.
    const auto replies = std::exchange(m_replies, {});
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply && reply->isRunning())
            reply->abort();
    }
}

int HttpClient::runningRequests() const
{
    int count = 0;
    for (const QPointer<QNetworkReply> &reply : m_replies)
        count += reply && reply->isRunning() ? 1 : 0;
    return count;
}

void HttpClient::track(QNetworkReply *reply)
{
    m_replies.removeIf([](const QPointer<QNetworkReply> &r) { return !r || r->isFinished(); });
    m_replies.append(reply);
}

// ---- HttpUtils ----

QString HttpUtils::baseUrl()
{
    if (g_baseUrl)
        return *g_baseUrl;
    if (!EnvConfig::isLoaded())
        return {};
    return EnvConfig::valueOr(QStringLiteral("MW_API_URL"), {});
}

void HttpUtils::setBaseUrl(const std::optional<QString> &url)
{
    g_baseUrl = url;
}

QNetworkAccessManager *HttpUtils::networkManager()
{
    if (!g_manager) {
        // No child of the application object: deleted as a child, after the application
        // has let go of its event dispatcher, it met events its HTTP thread still posted.
        g_manager = new QNetworkAccessManager;
        static bool routineAdded = false;
        if (!std::exchange(routineAdded, true))
            qAddPostRoutine(&HttpUtils::shutDownNetwork);
    }
    return g_manager;
}

void HttpUtils::shutDownNetwork()
{
    g_networkShutDown = true;
    if (!g_manager)
        return;
    // Pending replies first, while the manager and the application are still whole: a
    // waiting request ends as an abandoned one when its coroutine next runs.
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply *reply : g_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        replies.append(reply);
    for (const QPointer<QNetworkReply> &reply : std::as_const(replies))
        if (reply && !reply->isFinished())
            reply->abort();
    for (const QPointer<QNetworkReply> &reply : std::as_const(replies))
        delete reply.data();
    delete g_manager.data();
}

QString HttpUtils::timeoutBody()
{
    return QStringLiteral(R"({"message": "Timeout", "statusCode": 408})");
}

bool HttpUtils::isSecretKey(QStringView key)
{
    // Anywhere in the key, so plural and compound names ("apiKeys", "authTokens") count too;
    // masking a harmless word that holds one is the lesser harm.
    static constexpr std::array<QStringView, 7> kWords{u"pin",      u"key",        u"token",
                                                       u"secret",   u"password",   u"credential",
                                                       u"clientcertificate"};
    for (QStringView word : kWords) {
        if (key.contains(word, Qt::CaseInsensitive))
            return true;
    }
    // The virtual fiscal processor's PAC, as a word of its own ("pac", "vpfrPac"): as a part
    // of other words ("package", "space") it is no secret.
    for (qsizetype at = key.indexOf(u"pac", 0, Qt::CaseInsensitive); at >= 0;
         at = key.indexOf(u"pac", at + 1, Qt::CaseInsensitive)) {
        const bool starts = at == 0 || key.at(at).isUpper();
        const qsizetype end = at + 3;
        const bool ends = end == key.size() || !key.at(end).isLower();
        if (starts && ends)
            return true;
    }
    return false;
}

namespace {

// Decoded text is never deeper than rec::kMaxDepth; a value built deeper in code is masked
// whole below that depth rather than walked.
Json maskSecretsAt(const Json &value, int depth)
{
    if (!value.is_structured())
        return value;
    if (depth >= rec::kMaxDepth)
        return "***";
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (HttpUtils::isSecretKey(QString::fromStdString(it.key())))
                out[it.key()] = "***";
            else
                out[it.key()] = maskSecretsAt(it.value(), depth + 1);
        }
        return out;
    }
    Json out = Json::array();
    for (const Json &element : value)
        out.push_back(maskSecretsAt(element, depth + 1));
    return out;
}

} // namespace

Json HttpUtils::maskSecrets(const Json &value)
{
    return maskSecretsAt(value, 0);
}

namespace {

// Texts longer than this are scanned for JSON only in their first part: a log line must not
// hold the GUI thread.
constexpr qsizetype kMaskScanLimit = 256 * 1024;
// At most this many candidates are parsed in one text.
constexpr int kMaskParseAttempts = 256;

// The bracketed spans of a text that look like JSON ('{'…'}' or '['…']', strings and
// escapes respected), found in one pass; outer spans before the spans inside them.
QList<std::pair<qsizetype, qsizetype>> bracketedSpans(const QString &text, qsizetype limit)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    QList<qsizetype> open;
    bool inString = false;
    for (qsizetype i = 0; i < limit; ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"' && !open.isEmpty()) {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            open.append(i);
        } else if (c == u'}' || c == u']') {
            if (!open.isEmpty() && text.at(open.back()) == (c == u'}' ? u'{' : u'[')) {
                spans.append({open.back(), i + 1});
                open.removeLast();
            } else {
                open.clear();
            }
        }
    }
    std::sort(spans.begin(), spans.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    return spans;
}

// JSON objects and arrays inside a text ("Exception: {...}"), each masked where it held a
// secret and left as it stood otherwise.
QString maskEmbeddedJson(const QString &text)
{
    const qsizetype limit = std::min(text.size(), kMaskScanLimit);
    QString out;
    qsizetype copied = 0;
    qsizetype covered = 0;
    int attempts = 0;
    for (const auto &[start, end] : bracketedSpans(text, limit)) {
        if (start < covered)
            continue;
        if (++attempts > kMaskParseAttempts)
            break;
        try {
            const Json json = rec::parse(QStringView(text).sliced(start, end - start).toUtf8());
            if (const Json masked = HttpUtils::maskSecrets(json); masked != json) {
                out += QStringView(text).sliced(copied, start - copied);
                out += rec::dumpText(masked);
                copied = end;
            }
            covered = end;
        } catch (const std::exception &) {
            // Not JSON: a span inside it may still be.
        }
    }
    if (copied == 0)
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

// `key=value`, `key: value`, `"key": "value"` (also with escaped quotes, as inside a JSON
// string) where the key names a secret: the value becomes ***, its quotes kept.
QString maskSecretFragments(const QString &text)
{
    // Plain string literals: moc, which reads this file, does not understand raw ones.
    static const QRegularExpression kFragment(QStringLiteral(
        "(?<![\\w\\-])(\\\\\"|\"|'|)([A-Za-z0-9_\\-]+)\\1\\s*[:=]\\s*"
        "(\\\\\"(?:(?!\\\\\").)*\\\\\"|\"(?:[^\"\\\\]|\\\\.)*\"|'[^']*'|[^\\s,;&}\\])\"'\\\\]+)"));
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    for (QRegularExpressionMatch m = kFragment.match(text, from); m.hasMatch();
         m = kFragment.match(text, from)) {
        // The value of a harmless key may itself be the key of a secret ("Error: pin: 1").
        if (!HttpUtils::isSecretKey(m.capturedView(2))) {
            from = m.capturedEnd(2);
            continue;
        }
        from = m.capturedEnd(3);
        const QStringView value = m.capturedView(3);
        QString masked = QStringLiteral("***");
        if (value.startsWith(u"\\\""))
            masked = QStringLiteral("\\\"***\\\"");
        else if (value.startsWith(u'"'))
            masked = QStringLiteral("\"***\"");
        else if (value.startsWith(u'\''))
            masked = QStringLiteral("'***'");
        out += QStringView(text).sliced(copied, m.capturedStart(3) - copied);
        out += masked;
        copied = m.capturedEnd(3);
    }
    if (copied == 0)
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

// At least this long to be masked as a value: one or two characters would mask half the
// line and say nothing about the register.
constexpr qsizetype kMinMaskedValue = 3;

// Log lines come from Qt's threads too.
std::mutex &rememberedMutex()
{
    static std::mutex mutex;
    return mutex;
}

QMap<QString, QStringList> &remembered()
{
    static QMap<QString, QStringList> values;
    return values;
}

void collectSecretValues(const Json &value, bool underSecret, int depth, QStringList &out)
{
    if (depth > rec::kMaxDepth)
        return;
    if (value.is_string()) {
        if (underSecret)
            out.append(QString::fromStdString(value.get_ref<const std::string &>()));
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            collectSecretValues(it.value(),
                                underSecret || HttpUtils::isSecretKey(QString::fromStdString(it.key())),
                                depth + 1, out);
    } else if (value.is_array()) {
        for (const Json &element : value)
            collectSecretValues(element, underSecret, depth + 1, out);
    }
}

} // namespace

QString HttpUtils::maskKnownSecrets(QString text)
{
    // The header's value, whatever key was configured: "Authorization: Bearer k-1",
    // "authorization=Bearer k-1", a bare "Bearer k-1".
    static const QRegularExpression kBearer(QStringLiteral("\\b(Bearer)\\s+[^\\s\"',;&}\\]]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    text.replace(kBearer, QStringLiteral("\\1 ***"));
    QStringList values;
    // Before the configuration is read there is no number or key to hide; a log line never
    // throws.
    if (EnvConfig::isLoaded()) {
        for (const char *key : {"SN", "API_KEY"})
            if (const auto value = EnvConfig::value(QString::fromLatin1(key)))
                values.append(*value);
    }
    {
        const std::lock_guard<std::mutex> lock(rememberedMutex());
        for (const QStringList &kept : std::as_const(remembered()))
            values += kept;
    }
    // Longer values first, so one that holds another is masked whole.
    std::sort(values.begin(), values.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &value : std::as_const(values))
        if (value.size() >= kMinMaskedValue)
            text.replace(value, QStringLiteral("***"));
    return text;
}

void HttpUtils::rememberSecrets(const QString &name, const QStringList &values)
{
    QStringList kept;
    for (const QString &value : values)
        if (value.size() >= kMinMaskedValue && !kept.contains(value))
            kept.append(value);
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    if (kept.isEmpty())
        remembered().remove(name);
    else
        remembered().insert(name, kept);
}

void HttpUtils::forgetSecrets(const QString &name)
{
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    remembered().remove(name);
}

QStringList HttpUtils::secretValuesOf(const Json &value)
{
    QStringList out;
    collectSecretValues(value, false, 0, out);
    return out;
}

QString HttpUtils::maskedBodyText(const QString &text)
{
    QString result = text;
    bool whole = false;
    try {
        const Json json = rec::parse(text.toUtf8());
        whole = true;
        // Re-written only when something was masked, so other bodies log as they came.
        if (const Json masked = maskSecrets(json); masked != json)
            result = rec::dumpText(masked);
    } catch (const JsonLimitError &) {
        // JSON too large or deep to read may still hold secrets: it is not logged.
        return QStringLiteral("<JSON body not logged: %1 characters beyond the reading limits>")
            .arg(text.size());
    } catch (const std::exception &) {
    }
    if (!whole)
        result = maskEmbeddedJson(result);
    // Also secrets written as text inside a JSON string ("message": "apiKey=...").
    result = maskSecretFragments(result);
    return maskKnownSecrets(std::move(result));
}

void HttpUtils::debugLog(const QString &line)
{
    qCDebug(lcHttp).noquote() << maskKnownSecrets(line);
}

QCoro::Task<HttpResponse> HttpUtils::callFromApi(std::optional<Json> body, HttpClient *client,
                                                 QString url, Timeout timeout, QString method,
                                                 bool rawBytes)
{
    return send(std::move(body), client, std::move(url), timeout, std::move(method), rawBytes,
                true);
}

QCoro::Task<HttpResponse> HttpUtils::postOnceFromApi(QString url, std::optional<Json> body,
                                                     Timeout timeout, QByteArray requestId)
{
    return send(std::move(body), nullptr, std::move(url), timeout, QStringLiteral("post"), false,
                false, std::move(requestId));
}

QByteArray HttpUtils::newRequestId()
{
    return QUuid::createUuid().toByteArray(QUuid::Id128);
}

QCoro::Task<HttpResponse> HttpUtils::send(std::optional<Json> body, HttpClient *client,
                                          QString url, Timeout timeout, QString method,
                                          bool rawBytes, bool resendable, QByteArray requestId)
{
    const QPointer<HttpClient> ownClient(client);
    const bool usesClient = client != nullptr;
    const QString lowerMethod = method.toLower();
    const bool isPost = lowerMethod == u"post";
    const bool isPatch = lowerMethod == u"patch";
    const bool isDelete = lowerMethod == u"delete";
    const bool sendsBody = isPost || isPatch;
    const QByteArray bodyText = rec::dumpBytes(body ? *body : Json(nullptr));
    QList<std::pair<QByteArray, QByteArray>> headers;

    try {
        // Time-out: absent means the default; zero or below waits without limit.
        const std::chrono::milliseconds limit = timeout.value_or(timeouts::kMwRequestDefault);
        const std::chrono::milliseconds waitFor
            = limit.count() <= 0 ? std::chrono::milliseconds(-1) : timeouts::scaledRequest(limit);

        // Headers, in this order.
        headers.emplaceBack("accept", "application/json, text/plain, */*");
        headers.emplaceBack("content-type", "application/json;charset=UTF-8");
        // Present with an empty value is still sent; a null QByteArray would drop it.
        if (const auto sn = EnvConfig::value(QStringLiteral("SN")))
            headers.emplaceBack(kSerialNumberHeader,
                                sn->isEmpty() ? QByteArray("") : sn->toUtf8());
        if (const auto key = EnvConfig::value(QStringLiteral("API_KEY")))
            headers.emplaceBack("Authorization", "Bearer " + key->toUtf8());
        if (isPost)
            headers.emplaceBack("RequestId", requestId.isEmpty() ? newRequestId() : requestId);

        if (g_networkShutDown)
            throw TransportError("the program is ending", HttpOutcome::notSent);
        const QUrl qurl(url);
        if (!qurl.isValid() || qurl.isRelative() || qurl.host().isEmpty())
            throw TransportError("invalid URL: " + url.toStdString(), HttpOutcome::notSent);
        // Dot segments are resolved on the way out, which would take the request elsewhere.
        if (qurl.adjusted(QUrl::NormalizePathSegments) != qurl)
            throw TransportError("the URL path holds a \".\" or \"..\" segment: "
                                     + url.toStdString(),
                                 HttpOutcome::notSent);
        if (usesClient && (!ownClient || ownClient->isClosed()))
            throw TransportError("the HTTP client is closed", HttpOutcome::notSent);

        QNetworkRequest request(qurl);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);

        // A request started while the application ends would never be answered.
        if (!QCoreApplication::instance() || QCoreApplication::closingDown())
            throw TransportError("the application is closing", HttpOutcome::notSent);
        QNetworkAccessManager *manager = networkManager();
        ReplyHandle reply;
        if (isPost && !resendable) {
            auto *stream = new OneShotBody(bodyText);
            request.setHeader(QNetworkRequest::ContentLengthHeader, bodyText.size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            reply.reset(manager->post(request, stream));
            if (reply)
                stream->setParent(reply.get());
            else
                delete stream;
        } else if (isPost)
            reply.reset(manager->post(request, bodyText));
        else if (isPatch)
            reply.reset(manager->sendCustomRequest(request, "PATCH", bodyText));
        else if (isDelete)
            reply.reset(manager->deleteResource(request));
        else
            reply.reset(manager->get(request));
        if (!reply)
            throw TransportError("the request could not be started", HttpOutcome::notSent);
        if (ownClient)
            ownClient->track(reply.get());

        // Await under the time-out. The timer aborts the reply, so the one wait below
        // always ends with "finished"; QCoro's own timed wait leaves its connection behind
        // when the time runs out, and the abort's "finished" then resumes a coroutine
        // that has moved on. The abort is queued so that the reply does not finish (and
        // this coroutine go on) inside the timer's own signal.
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        if (waitFor.count() >= 0) {
            QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
                timedOut = true;
                QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
            });
            timer.start(waitFor);
        }
        const QPointer<QNetworkReply> alive(reply.get());
        if (!reply->isFinished()) {
            ReplyWait wait(reply.get());
            co_await qCoro(&wait, &ReplyWait::ended);
        }
        timer.stop();
        if (!alive) {
            (void)reply.release();
            throw TransportError("the request was dropped before its reply", HttpOutcome::transportFailure);
        }

        HttpResponse response;
        QString reason;
        if (timedOut) {
            // Our own request is abandoned; a caller's client stays open for its others.
            response.status = 408;
            response.outcome = HttpOutcome::timedOut;
            const QString text = timeoutBody();
            if (rawBytes)
                response.data = text.toUtf8();
            else
                response.data = text;
            reason = QStringLiteral("Request Timeout");
        } else {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Without a status no answer came: refused, reset, or abandoned by the
            // caller's client. Each ends the wait as it happens.
            // Refused or unknown: nothing left the register.
            if (!status.isValid() && neverLeft(reply->error()))
                throw TransportError(reply->errorString().toStdString(), HttpOutcome::notSent);
            if (reply->error() == QNetworkReply::OperationCanceledError || !status.isValid()) {
                throw TransportError(reply->error() == QNetworkReply::OperationCanceledError
                                         ? "the request was aborted: "
                                             + reply->errorString().toStdString()
                                         : reply->errorString().toStdString(),
                                     HttpOutcome::transportFailure);
            }
            response.status = status.toInt();
            // The head came, the body was cut: what there is stays, but it is no whole reply.
            if (isNetworkError(reply->error()))
                response.outcome = HttpOutcome::unreadableReply;
            reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            const QByteArray bytes = reply->readAll();
            // Bytes as received, or text that must be valid UTF-8.
            if (rawBytes)
                response.data = bytes;
            else
                response.data = decodeUtf8Strictly(bytes);
        }

        // A failure status: two lines in the debug log, secrets masked.
        if (response.status < 200 || response.status > 299) {
            debugLog(timeStamp() + QStringLiteral(" - HTTP CODE: ")
                     + QString::number(response.status) + u' ' + reason + u' '
                     + maskedBodyText(response.text()));
            debugLog(timeStamp() + QStringLiteral(" -  ") + lowerMethod + u' '
                     + headersText(headers) + QStringLiteral(" ERROR: ") + url + u' '
                     + (sendsBody ? maskedBodyText(QString::fromUtf8(bodyText))
                                  : QStringLiteral("null")));
        }
        co_return response;
    } catch (const std::exception &error) {
        const QString text = QStringLiteral("Error: ") + QString::fromUtf8(error.what());
        debugLog(timeStamp() + QStringLiteral(" - ") + lowerMethod + u' ' + url + u' ' + text);
        const auto *own = dynamic_cast<const TransportError *>(&error);
        co_return HttpResponse{500, text, own ? own->outcome() : HttpOutcome::transportFailure};
    }
}

QCoro::Task<HttpResponse> HttpUtils::getFromApi(QString url, bool rawBytes)
{
    return callFromApi(std::nullopt, nullptr, std::move(url), std::nullopt, QStringLiteral("get"),
                       rawBytes);
}

QCoro::Task<HttpResponse> HttpUtils::postFromApi(QString url, std::optional<Json> body,
                                                 HttpClient *client, Timeout timeout)
{
    return callFromApi(std::move(body), client, std::move(url), timeout, QStringLiteral("post"));
}

QCoro::Task<HttpResponse> HttpUtils::patchFromApi(QString url)
{
    return callFromApi(std::nullopt, nullptr, std::move(url), std::nullopt,
                       QStringLiteral("patch"));
}

QCoro::Task<HttpResponse> HttpUtils::deleteFromApi(QString url)
{
    return callFromApi(std::nullopt, nullptr, std::move(url), std::nullopt,
                       QStringLiteral("delete"));
}

#include "http_utils.moc"
