/*
 * Answers the client's HTTP requests from a shop state held in memory and built from a JSON
 * fixture. A request is copied, recorded and checked for its key; an injected fault may then lose
 * it, replace its answer or delay it, and what remains goes through the idempotency records to a
 * payment hold, a report or a route. Answers leave through deliver, where a fault can still change
 * what one connection receives, and then respond. Requests under "__control" have their own routes
 * and pass by the records and faults. Delayed steps run from timers, so they check that the socket
 * still lives, and handling put off by a fault also checks that no reset came between.
 */
#include "mw_standin.h"
#include "standin_grown_shop.h"
#include "standin_http_server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <utility>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

// Makes a copy that can be kept in the records or handled after a delay. "/a%2Fb/c" gives the
// segments "a/b" and "c" and the path "a/b/c". For "/" there is one empty segment, so the list is
// not empty and handleHttp may read its first element.
StandinRequest toStandinRequest(const QHttpServerRequest &request)
{
    StandinRequest out;
    out.method = methodName(request.method());
    QString encoded = request.url().path(QUrl::FullyEncoded);
    if (encoded.startsWith(QLatin1Char('/')))
        encoded.remove(0, 1);
    // Split before decoding, so that an encoded "/" stays inside its segment.
    for (const QString &segment : encoded.split(QLatin1Char('/')))
        out.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    // The joined path no longer tells an encoded "/" from a separator. It serves fault matching
    // and messages.
    out.path = out.segments.join(QLatin1Char('/'));
    out.query = request.query();
    out.headers = request.headers();
    out.body = request.body();
    return out;
}

// Guesses the type of an injected body: what parses as JSON is labelled so, anything else goes out
// as plain text.
QByteArray contentTypeOf(const QByteArray &body)
{
    return standin_json::parse(body) ? "application/json" : "text/plain; charset=utf-8";
}

} // namespace

MwStandin::MwStandin(QObject *parent)
    : MwStandin(bundledFixturePath(), parent)
{}

MwStandin::MwStandin(const QString &fixturePath, QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<StandinHttpServer>(this))
{
    QString error;
    // Without a shop there is nothing to serve, so a fixture that fails here ends the program. A
    // later loadFixture reports its error to the caller instead.
    if (!loadFixture(fixturePath, &error))
        qFatal("The stand-in fixture %s does not load: %s", qPrintable(fixturePath),
               qPrintable(error));
    addDeviceRoutes();
    addUserRoutes();
    addRemoteReceiptRoutes();
    addAdvanceLookupRoutes();
    addInvoiceRoutes();
    addJournalRoutes();
    addControlRoutes();
    addMessagingRoutes();
    addCatalogueRoutes();
    addPositionRoutes();
    addOrderRoutes();
    addPromotionRoutes();
    addFinancialRoutes();
    addEInvoiceRoutes();
    addEInvoiceSendRoutes();
    addLpfrRoutes();
    addGatewayRoutes();
    addBackupRoutes();
    addTerminalRoutes();
    connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this,
            &MwStandin::acceptWebSockets);
}

// Members are destroyed after this body, so the server still exists while the sockets go. Sockets
// deleted earlier read as null here, and deleting null does nothing.
MwStandin::~MwStandin()
{
    // Before the server they came from goes.
    for (const QPointer<QWebSocket> &socket : std::as_const(m_sockets))
        delete socket.data();
}

QString MwStandin::bundledFixturePath()
{
    return QStringLiteral(":/mw_standin/fixtures/demo_shop.json");
}

// All or nothing: the new state is built completely before either member is assigned, so a failed
// load leaves the previous shop in use. Faults, records and remembered answers stay as they are.
bool MwStandin::loadFixture(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    try {
        QString reason;
        std::optional<Json> fixture = standin_json::parse(file.readAll(), &reason);
        // A parse failure is turned into an exception, so it takes the same way out as a fixture
        // that parses but does not fit.
        if (!fixture)
            throw standin_json::ReadError(reason.toStdString());
        StandinState state = StandinState::fromFixture(*fixture);
        m_fixture = std::move(*fixture);
        m_state = std::move(state);
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

// Grows from the current fixture and replaces it, so later resets return to the grown shop. On
// failure the old fixture and state remain.
bool MwStandin::growShop(int articles, int tiles, QString *error)
{
    try {
        Json fixture = standin_grown_shop::grown(m_fixture, articles, tiles);
        StandinState state = StandinState::fromFixture(fixture);
        m_fixture = std::move(fixture);
        m_state = std::move(state);
        // Unlike loadFixture, this also drops faults, records and remembered answers, which
        // belonged to the smaller shop.
        reset();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool MwStandin::listen(quint16 port)
{
    // Binds to the loopback address only. The server returns the port it got, or 0 on failure.
    return m_server->listen(QHostAddress::LocalHost, port) != 0;
}

// Gives 0 until listen has succeeded.
quint16 MwStandin::port() const
{
    const QList<quint16> ports = m_server->serverPorts();
    return ports.isEmpty() ? 0 : ports.last();
}

QUrl MwStandin::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port()));
}

void MwStandin::setApiKey(const QString &key)
{
    m_apiKey = key;
}

void MwStandin::addFault(const StandinFault &fault)
{
    m_faults.append(fault);
}

int MwStandin::clearFaults()
{
    // The exchange empties the list and hands back the old one, whose size is the number of faults
    // removed.
    return int(std::exchange(m_faults, {}).size());
}

// Returns to the loaded fixture and forgets what clients and tests have done since. The API key
// and the listening port stay.
void MwStandin::reset()
{
    m_state = StandinState::fromFixture(m_fixture);
    clearFaults();
    clearReceived();
    m_wsReplyDelayMs = 0;
    m_held.clear();
    m_idempotency.clear();
    // Handling delayed by a fault remembers the number it started with. A request that arrived
    // under 3 finds 4 after a reset and is disconnected instead of changing the fresh state.
    ++m_generation;
}

void MwStandin::clearReceived()
{
    m_received.clear();
    m_receivedWs.clear();
    m_handshakes.clear();
}

bool MwStandin::authorised(const StandinRequest &request) const
{
    if (m_apiKey.isEmpty())
        return true;
    // The whole header value must match, including the case of "Bearer" and the single space.
    return request.header("authorization") == QByteArray("Bearer ") + m_apiKey.toUtf8();
}

// The first matching fault in the order of adding wins, and taking it uses up one of its times. An
// empty method matches every method, the path "*" every path.
std::optional<StandinFault> MwStandin::takeFault(const StandinRequest &request)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        StandinFault &fault = m_faults[i];
        if (fault.path != request.path && fault.path != u"*")
            continue;
        if (!fault.method.isEmpty() && fault.method.compare(request.method, Qt::CaseInsensitive) != 0)
            continue;
        // Copied first, because removing the entry would leave the reference dangling.
        const StandinFault taken = fault;
        // A fault with times 2 stays after its first use and goes after the second. A value of 0
        // or less still gives one use.
        if (--fault.times <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

// True means that the request has been taken over, even when its answer comes later or not at all.
// The order of the checks decides what gets recorded and what uses up a fault.
bool MwStandin::handleHttp(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    const StandinRequest request = toStandinRequest(httpRequest);
    if (request.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // Only GET on "messaging" may become a WebSocket. This branch comes before the key check
        // and the faults, so neither affects a handshake.
        const bool messaging =
            request.method == "GET" && request.segments == QStringList{QStringLiteral("messaging")};
        if (messaging)
            m_handshakes.append(request);
        return messaging;
    }

    const bool control = request.segments.first() == QLatin1String("__control");
    if (!control) {
        m_received.append(request);
        // The oldest record goes once the limit is passed, so a long run does not grow without
        // bound.
        if (m_received.size() > kKeptRecords)
            m_received.removeFirst();
        Q_EMIT requestReceived();
    }
    // Control requests need the key too. A refused request has already been recorded but does not
    // use up a fault.
    if (!authorised(request)) {
        respond(httpRequest, socket, StandinReply::error(401, QStringLiteral("Unauthorized")), 0);
        return true;
    }
    const auto notFound = [&request] {
        return StandinReply::error(404, QStringLiteral("No endpoint %1 /%2")
                                            .arg(QString::fromLatin1(request.method), request.path));
    };
    if (control) {
        respond(httpRequest, socket, m_control.dispatch(request).value_or(notFound()), 0);
        return true;
    }

    // A body too deep or too large for the parser is refused before any route reads it.
    if (const QString problem = standin_json::limitProblem(
            std::string_view(request.body.constData(), std::size_t(request.body.size())));
        !problem.isEmpty()) {
        respond(httpRequest, socket, StandinReply::error(400, problem), 0);
        return true;
    }
    // Taken only now, so requests refused above leave the fault for the next one.
    const std::optional<StandinFault> fault = takeFault(request);
    // A drop with a status loses the request before it is handled. A drop without one falls
    // through to deliver: the shop state changes and only the answer is lost.
    if (fault && fault->drop && fault->status) {
        // Lost on the way: not handled, no answer.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(fault->delayMs, this, [guard] {
            if (guard)
                guard->disconnectFromHost();
        });
        return true;
    }
    // The route does not run, so the state stays untouched behind the injected status.
    if (fault && fault->status) {
        StandinReply reply = fault->body
                                 ? StandinReply{*fault->status, *fault->body, contentTypeOf(*fault->body)}
                                 : StandinReply::error(*fault->status, QStringLiteral("Injected fault"));
        respond(httpRequest, socket, std::move(reply), fault->delayMs);
        return true;
    }
    StandinDelivery delivery{&httpRequest, socket};
    if (fault) {
        delivery.delayMs = fault->delayMs;
        delivery.drop = fault->drop;
        delivery.cut = fault->cut;
        delivery.body = fault->body;
    }
    // A payment on the terminal or the gateway holds the fiscal request; one whose answer a
    // fault changes goes its own way.
    const bool mayHold = !fault || (!fault->drop && !fault->cut && !fault->body && fault->delayMs == 0);
    // handleAfterMs puts off the handling, delayMs the answer. With 200 and 300 the state changes
    // after about 200 ms and the answer leaves after about 500 ms.
    if (fault && fault->handleAfterMs) {
        const quint64 generation = m_generation;
        QTimer::singleShot(*fault->handleAfterMs, this, [this, request, delivery, mayHold, generation] {
            if (generation == m_generation)
                handleArrived(request, delivery, mayHold);
            else if (delivery.socket)
                delivery.socket->disconnectFromHost();
        });
        return true;
    }
    handleArrived(request, delivery, mayHold);
    return true;
}

// A request is handled once per key: repeats are answered from the record or wait for the first.
// Only new or keyless requests reach the payments, reports and routes.
void MwStandin::handleArrived(const StandinRequest &request, const StandinDelivery &delivery,
                              bool mayHold)
{
    // A RequestId becomes known when its handling starts, not when it arrives.
    const std::optional<StandinIdempotency::Key> key = StandinIdempotency::keyOf(request);
    if (key) {
        const StandinIdempotency::Seen seen = m_idempotency.start(*key);
        if (seen != StandinIdempotency::Seen::New)
            m_idempotency.countReplay(key->path);
        if (seen == StandinIdempotency::Seen::Finished) {
            // The kept answer is sent again without running the route, so a repeat does not change
            // the state twice.
            deliver(delivery, *m_idempotency.answerOf(*key));
            return;
        }
        if (seen == StandinIdempotency::Seen::Pending) {
            // The first request is still being handled. This delivery is stored and answered
            // together with it in answerHandled.
            m_idempotency.wait(*key, delivery);
            return;
        }
    }
    // True means that the answer will come later; the key goes along so that repeats can be
    // answered then.
    if (mayHold && holdPayment(request, delivery, key))
        return;
    if (mayHold && runReport(request, delivery))
        return;
    // A request without a route gets a 404, which is remembered under its key like any other
    // answer.
    const StandinReply reply = m_routes.dispatch(request).value_or(StandinReply::error(
        404, QStringLiteral("No endpoint %1 /%2").arg(QString::fromLatin1(request.method), request.path)));
    answerHandled(key, reply, delivery);
}

void MwStandin::answerHandled(const std::optional<StandinIdempotency::Key> &key,
                              const StandinReply &reply, const StandinDelivery &to)
{
    // What is kept is the answer as handled; a fault changes only what one connection gets.
    if (key) {
        // Finishing the key stores the answer and releases the repeats that waited. Each is
        // delivered with its own delay or fault, and the original request comes last.
        for (const StandinDelivery &repeat : m_idempotency.finish(*key, reply))
            deliver(repeat, reply);
    }
    deliver(to, reply);
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// The status line and the first letters of the first header: a head that stops mid-way.
QByteArray cutHead(const StandinReply &reply)
{
    // For a JSON answer with status 200 the client gets "HTTP/1.1 200 OK", a line break and
    // "Content-Type: appl", then the connection closes. The blank line that ends a header block
    // never comes.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                            + reasonPhrase(reply.status) + "\r\nContent-Type: ";
    return head + reply.contentType.left(4);
}

} // namespace

// The reply is taken by value, so a body put in by a fault stays with this one connection and does
// not reach the kept answer.
void MwStandin::deliver(const StandinDelivery &to, StandinReply reply)
{
    if (to.body)
        reply.body = *to.body;
    if (!to.drop && !to.cut) {
        // The socket is checked before the request is dereferenced, because the request object
        // lives only as long as its connection.
        if (to.socket && to.socket->state() == QAbstractSocket::ConnectedState)
            respond(*to.http, to.socket, std::move(reply), to.delayMs);
        return;
    }
    // Outside the server's own read of the request, and after the delay when there is one.
    QPointer<QTcpSocket> guard = to.socket;
    // An empty head marks a plain drop: the timer then closes the connection without writing a
    // byte.
    const QByteArray head = to.cut ? cutHead(reply) : QByteArray();
    QTimer::singleShot(to.delayMs, this, [guard, head] {
        if (!guard)
            return;
        if (!head.isEmpty() && guard->state() == QAbstractSocket::ConnectedState) {
            guard->write(head);
            guard->flush();
        }
        // Closes only after bytes still waiting have been written, so the cut head gets out first.
        guard->disconnectFromHost();
    });
}

// The handler receives the state as it is at the time of the call, so routes registered once keep
// working after a reset or a newly loaded fixture.
void MwStandin::addStateRoute(const QByteArray &method, const QString &pattern,
                              StateHandler handler)
{
    m_routes.add(method, pattern, [this, handler](const StandinRequest &request,
                                                  const QStringList &args) {
        return handler(m_state, request, args);
    });
}

void MwStandin::respond(const QHttpServerRequest &request, QTcpSocket *socket, StandinReply reply,
                        int delayMs)
{
    // The lambda owns the reply, because a delayed send runs after this method has returned.
    const auto send = [reply = std::move(reply)](const QHttpServerRequest &to, QTcpSocket *over) {
        QHttpServerResponder responder = StandinHttpServer::responderFor(to, over);
        const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
        // A 204 answer must not carry a body, so none is written and no content type is given.
        if (reply.status == 204)
            responder.write(status);
        else
            responder.write(reply.body, reply.contentType, status);
    };
    if (delayMs <= 0) {
        send(request, socket);
        return;
    }
    // The server keeps one request object per connection for as long as the connection
    // lives; a client that gave up meanwhile gets nothing.
    QPointer<QTcpSocket> guard(socket);
    const QHttpServerRequest *pending = &request;
    // The guard is tested before the raw request pointer is used; once the socket is gone that
    // pointer may dangle.
    QTimer::singleShot(delayMs, this, [guard, pending, send] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            send(*pending, guard);
    });
}
