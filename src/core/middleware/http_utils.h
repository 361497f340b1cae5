// The one place where the client speaks HTTP to the middleware. Every ending, a time-out
// and a transport failure included, becomes an HttpResponse that says how it ended
// (HttpOutcome): the routine never throws, and deciding what a status means is left to the
// endpoint functions.
#pragma once

#include "core/models/api_request/error_response.h"
#include "core/models/json_rules.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// A caller's own client: requests made through it can be abandoned together (a report
// overlay closes it when the user aborts). All clients share the program's one network
// manager; closing one aborts only its own requests. A closed client refuses new requests.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    void close();
    bool isClosed() const { return m_closed; }
    int runningRequests() const;

private:
    friend class HttpUtils;
    void track(QNetworkReply *reply);

    QList<QPointer<QNetworkReply>> m_replies;
    bool m_closed = false;
};

class HttpUtils
{
public:
    // Absent: the default time-out of the table. Zero or below: no limit.
    using Timeout = std::optional<std::chrono::milliseconds>;

    // The request routine. body: the JSON form of the body object, or none (POST and PATCH
    // then send the text null). method: "get", "post", "patch" or "delete"; any other name
    // is sent as a GET. The time-out is scaled by the test setting.
    // Its own endings: 408 with timeoutBody() (timedOut); 500 with "Error: " and the reason
    // for a failure on the way (transportFailure), a body that is not UTF-8 where text was
    // asked for (unreadableReply), or a request it does not send (notSent: a closed client,
    // an invalid URL, a path with "." or ".." segments, and a connection refused or a host
    // not found, where nothing left the register). A reply whose body was cut keeps
    // its status and what came, marked unreadableReply.
    static QCoro::Task<HttpResponse> callFromApi(std::optional<Json> body, HttpClient *client,
                                                 QString url, Timeout timeout, QString method,
                                                 bool rawBytes = false);

    static QCoro::Task<HttpResponse> getFromApi(QString url, bool rawBytes = false);
    static QCoro::Task<HttpResponse> postFromApi(QString url, std::optional<Json> body,
                                                 HttpClient *client = nullptr,
                                                 Timeout timeout = std::nullopt);
    // A POST that Qt does not send again by itself: Qt re-sends a request whose connection
    // closed before the answer, which for a receipt, a payment, an order or an e-document
    // could make it twice. Here such a request fails as a transport failure, and the
    // caller decides what to do. requestId: the RequestId header (empty: a fresh one); a
    // retry that must be recognised as the same request passes the first one's.
    static QCoro::Task<HttpResponse> postOnceFromApi(QString url, std::optional<Json> body,
                                                     Timeout timeout = std::nullopt,
                                                     QByteArray requestId = {});
    // A fresh RequestId: a version-4 UUID as 32 lower-case hexadecimal digits.
    static QByteArray newRequestId();
    static QCoro::Task<HttpResponse> patchFromApi(QString url);
    static QCoro::Task<HttpResponse> deleteFromApi(QString url);

    // The middleware base URL, ending with "/": the one source of every middleware, fiscal
    // processor and WebSocket address. Until start-up sets it, the configuration's
    // MW_API_URL (empty when nothing is loaded).
    static QString baseUrl();
    static void setBaseUrl(const std::optional<QString> &url);

    // The program's one network manager, created on first use. It goes before the
    // application object does (shutDownNetwork, also run by the application's destructor).
    static QNetworkAccessManager *networkManager();
    // Aborts and deletes the pending replies, then the manager; later requests fail unsent.
    // The program calls it when its event loop has ended; tests rely on the application's
    // destructor.
    static void shutDownNetwork();

    // The body of the time-out reply, exactly.
    static QString timeoutBody();

    // A copy in which the value of every key that names a secret (pin, key, token, secret,
    // password, in any case, at any depth) is "***".
    static Json maskSecrets(const Json &value);
    // A key holding one of those words anywhere, in any case: "apiKeys", "userPasswords".
    // Harmless words that hold one ("shipping", "spinner", "keyboard") are masked as well.
    static bool isSecretKey(QStringView key);
    // Text for a log line, secrets masked: the whole text as JSON, else every JSON object
    // or array inside it, and `key=value`, `key: value`, `"key": "value"` fragments of a
    // secret key; then the known secret values (maskKnownSecrets).
    static QString maskedBodyText(const QString &text);
    // The secrets the program knows by value, wherever they occur in a text: the configured
    // serial number ("SN") and "API_KEY", every value remembered below, and the value of an
    // "Authorization: Bearer …" header (or a bare "Bearer …").
    static QString maskKnownSecrets(QString text);
    // Secret values kept for masking under a name, replacing what the name held before: the
    // texts under secret keys in the device settings, the security element's PIN while it
    // is checked. Values shorter than three characters are not kept (they would mask half
    // a line). Safe from any thread.
    static void rememberSecrets(const QString &name, const QStringList &values);
    static void forgetSecrets(const QString &name);
    // Every text value under a secret key (isSecretKey), at any depth.
    static QStringList secretValuesOf(const Json &value);

    // Writes one line to the local debug log (category "esir.http"), the known secret
    // values masked.
    static void debugLog(const QString &line);

private:
    // callFromApi; resendable false sends the body from a stream Qt cannot rewind.
    static QCoro::Task<HttpResponse> send(std::optional<Json> body, HttpClient *client,
                                          QString url, Timeout timeout, QString method,
                                          bool rawBytes, bool resendable,
                                          QByteArray requestId = {});
};
