// The request routine over real loopback HTTP, against a minimal server that records
// exactly what arrived and answers as each test tells it.
#include "pos_mw_test_support.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/time_outs.h"
#include "core/platform/async_utils.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>

#include <sys/socket.h>

using namespace std::chrono_literals;

using pos_mw_testing::LogCapture;

namespace {

// Headers stay in a list rather than a map, so the tests can check their order as sent and a
// repeated name is not folded away. Both lookups ignore case, as HTTP header names do, and stop at
// the first match.
struct Received
{
    QByteArray method;
    QByteArray target; // path and query
    QList<std::pair<QByteArray, QByteArray>> headers; // as sent, in order
    QByteArray body;

    // Gives nullopt when the header did not arrive and an empty array when it arrived without a
    // value. The "empty serial" and "no serial" rows depend on that difference.
    std::optional<QByteArray> header(const QByteArray &name) const
    {
        for (const auto &[n, v] : headers) {
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        }
        return std::nullopt;
    }
    // Gives the position in sending order, or -1 when the header is missing. Callers must drop the
    // -1 before comparing positions.
    qsizetype indexOf(const QByteArray &name) const
    {
        for (qsizetype i = 0; i < headers.size(); ++i) {
            if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

// What the server does with one request. read() looks at never, then reset, then close, and the
// first one set wins; the remaining fields then have no effect. Tests fill this by position, as in
// Answer{200, "OK", "late", 900}, and by name, so reordering the fields would break them.
struct Answer
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    int delayMs = 0;
    bool never = false; // keeps the connection open without answering
    bool reset = false; // drops the connection with a reset instead of answering
    bool close = false; // closes the connection instead of answering
    // A value of 0 or more replaces the true length. With the 4 byte body {"a" and 100 declared
    // here, the connection closes 96 bytes short of what the client was promised.
    qsizetype declaredLength = -1; // a Content-Length other than the body's
};

// One request per connection; answers with "Connection: close".
class TinyHttpServer : public QObject
{
public:
    // The server works through signals alone, so it accepts and answers while the test's event
    // loop turns, for example inside run(). A test that blocked the thread in another way would
    // get no answer.
    TinyHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // drained until nextPendingConnection() gives null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // A pending socket starts as a child of the QTcpServer. Here it becomes a child of
                // this object and goes with it, unless its own disconnected signal deletes it
                // sooner.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one and url() reads it back. Each server
        // object gets its own port and needs no fixed number.
        m_server.listen(QHostAddress::LocalHost);
    }

    // The path comes without its leading slash, which the pattern supplies. An empty path gives
    // the bare root, which is how a base URL is made for the PIN test.
    QString url(const QString &path = QStringLiteral("x")) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
    }

    // Runs once for each complete request, after it was added to the received list. Unless a test
    // replaces it, the reply is 200 with an empty body.
    std::function<Answer(const Received &)> answer = [](const Received &) {
        return Answer{};
    };
    // Holds complete requests only, in the order they were completed, including those that are
    // then reset, closed or left unanswered. Tests count its entries to prove that something was
    // sent once or not at all.
    QList<Received> received;

private:
    // Runs for every readyRead, and TCP may deliver a request in pieces. Bytes gather in the
    // socket's buffer, and the method returns early until the blank line and the whole declared
    // body are there; the head is parsed again from the start on each later call.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return at the end of each line but the
        // last. trimmed() takes it off the request line, and the header loop chops it from the
        // values.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Received request;
        // "GET /x HTTP/1.1" splits into three parts, of which the first two are used. value()
        // gives an empty array for a missing part, where indexing would assert or read out of
        // range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        // Stays 0 when no Content-Length arrives, so a request without a body is complete as soon
        // as its blank line is there.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i];
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed();
            // Values keep a trailing blank out; an empty value stays empty.
            QByteArray value = line.mid(colon + 1);
            if (value.endsWith('\r'))
                value.chop(1);
            // Takes off just the one blank that separates name and value. "X: " becomes an empty
            // value, while a blank at the end, as in "Bearer " with an empty key, is still there
            // for the test to compare.
            if (value.startsWith(' '))
                value.remove(0, 1);
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the length of the blank line marker "\r\n\r\n". With the marker at 80 and a
        // length of 7, the request is complete at 91 bytes; with fewer, the buffer is kept for the
        // next call.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        // Must come after the body was copied out, because the reference named buffer points into
        // this entry and is dead once it is removed.
        m_buffers.remove(socket);
        received.append(request);

        const Answer a = answer(request);
        // Nothing is written and the socket is left open, so the client sees a connection that is
        // alive but silent, and its own time-out or an abort has to end the request.
        if (a.never)
            return;
        if (a.reset) {
            // No lingering: the close sends a reset rather than an orderly end.
            const linger noLinger{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                         sizeof noLinger);
            socket->abort();
            return;
        }
        if (a.close) {
            socket->disconnectFromHost();
            return;
        }
        // During a delay the client may hang up, and the disconnected signal then deletes the
        // socket. The QPointer turns null in that case and the late send does nothing.
        QPointer<QTcpSocket> guard(socket);
        // Captures by value, because a delayed call runs after read() has returned and its locals
        // are gone.
        auto send = [guard, a] {
            if (!guard)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\n";
            out += "Content-Length: "
                + QByteArray::number(a.declaredLength >= 0 ? a.declaredLength : a.body.size())
                + "\r\n";
            out += "Connection: close\r\n\r\n" + a.body;
            guard->write(out);
            // disconnectFromHost() first lets the written bytes go out and closes afterwards, so
            // it may follow write() directly. abort() in its place could throw the answer away.
            guard->disconnectFromHost();
        };
        // The timer has this object as its context, so a server destroyed before the delay is over
        // cancels the send. The wait does not block the thread, and the event loop keeps serving.
        if (a.delayMs > 0)
            QTimer::singleShot(a.delayMs, this, send);
        else
            send();
    }

    QTcpServer m_server;
    // Bytes of requests not yet complete, by socket. An entry appears with the first read and is
    // removed when its request is complete.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Waits for the coroutine in a nested event loop and returns its result. The test server lives in
// the same thread and is served by that loop, so a plain blocking wait would never see an answer.
HttpResponse run(QCoro::Task<HttpResponse> task)
{
    return QCoro::waitFor(std::move(task));
}

// An absent argument leaves its key out of the map, while an empty string puts the key in with an
// empty value; the header rows test both. The URL is mere filler here, as the tests pass full URLs
// or set a base URL of their own.
EnvConfig::Map config(std::optional<QString> apiKey, std::optional<QString> sn)
{
    EnvConfig::Map map{{QStringLiteral("MW_API_URL"), QStringLiteral("http://127.0.0.1:1/")}};
    if (apiKey)
        map.insert(QStringLiteral("API_KEY"), *apiKey);
    if (sn)
        map.insert(QStringLiteral("SN"), *sn);
    return map;
}

// How a row's request ends: the server's answer and the URL asked.
using Ending = std::function<QString(TinyHttpServer &)>;

} // namespace

// QTest columns and QFETCH carry their values in a QVariant, which needs these types registered.
// The macro specialises a Qt template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Answer)

class TstHttpUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The scale applies to the time-outs that tests hand in as well: 100 s becomes 1 s and 5 s
    // becomes 50 ms.
    void initTestCase() { timeouts::setScaleForTests(0.01); } // 60 s becomes 600 ms
    // Runs before every test function and every data row, so a test that changes or unloads the
    // configuration need not restore it. The masking tests rely on k-123 and SN-7 being configured
    // here.
    void init() { EnvConfig::setForTests(config(QStringLiteral("k-123"), QStringLiteral("SN-7"))); }

    void headersFollowTheConfiguration_data()
    {
        QTest::addColumn<std::optional<QString>>("apiKey");
        QTest::addColumn<std::optional<QString>>("sn");
        QTest::newRow("both") << std::optional<QString>(QStringLiteral("k-123"))
                              << std::optional<QString>(QStringLiteral("SN-7"));
        QTest::newRow("no key") << std::optional<QString>()
                                << std::optional<QString>(QStringLiteral("SN-7"));
        QTest::newRow("no serial")
            << std::optional<QString>(QStringLiteral("k-123")) << std::optional<QString>();
        // The optional holds a value, which is an empty string. The header is therefore expected
        // with nothing after its name, unlike the row before, where it must be missing.
        QTest::newRow("empty serial")
            << std::optional<QString>(QStringLiteral("k-123")) << std::optional<QString>(QString());
        // An empty key still expects an Authorization header, with "Bearer " and its closing blank
        // as the whole value.
        QTest::newRow("empty key") << std::optional<QString>(QString()) << std::optional<QString>();
    }
    void headersFollowTheConfiguration()
    {
        QFETCH(std::optional<QString>, apiKey);
        QFETCH(std::optional<QString>, sn);
        EnvConfig::setForTests(config(apiKey, sn));
        TinyHttpServer server;
        QCOMPARE(run(HttpUtils::getFromApi(server.url())).status, 200);
        QCOMPARE(server.received.size(), 1);
        const Received &r = server.received.first();

        QCOMPARE(r.header("accept"), QByteArray("application/json, text/plain, */*"));
        QCOMPARE(r.header("content-type"), QByteArray("application/json;charset=UTF-8"));
        // Comparing optionals checks presence and value in one step: a configured value must
        // arrive unchanged, and a missing one must leave no header at all.
        QCOMPARE(r.header("X-Dunex-SerialNumber"),
                 sn ? std::optional<QByteArray>(sn->toUtf8()) : std::nullopt);
        QCOMPARE(r.header("Authorization"),
                 apiKey ? std::optional<QByteArray>("Bearer " + apiKey->toUtf8()) : std::nullopt);
        // Our headers in their order.
        QList<qsizetype> order;
        for (const QByteArray &name :
             {QByteArray("accept"), QByteArray("content-type"), QByteArray("X-Dunex-SerialNumber"),
              QByteArray("Authorization")}) {
            // Missing headers are left out, as their -1 would spoil the sorted check. Positions
            // such as 1, 2 and 5 pass, so other headers may stand in between.
            if (r.indexOf(name) >= 0)
                order.append(r.indexOf(name));
        }
        QVERIFY(std::is_sorted(order.begin(), order.end()));
    }

    void requestIdAndBodyByMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<Json>>("body");
        QTest::addColumn<QByteArray>("wireMethod");
        QTest::addColumn<bool>("hasRequestId");
        QTest::addColumn<QByteArray>("wireBody");
        // A POST or PATCH without a body is expected to send the JSON word null, four bytes, and
        // not an empty body. GET and DELETE send no body bytes.
        QTest::newRow("post, no body")
            << "post" << std::optional<Json>() << QByteArray("POST") << true << QByteArray("null");
        // The double 12.0 has to keep its decimal on the wire; a writer that shortened it to 12
        // would fail this row.
        QTest::newRow("post, map")
            << "post" << std::optional<Json>(Json{{"amount", 12.0}, {"cashier", "Ana"}})
            << QByteArray("POST") << true << QByteArray(R"({"amount":12.0,"cashier":"Ana"})");
        QTest::newRow("patch, no body") << "patch" << std::optional<Json>() << QByteArray("PATCH")
                                        << false << QByteArray("null");
        QTest::newRow("get ignores a body") << "get" << std::optional<Json>(Json{{"a", 1}})
                                            << QByteArray("GET") << false << QByteArray();
        QTest::newRow("delete") << "delete" << std::optional<Json>() << QByteArray("DELETE")
                                << false << QByteArray();
        // "put" is not among the methods the routine knows, and the row pins down what happens
        // then: a GET goes out and the given body is dropped.
        QTest::newRow("unknown method is a GET") << "put" << std::optional<Json>(Json{{"a", 1}})
                                                 << QByteArray("GET") << false << QByteArray();
    }
    void requestIdAndBodyByMethod()
    {
        QFETCH(QString, method);
        QFETCH(std::optional<Json>, body);
        QFETCH(QByteArray, wireMethod);
        QFETCH(bool, hasRequestId);
        QFETCH(QByteArray, wireBody);
        TinyHttpServer server;
        QCOMPARE(
            run(HttpUtils::callFromApi(body, nullptr, server.url(), std::nullopt, method)).status,
            200);
        const Received &r = server.received.first();
        QCOMPARE(r.method, wireMethod);
        QCOMPARE(r.body, wireBody);
        QCOMPARE(r.header("RequestId").has_value(), hasRequestId);
        QCOMPARE(r.header("content-type"), QByteArray("application/json;charset=UTF-8"));
    }

    void everyPostCarriesAFreshRequestId()
    {
        TinyHttpServer server;
        run(HttpUtils::postFromApi(server.url(), std::nullopt));
        run(HttpUtils::postFromApi(server.url(), std::nullopt));
        QCOMPARE(server.received.size(), 2);
        const QRegularExpression format(QStringLiteral("^[0-9a-f]{32}$"));
        // A missing header becomes an empty string, which fails the 32 digit pattern below, so
        // absence is reported as a failed check and not as an access to an empty optional.
        const QByteArray first = server.received[0].header("RequestId").value_or("");
        const QByteArray second = server.received[1].header("RequestId").value_or("");
        QVERIFY2(format.match(QString::fromLatin1(first)).hasMatch(), first.constData());
        QVERIFY2(format.match(QString::fromLatin1(second)).hasMatch(), second.constData());
        QVERIFY(first != second);
    }

    void replyBodies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("rawBytes");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<bool>("expectBytes");
        QTest::addColumn<QByteArray>("expectedData"); // UTF-8 of the text, or the bytes
        const QByteArray utf8 = "{\"name\":\"\xd0\x96\xd0\xb8\xd1\x82\xd0\xbe\"}"; // Жито
        const QByteArray invalid = "ab\xff\xfe";
        // 0xD0 opens a two-byte UTF-8 sequence whose second byte is missing, as when a text is cut
        // in the middle of a letter.
        const QByteArray cut = "ab\xd0";
        QTest::newRow("text") << 200 << utf8 << false << 200 << false << utf8;
        QTest::newRow("bytes") << 200 << utf8 << true << 200 << true << utf8;
        QTest::newRow("204 text") << 204 << QByteArray() << false << 204 << false << QByteArray();
        QTest::newRow("204 bytes") << 204 << QByteArray() << true << 204 << true << QByteArray();
        QTest::newRow("failure status keeps its body")
            << 404 << QByteArray("<html>no</html>") << false << 404 << false
            << QByteArray("<html>no</html>");
        // Asked for as text, a body that is no valid UTF-8 turns the server's 200 into a 500 with
        // an error text. The last row sends the same bytes with rawBytes set and expects them
        // untouched with their 200.
        QTest::newRow("invalid UTF-8 as text")
            << 200 << invalid << false << 500 << false << QByteArray("Error: ");
        QTest::newRow("cut UTF-8 as text")
            << 200 << cut << false << 500 << false << QByteArray("Error: ");
        QTest::newRow("invalid UTF-8 as bytes") << 200 << invalid << true << 200 << true << invalid;
    }
    void replyBodies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, rawBytes);
        QFETCH(int, expectedStatus);
        QFETCH(bool, expectBytes);
        QFETCH(QByteArray, expectedData);
        TinyHttpServer server;
        server.answer = [&](const Received &) {
            return Answer{status, "X", body};
        };
        const HttpResponse response = run(HttpUtils::getFromApi(server.url(), rawBytes));
        QCOMPARE(response.status, expectedStatus);
        QCOMPARE(response.isBytes(), expectBytes);
        // For the made-up 500 only the beginning is compared, since the reason after "Error: " is
        // not fixed by this test. In the other branches std::get throws if the reply holds the
        // wrong kind of data.
        if (expectedStatus == 500)
            QVERIFY(response.text().startsWith(QString::fromUtf8(expectedData)));
        else if (expectBytes)
            QCOMPARE(std::get<QByteArray>(response.data), expectedData);
        else
            QCOMPARE(std::get<QString>(response.data), QString::fromUtf8(expectedData));
    }

    void timeOutGivesTheMadeUpReply_data()
    {
        QTest::addColumn<bool>("rawBytes");
        QTest::addColumn<HttpUtils::Timeout>("timeout");
        // An empty Timeout asks for the default, 600 ms after scaling, while the given 5 s shrinks
        // to 50 ms. The bounds in the test are worked out from the same rule.
        QTest::newRow("default, text") << false << HttpUtils::Timeout();
        QTest::newRow("default, bytes") << true << HttpUtils::Timeout();
        QTest::newRow("given, text") << false << HttpUtils::Timeout(5s);
    }
    void timeOutGivesTheMadeUpReply()
    {
        QFETCH(bool, rawBytes);
        QFETCH(HttpUtils::Timeout, timeout);
        TinyHttpServer server;
        server.answer = [](const Received &) {
            return Answer{.never = true};
        };
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = run(HttpUtils::callFromApi(
            std::nullopt, nullptr, server.url(), timeout, QStringLiteral("get"), rawBytes));
        QCOMPARE(response.status, 408);
        // Compared to the byte, blanks after the colons included, so writing this text through a
        // JSON serialiser with other spacing would break the test.
        const QByteArray exact = R"({"message": "Timeout", "statusCode": 408})";
        if (rawBytes)
            QCOMPARE(std::get<QByteArray>(response.data), exact);
        else
            QCOMPARE(std::get<QString>(response.data), QString::fromLatin1(exact));
        const auto expected = timeouts::scaled(timeout.value_or(timeouts::kMwRequestDefault));
        // Allows 5 ms for a timer that fires slightly early and 2 s for a slow machine. For the
        // default that means 595 ms up to 2600 ms, for the given 5 s it means 45 ms up to 2050 ms.
        QVERIFY(clock.elapsed() >= expected.count() - 5);
        QVERIFY(clock.elapsed() < expected.count() + 2000);
    }

    // How each request ended, beside the status and body callers read today. Every ending
    // but the time-out comes when it happens, well before the time-out of 1 s (scaled).
    void everyEndingSaysHowItEnded_data()
    {
        // A row holds a function and not a URL, because the server and its port come into being
        // when the test runs, after the rows were built.
        QTest::addColumn<Ending>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("bodyStart");
        QTest::addColumn<HttpOutcome>("outcome");
        // Turns a fixed Answer into an Ending that installs it on the row's server and gives that
        // server's URL. The answer is copied into both lambdas, since they outlive this data
        // function.
        const auto answering = [](Answer answer) {
            return Ending([answer](TinyHttpServer &server) {
                server.answer = [answer](const Received &) { return answer; };
                return server.url();
            });
        };
        QTest::newRow("middleware answers 500") << answering(Answer{500, "Internal Server Error", "boom"})
                                                << 500 << "boom" << HttpOutcome::answered;
        QTest::newRow("no answer")
            << answering(Answer{.never = true}) << 408 << R"({"message": "Timeout", "statusCode": 408})"
            << HttpOutcome::timedOut;
        // The probe takes a free port and gives it up when it goes out of scope on return. The
        // request then goes to a port where nobody listens, found just before it is used.
        QTest::newRow("connection refused") << Ending([](TinyHttpServer &) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            return QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
        }) << 500 << "Error: " << HttpOutcome::notSent; // nothing left the register
        QTest::newRow("connection reset")
            << answering(Answer{.reset = true}) << 500 << "Error: " << HttpOutcome::transportFailure;
        QTest::newRow("closed without an answer")
            << answering(Answer{.close = true}) << 500 << "Error: " << HttpOutcome::transportFailure;
        QTest::newRow("body is no UTF-8")
            << answering(Answer{200, "OK", "ok \xff\xfe"}) << 500 << "Error: " << HttpOutcome::unreadableReply;
        // Status and the part of the body that came are handed on as they are, so the outcome is
        // the one field that tells the caller the reply is incomplete.
        QTest::newRow("body cut short")
            << answering(Answer{.status = 200, .body = R"({"a")", .declaredLength = 100}) << 200 << R"({"a")"
            << HttpOutcome::unreadableReply;
        // The server is up and would answer, so the 500 can come only from a refusal on the
        // client's side, before anything is sent.
        QTest::newRow("dot segment in the path") << Ending([](TinyHttpServer &server) {
            return server.url(QStringLiteral("articles/categories/.."));
        }) << 500 << "Error: " << HttpOutcome::notSent;
    }
    void everyEndingSaysHowItEnded()
    {
        QFETCH(Ending, kind);
        QFETCH(int, status);
        QFETCH(QString, bodyStart);
        QFETCH(HttpOutcome, outcome);
        TinyHttpServer server;
        // Has to run before the request, as it installs the answer on the server besides giving
        // the URL.
        const QString url = kind(server);
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = run(
            HttpUtils::callFromApi(Json{{"a", 1}}, nullptr, url, 100s, QStringLiteral("post")));
        QCOMPARE(response.outcome, outcome);
        QCOMPARE(response.status, status);
        QVERIFY2(response.text().startsWith(bodyStart), qPrintable(response.text()));
        // The 100 s given above are scaled to 1 s, so an ending within 900 ms cannot have come
        // from the time-out.
        if (outcome != HttpOutcome::timedOut)
            QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed())));
        if (outcome == HttpOutcome::notSent)
            QVERIFY(server.received.isEmpty());
        // Qt sends a request again by itself when the connection drops before an answer;
        // every copy carries the one request id, so the middleware can tell a repeat.
        for (const Received &copy : server.received)
            QCOMPARE(copy.header("RequestId"), server.received.first().header("RequestId"));
    }

    // A POST that creates money or a document leaves once: no copy on a new connection when
    // the first one closes before its answer. A retry names the first one's RequestId.
    void postOnceLeavesOnce_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("closed without an answer") << Answer{.close = true};
        QTest::newRow("connection reset") << Answer{.reset = true};
    }
    void postOnceLeavesOnce()
    {
        QFETCH(Answer, answer);
        TinyHttpServer server;
        server.answer = [answer](const Received &) { return answer; };
        const QByteArray id = "0123456789abcdef0123456789abcdef";
        // The caller supplies the id here, where postFromApi makes its own; the checks below want
        // that same id on the wire.
        const HttpResponse response
            = run(HttpUtils::postOnceFromApi(server.url(), Json{{"a", 1}}, 100s, id));
        QCOMPARE(response.outcome, HttpOutcome::transportFailure);
        // The server closed or reset the connection after reading the whole request, which is
        // where a repeat on a new connection would show up as a second entry.
        QCOMPARE(server.received.size(), 1);
        QCOMPARE(server.received.first().header("RequestId"), std::optional<QByteArray>(id));
        QCOMPARE(server.received.first().body, QByteArray(R"({"a":1})"));
        QCOMPARE(HttpUtils::newRequestId().size(), 32);
        QVERIFY(HttpUtils::newRequestId() != HttpUtils::newRequestId());
    }

    void zeroTimeOutWaitsAsLongAsNeeded()
    {
        TinyHttpServer server;
        // Longer than the scaled default of 600 ms.
        server.answer = [](const Received &) {
            // The fourth field is the delay, 900 ms. The test passes 0 ms as its time-out, which
            // must mean no limit; read as the default it would end in a 408 after 600 ms.
            return Answer{200, "OK", "late", 900};
        };
        const HttpResponse response = run(HttpUtils::callFromApi(
            std::nullopt, nullptr, server.url(), 0ms, QStringLiteral("post")));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.text(), QStringLiteral("late"));
    }

    void transportFailuresGiveAnErrorText_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("rawBytes");
        QTest::addColumn<bool>("loadConfig");
        // A port that was free a moment ago: nobody listens.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const QString refused
            = QStringLiteral("http://127.0.0.1:%1/device").arg(probe.serverPort());
        probe.close();
        QTest::newRow("refused, text") << refused << false << true;
        QTest::newRow("refused, bytes") << refused << true << true;
        QTest::newRow("relative URL") << QStringLiteral("device") << false << true;
        QTest::newRow("configuration not loaded") << refused << false << false;
    }
    void transportFailuresGiveAnErrorText()
    {
        QFETCH(QString, url);
        QFETCH(bool, rawBytes);
        QFETCH(bool, loadConfig);
        // No test needs to load it again, as init() does so before the next row.
        if (!loadConfig)
            EnvConfig::unloadForTests();
        LogCapture log;
        const HttpResponse response = run(HttpUtils::getFromApi(url, rawBytes));
        QCOMPARE(response.status, 500);
        QVERIFY(!response.isBytes()); // text even when bytes were asked for
        QVERIFY2(response.text().startsWith(QStringLiteral("Error: ")),
                 qPrintable(response.text()));
        // "Error: " is 7 characters long, so this asks for some reason to follow it.
        QVERIFY(response.text().size() > 7);
        // A transport failure logs one line. A failure status from the server logs two, one for
        // the reply and one for the request.
        QCOMPARE(log.lines.size(), 1);
    }

    void failureStatusIsLoggedWithoutSecrets()
    {
        TinyHttpServer server;
        server.answer = [](const Received &) {
            return Answer{400, "Bad Request", R"({"message":"no","accessToken":"tok-9"})"};
        };
        LogCapture log;
        // Secrets sit at the top level, in a nested object and in an object inside an array, one
        // of them with a capital letter in its key. "name" shows that harmless values stay
        // readable.
        const Json body{
            {"pin", "1234"},
            {"name", "Ana"},
            {"device", {{"apiKey", "k-1"}, {"list", Json::array({{{"Password", "pw"}}})}}}};
        const HttpResponse response = run(HttpUtils::postFromApi(server.url(), body));
        QCOMPARE(response.status, 400);
        QCOMPARE(log.lines.size(), 2);
        const QString all = log.lines.join(u'\n');
        // Covers the secrets of the request, the token in the reply and k-123, the configured API
        // key that goes out in the Authorization header.
        for (const char *secret : {"1234", "k-1", "pw", "tok-9", "k-123"})
            QVERIFY2(!all.contains(QLatin1String(secret)), secret);
        QVERIFY(!all.contains(QLatin1String("Authorization")));
        QVERIFY(log.lines[0].contains(QLatin1String(" - HTTP CODE: 400 Bad Request {")));
        QVERIFY(log.lines[0].contains(QLatin1String(R"("accessToken":"***")")));
        QVERIFY(log.lines[1].contains(QLatin1String(" -  post {accept: ")));
        // The serial number is sent, but never logged.
        QVERIFY(log.lines[1].contains(QLatin1String("X-Dunex-SerialNumber: ***")));
        QVERIFY(!all.contains(QLatin1String("SN-7")));
        QVERIFY(log.lines[1].contains(QStringLiteral(" ERROR: ") + server.url() + u' '));
        QVERIFY(log.lines[1].endsWith(QLatin1String(
            R"({"pin":"***","name":"Ana","device":{"apiKey":"***","list":[{"Password":"***"}]}})")));
        // Stamped with the local date and time.
        QVERIFY(QDateTime::fromString(log.lines[0].section(QStringLiteral(" - "), 0, 0),
                                      Qt::ISODateWithMs)
                    .isValid());
    }

    void deepFailureBodyIsNeitherWalkedNorLogged()
    {
        // A failure reply is logged masked; one nested this deep would overflow the stack.
        QByteArray deep = R"({"accessToken":"tok-9","x":)" + QByteArray(60000, '[')
                          + QByteArray(60000, ']') + "}";
        TinyHttpServer server;
        server.answer = [deep](const Received &) { return Answer{500, "Server Error", deep}; };
        LogCapture log;
        const HttpResponse response = run(HttpUtils::getFromApi(server.url()));
        QCOMPARE(response.status, 500);
        // Both lines are still written, so a body too deep to be masked must be left out of its
        // line and not suppress the logging.
        QCOMPARE(log.lines.size(), 2);
        QVERIFY(!log.lines.join(u'\n').contains(QLatin1String("tok-9")));

        // A value built that deep in code is masked whole below the reading limit.
        Json built = Json{{"pin", "1234"}};
        // Each round wraps the value in one more array, which puts the pin under 60000 levels.
        // Being built in memory, it never passes a parser that could turn it away.
        for (int i = 0; i < 60000; ++i) {
            Json outer = Json::array();
            outer.push_back(std::move(built)); // moved: a copy would recurse as deep
            built = std::move(outer);
        }
        QCOMPARE(rec::dump(HttpUtils::maskSecrets(built)).find("1234"), std::string::npos);
    }

    void successIsNotLogged()
    {
        TinyHttpServer server;
        LogCapture log;
        QCOMPARE(run(HttpUtils::getFromApi(server.url())).status, 200);
        QVERIFY(log.lines.isEmpty());
    }

    void closingAClientAbandonsItsRequests()
    {
        TinyHttpServer server;
        server.answer = [](const Received &r) {
            return r.target.endsWith("slow") ? Answer{.never = true} : Answer{};
        };
        HttpClient client;
        // Fires while run() is waiting. The request has no time-out and the server never answers,
        // so the close is what ends it.
        QTimer::singleShot(100, &client, &HttpClient::close);
        QElapsedTimer clock;
        clock.start();
        const HttpResponse aborted
            = run(HttpUtils::callFromApi(std::nullopt, &client, server.url(QStringLiteral("slow")),
                                         0ms, QStringLiteral("post")));
        QCOMPARE(aborted.status, 500);
        QVERIFY(aborted.text().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(aborted.outcome, HttpOutcome::transportFailure); // it may have arrived
        QVERIFY(clock.elapsed() < 2000);
        // A closed client refuses without sending; requests without it go on.
        const HttpResponse refused
            = run(HttpUtils::postFromApi(server.url(), std::nullopt, &client));
        QCOMPARE(refused.status, 500);
        QCOMPARE(refused.outcome, HttpOutcome::notSent);
        // Still the one request from before the close, so the refused one never reached the
        // server.
        QCOMPARE(server.received.size(), 1);
        QCOMPARE(run(HttpUtils::postFromApi(server.url(), std::nullopt)).status, 200);
    }

    void aClientStaysOpenAfterItsRequests()
    {
        TinyHttpServer server;
        HttpClient client;
        QCOMPARE(run(HttpUtils::postFromApi(server.url(), std::nullopt, &client)).status, 200);
        QCOMPARE(run(HttpUtils::postFromApi(server.url(), std::nullopt, &client)).status, 200);
        QVERIFY(!client.isClosed());
        // The count has to fall back to 0 after each request; a finished one that stayed listed
        // would show here.
        QCOMPARE(client.runningRequests(), 0);
    }

    void secretKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("secret");
        for (const char *k :
             {"pin", "PIN", "adminPin", "pinCode", "apiKey", "x-api-key", "key", "accessToken",
              "client_secret", "SECRET", "password", "newPasswordHash", "apiKeys", "authTokens",
              "userPasswords", "APIKEYS", "mypin", "sessiontokenid",
              // The devices' and the virtual fiscal processor's secrets.
              "eftPosCredentials", "vpfrClientCertificateBase64", "vpfrClientCertificatePassword",
              "vpfrPac", "pac", "PAC", "pacCode",
              // Harmless words that hold one are masked too: the lesser harm.
              "shippingAddress", "spinner", "keyboard"})
            QTest::newRow(k) << QString::fromLatin1(k) << true;
        // These hold parts of secret words but must stay readable. "pac" counts as a word of its
        // own, as in vpfrPac, and not inside "opacity", "Kupac" or "Packages", whereas "pin"
        // counts anywhere, even in "spinner".
        for (const char *k : {"name", "amount", "articleUuid", "message", "p-i-n", "tokn", "outgoingPackages",
                              "backspace", "opacity", "Kupac", "isCertificateValid"})
            QTest::newRow(k) << QString::fromLatin1(k) << false;
    }
    void secretKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, secret);
        QCOMPARE(HttpUtils::isSecretKey(key), secret);
    }

    void logTextsAreMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        // A secret key hides its whole value, whatever its type: the array ["a1","a2"] and the
        // object {"x":1} each become a single "***".
        QTest::newRow("whole JSON")
            << R"({"apiKeys":["a1","a2"],"name":"Ана","nested":[{"authTokens":{"x":1}}]})"
            << R"({"apiKeys":"***","name":"Ана","nested":[{"authTokens":"***"}]})";
        QTest::newRow("JSON after a prefix")
            << R"(Exception: {"apiKey":"k-1","user":"Ана"})"
            << R"(Exception: {"apiKey":"***","user":"Ана"})";
        QTest::newRow("array inside a sentence")
            << R"(sent [{"userPasswords":"pw"},2] to the middleware)"
            << R"(sent [{"userPasswords":"***"},2] to the middleware)";
        QTest::newRow("two objects, one secret")
            << R"(a {"n":1} b {"pin":"1234"} c)" << R"(a {"n":1} b {"pin":"***"} c)";
        // The brace inside the quoted note must not be taken for the end of the object, or the
        // token after it would fall outside the JSON that is masked.
        QTest::newRow("braces in a JSON string")
            << "x {\"note\":\"a } b\",\"token\":\"t-1\"}"
            << "x {\"note\":\"a } b\",\"token\":\"***\"}";
        // The text ends before the object is closed and cannot be parsed, so the pin has to be
        // found by its pattern in the plain text, with the rest left as it was.
        QTest::newRow("broken JSON, fragment masked")
            << "cut {\"pin\": \"1234\", \"name\": " << "cut {\"pin\": \"***\", \"name\": ";
        // The masked value ends at the ampersand here and at the comma in the next row, so the
        // text after it stays readable.
        QTest::newRow("key=value in a URL")
            << "GET /users?apiKey=k-1&page=2" << "GET /users?apiKey=***&page=2";
        QTest::newRow("key: value")
            << "Error: password: hunter2, retry" << "Error: password: ***, retry";
        QTest::newRow("single quotes") << "pin='1234' ok" << "pin='***' ok";
        QTest::newRow("secret text inside a JSON string")
            << R"({"message":"failed with accessToken=t-9"})"
            << R"({"message":"failed with accessToken=***"})";
        QTest::newRow("escaped JSON inside a JSON string")
            << R"({"message":"{"secretKey":"s-1"}"})"
            << R"({"message":"{"secretKey":"***"}"})";
        QTest::newRow("serial number anywhere")
            << "device SN-7 answered, sn=SN-7" << "device *** answered, sn=***";
        QTest::newRow("authorization header")
            << "headers: Authorization: Bearer zz-91, accept: */*" << "headers: Authorization: Bearer ***, accept: */*";
        QTest::newRow("bearer inside a JSON string")
            << R"({"detail":"sent authorization=bearer zz-91"})" << R"({"detail":"sent authorization=bearer ***"})";
        QTest::newRow("configured API key anywhere")
            << "middleware refused k-123 (unknown)" << "middleware refused *** (unknown)";
        // Expects the odd spacing and the 3.0 back unchanged, so JSON without secrets must not be
        // written anew.
        QTest::newRow("nothing secret stays as it was")
            << R"(Exception: { "name" : "Ана", "amount": 3.0 })"
            << R"(Exception: { "name" : "Ана", "amount": 3.0 })";
        // "monkey" ends in "key", but the word before the colon is "business", so the number
        // stays.
        QTest::newRow("plain text") << "monkey business: 12" << "monkey business: 12";
    }
    void logTextsAreMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(HttpUtils::maskedBodyText(text), masked);
    }

    // A value known to be secret is masked also where a text quotes it without its key:
    // the device settings' keys for as long as they are known, the PIN while it is checked.
    void rememberedSecretValuesAreMaskedWherever()
    {
        const Json settings{{"eFakturaApiKey", "ef-secret-1"},
                            {"posName", "Каса 1"},
                            {"gateway", {{"zelpTerminalApiKey", "zk-22"}, {"zelpUrl", "https://ips"}}},
                            {"tokens", Json::array({"t-333", 4})}};
        // Values are gathered from nested objects and from the array under "tokens", in document
        // order. The number 4 is left out although it stands under a secret key, as are the name
        // and the URL.
        QCOMPARE(HttpUtils::secretValuesOf(settings), (QStringList{"ef-secret-1", "zk-22", "t-333"}));
        // The first argument names the set of values, and forgetSecrets() drops the set by that
        // same name.
        HttpUtils::rememberSecrets(QStringLiteral("deviceSettings"), HttpUtils::secretValuesOf(settings));
        const QString quoted = QStringLiteral("key ef-secret-1 refused for Каса 1, gateway zk-22");
        QCOMPARE(HttpUtils::maskedBodyText(quoted), QStringLiteral("key *** refused for Каса 1, gateway ***"));
        HttpUtils::forgetSecrets(QStringLiteral("deviceSettings"));
        QCOMPARE(HttpUtils::maskedBodyText(quoted), quoted);

        TinyHttpServer server;
        server.answer = [](const Received &) {
            return Answer{400, "Bad Request", R"({"message":"PIN 4321 is wrong for this card"})"};
        };
        // verifyPin() takes no URL, so the base URL is what leads it to the test server. It is
        // cleared again below so that later tests are not sent to a port that is gone.
        HttpUtils::setBaseUrl(server.url(QString()));
        LogCapture log;
        const VerifyPinResponse reply = QCoro::waitFor(LpfrUtils::verifyPin(QStringLiteral("4321")));
        HttpUtils::setBaseUrl(std::nullopt);
        QCOMPARE(reply.secureElementStatusCode, std::optional<QString>(QStringLiteral("400")));
        QCOMPARE(log.lines.size(), 2);
        QVERIFY2(!log.lines.join(u'\n').contains(QLatin1String("4321")), qPrintable(log.lines.join(u'\n')));
        QVERIFY(log.lines.at(0).contains(QLatin1String("PIN *** is wrong")));
        // Once the check is over the PIN is known no more.
        QCOMPARE(HttpUtils::maskedBodyText(QStringLiteral("4321")), QStringLiteral("4321"));
    }

    void maskingALongBracketedTextStaysQuick()
    {
        // Brackets that never close must not make the scan quadratic.
        const QString text = QString(200000, QLatin1Char('[')) + QStringLiteral(" \"pin\": \"1234\"");
        QElapsedTimer clock;
        clock.start();
        const QString masked = HttpUtils::maskedBodyText(text);
        QVERIFY(!masked.contains(QLatin1String("1234")));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // At exit the network goes before the application: a waiting request ends as an
    // abandoned one, the manager is deleted, and nothing is sent afterwards. Last, as the
    // program's own exit is.
    void shuttingDownEndsWaitingRequestsAndSendsNothingMore()
    {
        TinyHttpServer server;
        server.answer = [](const Received &) { return Answer{.never = true}; };
        std::optional<HttpResponse> waiting;
        // run() would wait for the end of the request, but the test has to go on while it is
        // pending. The lambda takes parameters and captures nothing, because the closure is gone
        // after this statement while the coroutine's frame keeps its parameters alive.
        async::startDetached(
            [](std::optional<HttpResponse> *into, QString url) -> QCoro::Task<> {
                *into = co_await HttpUtils::postFromApi(std::move(url), std::nullopt, nullptr, 0ms);
            }(&waiting, server.url()),
            QStringLiteral("waiting request"));
        // Waits until the request has arrived, so the shutdown meets one already sent and the
        // outcome is transportFailure, not notSent.
        QTRY_COMPARE(server.received.size(), 1);
        const QPointer<QNetworkAccessManager> manager(HttpUtils::networkManager());
        HttpUtils::shutDownNetwork();
        // Checked with no turn of the event loop in between, so the manager must be deleted within
        // shutDownNetwork() itself; a deleteLater() would still leave it alive here.
        QVERIFY(!manager);
        QTRY_VERIFY(waiting);
        QCOMPARE(waiting->status, 500);
        QCOMPARE(waiting->outcome, HttpOutcome::transportFailure);
        const HttpResponse later = run(HttpUtils::getFromApi(server.url()));
        QCOMPARE(later.outcome, HttpOutcome::notSent);
        QCOMPARE(server.received.size(), 1);
    }

    void cleanupTestCase() { EnvConfig::unloadForTests(); }
};

// Runs the tests with a QCoreApplication, which gives the event loop the sockets and timers need
// without a display. The .moc include below is required because the Q_OBJECT class is defined in
// this source and not in a header.
QTEST_GUILESS_MAIN(TstHttpUtils)
#include "tst_http_utils.moc"
