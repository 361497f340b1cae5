// The stand-in's faults that could give one sale two receipts or two payments, over real
// HTTP on 127.0.0.1: repeated RequestIds, requests that reach it late, a processor clock
// that differs from the till's, a link that is down, answers cut inside their head, and
// the money of advance and final receipts.
#include "mw_standin.h"
#include "standin_idempotency.h"
#include "support/test_standin.h"

#include "core/models/json_rules.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

#include <cmath>
#include <memory>

namespace {

// One request on a connection of its own, read as bytes: a test sees exactly what came back
// and whether the stand-in closed the connection, and nothing sends it again by itself (as
// QNetworkAccessManager does when a connection drops before the answer).
class RawCall
{
public:
    // Sends one request and returns at once; the answer arrives later, while the event loop runs.
    // The signal handlers are connected before connectToHost so that none of its signals can be
    // missed. The path comes without a leading slash, which is added here.
    RawCall(quint16 port, const QByteArray &method, const QString &path, const QByteArray &body,
            const QByteArray &requestId)
    {
        // Content-Length counts bytes, not characters: the body is already UTF-8, where a Cyrillic
        // letter takes two bytes.
        QByteArray request = method + " /" + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             + "Content-Type: application/json;charset=UTF-8\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n";
        // An empty requestId leaves the header out altogether, which is how the tests send a
        // request that has no RequestId.
        if (!requestId.isEmpty())
            request += "RequestId: " + requestId + "\r\n";
        request += "\r\n" + body;
        // The request is captured by value because this local is gone by the time the connected
        // signal arrives.
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket,
                         [this, request] { m_socket.write(request); });
        // An answer may arrive in several pieces, so they are collected in m_received and the
        // other methods parse the whole of it again on each call.
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket,
                         [this] { m_received += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

    // The head and the whole body are in.
    bool answered() const
    {
        // The blank line ends the head, and its own 4 bytes are not body. With the blank line at
        // byte 100 and a Content-Length of 20, the answer is complete from 124 bytes on.
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        return end >= 0 && m_received.size() >= end + 4 + contentLength();
    }
    // connectToHost leaves UnconnectedState as soon as it is called, so a call that was just
    // started does not count as closed. A connection that was refused does.
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    // Waiting for either outcome lets a test of a dropped connection go on at once instead of
    // running into the timeout.
    bool settled() const { return answered() || closed(); }
    // In "HTTP/1.1 200 OK" the status code is the 3 characters from index 9. An answer that is
    // missing or cut short gives 0, which the data tables use as the expected status for a lost
    // connection.
    int status() const { return answered() ? m_received.mid(9, 3).toInt() : 0; }
    // Meaningful only once answered() is true, because it relies on the blank line being there.
    QByteArray body() const { return m_received.mid(m_received.indexOf("\r\n\r\n") + 4); }
    Json json() const { return rec::parse(body()); }
    const QByteArray &received() const { return m_received; }
    // abort() closes the socket at once and without waiting, like a client that stops listening;
    // closed() is true afterwards.
    void giveUp() { m_socket.abort(); }

private:
    // answered() calls this only after it has found the blank line, so the head is complete here.
    qsizetype contentLength() const
    {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        for (const QByteArray &line : m_received.left(end).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            // The name is compared in lower case because HTTP header names are case-insensitive.
            // "content-length:" is 15 characters long, so the value starts at index 15.
            if (trimmed.toLower().startsWith("content-length:"))
                return trimmed.mid(15).trimmed().toLongLong();
        }
        // Without a Content-Length header the answer counts as complete as soon as its head is in.
        return 0;
    }

    QTcpSocket m_socket;
    QByteArray m_received;
};

// Gives 32 hexadecimal digits without braces or dashes. A test that needs a repeat must keep the
// value and pass it again, since the next call gives a new one.
QByteArray freshId()
{
    return QUuid::createUuid().toByteArray(QUuid::Id128);
}

// Builds one item under a single tax label. The total is computed here so that it always matches:
// quantity 2 at 190 gives 380.
Json line(const char *name, double quantity, double unitPrice, const char *label)
{
    return Json{{"name", name},
                {"quantity", quantity},
                {"unitPrice", unitPrice},
                {"labels", Json::array({label})},
                {"totalAmount", quantity * unitPrice}};
}

// One entry of a payment list; callers wrap it in Json::array because the request carries a list.
Json payment(double amount, const char *type = "Cash")
{
    return Json{{"amount", amount}, {"paymentType", type}};
}

// The order of every advance here: 2 × 190 under Ђ (20 %) and 139 under Е (10 %), 519 in all.
Json orderLines()
{
    return Json::array({line("Кулен /кг", 2, 190, "Ђ"), line("Млеко 2,8% 1 л /ком", 1, 139, "Е")});
}

// Builds the inner invoiceRequest, always over orderLines(). The payments are passed in
// separately, so a test can pay more or less than the 519 the items add up to.
Json invoice(const char *type, const Json &payments)
{
    Json out = Json::object();
    out["dateAndTimeOfIssue"] = nullptr;
    out["cashier"] = "Јелена Јовановић";
    out["buyerId"] = nullptr;
    out["invoiceType"] = type;
    out["transactionType"] = "Sale";
    out["payment"] = payments;
    out["referentDocumentNumber"] = nullptr;
    out["referentDocumentDT"] = nullptr;
    out["options"] = Json{{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}};
    out["items"] = orderLines();
    return out;
}

// Wraps an invoiceRequest into the full body for the invoices path and serialises it. A null
// advancePayment leaves the key out instead of sending null, so "no split" means an absent field.
QByteArray issuing(const Json &invoiceRequest, const Json &advancePayment = Json(nullptr))
{
    Json body = Json::object();
    body["language"] = "sr-Cyrl-RS";
    body["invoiceRequest"] = invoiceRequest;
    body["invoiceResponse"] = nullptr;
    body["print"] = false;
    body["note"] = nullptr;
    if (!advancePayment.is_null())
        body["advancePayment"] = advancePayment;
    return rec::dumpBytes(body);
}

// Pays 600 in cash for an order of 519 by default, so an ordinary sale here is overpaid by 81.
QByteArray sale(double cash = 600)
{
    return issuing(invoice("Normal", Json::array({payment(cash)})));
}

// The split says how much of the advance falls under which tax label, and paid is the money handed
// over; the two are independent so that tests can make them disagree. To continue an earlier
// advance, pass its number and, if wanted, its signing time.
QByteArray advance(const Json &split, double paid, const Json &continues = Json(nullptr),
                   const Json &continuesAt = Json(nullptr))
{
    Json request = invoice("Advance", Json::array({payment(paid)}));
    request["referentDocumentNumber"] = continues;
    request["referentDocumentDT"] = continuesAt;
    return issuing(request, split);
}

// Turns {{"Ђ", 200}, {"Е", 50}} into a list of label and amount objects. It serves both as the
// split that is sent and as the expected value of advanceRemainingByTax, so the key names must
// match on both sides.
Json parts(std::initializer_list<std::pair<const char *, double>> list)
{
    Json out = Json::array();
    for (const auto &[label, amount] : list)
        out.push_back(Json{{"label", label}, {"amount", amount}});
    return out;
}

// Body for invoices/final. The payments cover what is still owed after the advances, while the
// items are those of the whole sale. An empty advanceNumber is sent as an empty string, unlike in
// closingSale, which leaves the field out.
QByteArray finalReceipt(const QString &advanceNumber, const Json &payments, const Json &items = orderLines())
{
    Json body = Json::object();
    body["print"] = false;
    body["renderReceiptImage"] = false;
    body["receiptImageFormat"] = nullptr;
    body["email"] = nullptr;
    body["advanceLastInvoiceNumber"] = advanceNumber.toStdString();
    body["payment"] = payments;
    body["items"] = items;
    body["cashier"] = "Јелена Јовановић";
    body["zelpTransactionId"] = nullptr;
    body["note"] = nullptr;
    return rec::dumpBytes(body);
}

// The same, as a plain sale that names the advance it closes (the bill's own route).
QByteArray closingSale(const QString &advanceNumber, const Json &payments, const Json &items = orderLines())
{
    // Reuses issuing() and parses its bytes back, so that this body differs from a plain sale only
    // in its items and the one added field. Without a number it is a plain sale.
    Json request = invoice("Normal", payments);
    request["items"] = items;
    Json body = rec::parse(issuing(request));
    if (!advanceNumber.isEmpty())
        body["advanceLastInvoiceNumber"] = advanceNumber.toStdString();
    return rec::dumpBytes(body);
}

// Flattens a refusal into "property=code" strings in the order of the answer, one for each code,
// for example "payment=2805". Tests compare the whole list, so an additional error fails them as
// well.
QStringList propertiesOf(const Json &error)
{
    QStringList out;
    // A body that is not an object or has no modelState gives an empty list instead of an
    // exception, so the comparison in the test fails with a readable difference.
    const Json *state = error.is_object() && error.contains("modelState") ? &error.at("modelState") : nullptr;
    if (state && state->is_array())
        for (const Json &entry : *state)
            for (const QString &code : rec::textList(entry, "errors"))
                out << rec::text(entry, "property") + QLatin1Char('=') + code;
    return out;
}

// The value after a caption of the receipt text ("430,00" after "Плаћено авансом:").
QString receiptValue(const QString &journal, const QString &caption)
{
    // The caption must start the line, and the first match wins. If it is missing, the result is
    // an empty string, which no expected amount equals.
    for (const QString &line : journal.split(u'\n'))
        if (line.startsWith(caption))
            return line.mid(caption.size()).trimmed();
    return {};
}

// What the requests that create money or a document leave behind.
QByteArray shopSnapshot(const StandinState &s)
{
    // The four parts are serialised into one byte string, so a single comparison shows whether a
    // request left something in them. State outside these four, such as settings, does not show up
    // here.
    Json journal = Json::array();
    for (const Json &entry : s.journal)
        journal.push_back(entry);
    return rec::dumpBytes(Json{{"journal", journal}, {"operations", s.operations}, {"gateway", s.gateway},
                               {"eDocuments", s.eDocuments}});
}

} // namespace

class TstStandinFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void repeatedRequestIdGetsTheFirstAnswer_data();
    void repeatedRequestIdGetsTheFirstAnswer();
    void repeatWhileTheFirstIsHeldWaitsForItsAnswer_data();
    void repeatWhileTheFirstIsHeldWaitsForItsAnswer();
    void onlyARequestThatWasHandledKeepsItsRequestId_data();
    void onlyARequestThatWasHandledKeepsItsRequestId();
    void requestsWithoutTheSameIdOnThePathAreHandled();
    void keptRequestIdsAreBoundedButPendingOnesStay();

    void lateRequestSignsWhetherOrNotTheClientWaits_data();
    void lateRequestSignsWhetherOrNotTheClientWaits();
    void repeatDuringTheHoldSignsAndTheLateOriginalGetsItsAnswer();
    void faultFieldsAreChecked_data();
    void faultFieldsAreChecked();

    void processorClockOffsetMovesTheSigningTime_data();
    void processorClockOffsetMovesTheSigningTime();

    void linkLossFailsEveryRequestUntilCleared_data();
    void linkLossFailsEveryRequestUntilCleared();

    void cutAnswerStopsInsideItsHeadAfterSigning();

    void advanceIsSignedForItsAmount_data();
    void advanceIsSignedForItsAmount();
    void advanceOutsideItsOrderIsRefused_data();
    void advanceOutsideItsOrderIsRefused();
    void laterAdvancesAndTheFinalReceiptCloseTheOrder();
    void finalReceiptPaysOnlyTheRemainder_data();
    void finalReceiptPaysOnlyTheRemainder();

private:
    // Returns while the request is still on its way, for tests that need two requests open at the
    // same time. The call sits behind a pointer because a QTcpSocket can be neither copied nor
    // moved. Destroying it closes the connection, so keep the result for as long as the answer
    // matters.
    std::unique_ptr<RawCall> start(const QByteArray &method, const QString &path,
                                   const QByteArray &body = {}, const QByteArray &requestId = {})
    {
        return std::make_unique<RawCall>(m_standin->port(), method, path, body, requestId);
    }
    // Sends and waits for the answer or the closed connection.
    std::unique_ptr<RawCall> call(const QByteArray &method, const QString &path,
                                  const QByteArray &body = {}, const QByteArray &requestId = {})
    {
        // The call is owned here, while the waiting lambda only borrows a plain pointer; both last
        // until the wait is over.
        std::unique_ptr<RawCall> c = start(method, path, body, requestId);
        const RawCall *raw = c.get();
        // A call that never settles shows as status 0 in the test that made it.
        (void)QTest::qWaitFor([raw] { return raw->settled(); }, 10000);
        return c;
    }
    // A null body means GET, anything else means POST. The literal "{}" is a body of two bytes and
    // therefore posts, which is how the reset and clear calls are made. The status is not checked
    // here; a test that cares uses call().
    Json control(const QString &path, const QByteArray &body = {})
    {
        const auto c = body.isNull() ? call("GET", path) : call("POST", path, body);
        return c->json();
    }
    qint64 replayed() { return control(QStringLiteral("__control/idempotency"))["replayed"].get<qint64>(); }
    // Issues the body and gives back the receipt's number, for tests that need an earlier receipt
    // as their starting point.
    QString issued(const QByteArray &body)
    {
        return rec::text(call("POST", QStringLiteral("invoices"), body)->json(), "invoiceNumber");
    }
    Json advanceEntry(const QString &number)
    {
        return call("GET", QStringLiteral("invoices/advance/") + number)->json();
    }

    // Replaced before each test, so journal, counters, faults and known RequestIds do not carry
    // over from one test to the next.
    std::unique_ptr<MwStandin> m_standin;
};

void TstStandinFaults::init()
{
    m_standin = std::make_unique<TestShopStandin>();
    QVERIFY(m_standin->listen(0));
}

void TstStandinFaults::cleanup()
{
    m_standin.reset();
}

// ---- RequestId ----

void TstStandinFaults::repeatedRequestIdGetsTheFirstAnswer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("receipt") << "invoices" << sale();
    QTest::newRow("final receipt") << "invoices/final" << QByteArray(); // after an advance, below
    QTest::newRow("gateway payment")
        << "zelp/payment" << QByteArray(R"({"amount": 519.0, "ipsPokaziData": "PHONE-QR-1"})");
    QTest::newRow("work order")
        << "orders"
        << QByteArray(R"({"articlesForKitchen": [{"name": "Пљескавица", "quantity": 1}], "position": "Сто 4",)"
                      R"( "cashier": "Јелена", "print": false})");
    QTest::newRow("cash deposit") << "financial/deposit" << QByteArray(R"({"amount": 1000.0, "cashier": "Јелена"})");
    QTest::newRow("cash withdrawal") << "financial/withdraw" << QByteArray(R"({"amount": 300.0, "cashier": "Јелена"})");
    QTest::newRow("e-invoice")
        << "efaktura/sales-invoice"
        << QByteArray(R"({"customer": {"name": "Купац ДОО", "taxId": "101234567"}, "items": [{"name": "Услуга",)"
                      R"( "quantity": 1, "unitPrice": 1000, "taxPercent": 20, "taxCategory": "S", "unitCode": "H87"}]})");
}

// Sends the same bytes twice under one RequestId and compares both the answers and the state left
// behind. It then checks the two limits of that memory: a different RequestId is handled anew, and
// a reset forgets the known ones.
void TstStandinFaults::repeatedRequestIdGetsTheFirstAnswer()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    if (path == u"invoices/final") {
        // A final receipt needs a signed advance, and its number exists only once the test runs.
        // The advance covers 250 of 519, so the final receipt pays 269.
        const QString advanceNumber = issued(advance(parts({{"Ђ", 200}, {"Е", 50}}), 250));
        QVERIFY(!advanceNumber.isEmpty());
        body = finalReceipt(advanceNumber, Json::array({payment(269)}));
    }
    // Taken after the advance was issued, so the comparison below sees just what the request under
    // test does.
    const QByteArray before = shopSnapshot(m_standin->state());
    const QByteArray id = freshId();
    const auto first = call("POST", path, body, id);
    QCOMPARE(first->status(), 200);
    const QByteArray afterFirst = shopSnapshot(m_standin->state());
    // Without this check the test could pass for a request that changes nothing, and an unchanged
    // state after the repeat would prove nothing.
    QVERIFY(afterFirst != before);

    const auto repeat = call("POST", path, body, id);
    QCOMPARE(repeat->status(), first->status());
    QCOMPARE(repeat->body(), first->body());
    // Equal answers are not enough: the repeat could have been handled a second time and still
    // have answered alike. The state has to be the same too.
    QCOMPARE(shopSnapshot(m_standin->state()), afterFirst);
    const Json counts = control(QStringLiteral("__control/idempotency"));
    QCOMPARE(counts["replayed"], 1);
    // Counted under the request's own path, and nowhere else.
    QCOMPARE(counts["byPath"], Json({{path.toStdString(), 1}}));

    // The same body under a fresh RequestId is handled again: it leaves something behind,
    // or answers otherwise (a second final receipt for the advance is refused).
    const auto fresh = call("POST", path, body, freshId());
    // Either difference will do, because the paths behave differently: a second sale adds a
    // receipt, while a refused final receipt changes nothing but answers with an error.
    QVERIFY(fresh->body() != first->body() || shopSnapshot(m_standin->state()) != afterFirst);

    QCOMPARE(control(QStringLiteral("__control/reset"), "{}"), Json::object());
    QCOMPARE(replayed(), 0);
    // Forgotten with the reset: the RequestId is new again.
    if (path == u"invoices") {
        QCOMPARE(call("POST", path, body, id)->status(), 200);
        // The reset emptied the journal, so a single entry shows that this request was signed and
        // not answered from memory.
        QCOMPARE(m_standin->state().journal.size(), 1);
        QCOMPARE(replayed(), 0);
    }
}

// The first request waits for the card terminal or the gateway; its repeat waits with it and
// gets the same answer on its own connection, and nothing is paid or signed twice.
void TstStandinFaults::repeatWhileTheFirstIsHeldWaitsForItsAnswer_data()
{
    // "hold" selects what the first request waits for, and "ending" how the wait ends: a control
    // path for the card terminal, a transaction status for the gateway.
    QTest::addColumn<QString>("hold");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("receipts");
    QTest::newRow("card approved") << "card" << "__control/terminal/approve" << 200 << 1;
    QTest::newRow("card declined") << "card" << "__control/terminal/decline" << 400 << 0;
    QTest::newRow("gateway paid") << "gateway" << "paid" << 200 << 1;
    QTest::newRow("gateway expired") << "gateway" << "expired" << 400 << 0;
}

void TstStandinFaults::repeatWhileTheFirstIsHeldWaitsForItsAnswer()
{
    QFETCH(QString, hold);
    QFETCH(QString, ending);
    QFETCH(int, status);
    QFETCH(int, receipts);

    // Starts as a card payment over exactly 519; the gateway rows replace the payment below.
    Json body = rec::parse(issuing(invoice("Normal", Json::array({payment(519, "Card")}))));
    QString transaction;
    if (hold == u"card") {
        // In manual mode the terminal waits for an approve or decline call, so the test decides
        // when the hold ends.
        control(QStringLiteral("__control/terminal"), R"({"enabled": true, "mode": "manual"})");
    } else {
        control(QStringLiteral("__control/gateway"), R"({"pollMs": 10})");
        transaction = rec::text(control(QStringLiteral("zelp/payment"), R"({"amount": 519.0, "ipsPokaziData": "QR"})")
                                    ["transactionPublic"], "id");
        body["invoiceRequest"]["payment"] = Json::array({payment(519, "MobileMoney")});
        body["zelpTransactionId"] = transaction.toStdString();
    }
    // Adds up both kinds of hold, so the checks below are the same for the card and the gateway
    // rows.
    const auto held = [this] {
        const Json t = control(QStringLiteral("__control/terminal"));
        return t["held"].get<qint64>() + t["heldGateway"].get<qint64>();
    };
    const QByteArray id = freshId();
    const auto first = start("POST", QStringLiteral("invoices"), rec::dumpBytes(body), id);
    // The first request must really be held before the repeat is sent. They use separate
    // connections, so otherwise the repeat could arrive first and swap roles with it.
    QTRY_COMPARE(held(), 1);
    const auto repeat = start("POST", QStringLiteral("invoices"), rec::dumpBytes(body), id);
    // The repeat counts as replayed on arrival, before there is an answer to give it. This is the
    // sign that it has been recognised and can be waited for.
    QTRY_COMPARE(replayed(), 1);
    // Still 1: the repeat waits for the first request's answer and does not open a hold of its
    // own, which would ask for the money again.
    QCOMPARE(held(), 1);
    QVERIFY(!first->settled() && !repeat->settled());

    if (hold == u"card")
        QCOMPARE(call("POST", ending, "{}")->status(), 200);
    else
        QCOMPARE(call("POST", QStringLiteral("__control/gateway/transactions/") + transaction,
                      rec::dumpBytes(Json{{"status", ending.toStdString()}}))
                     ->status(),
                 200);
    // One ending must release both connections, each with a complete answer.
    QTRY_VERIFY(first->answered() && repeat->answered());
    QCOMPARE(first->status(), status);
    QCOMPARE(repeat->status(), status);
    QCOMPARE(repeat->body(), first->body());
    // One receipt for two requests if the payment went through, and none if it was declined or
    // expired.
    QCOMPARE(m_standin->state().journal.size(), receipts);
    // The terminal was asked once, even when it declined, so the repeat did not start a second
    // card payment.
    if (hold == u"card")
        QCOMPARE(control(QStringLiteral("__control/terminal"))["payments"], 1);
}

// A request lost on the way was never handled, so its repeat is; one the stand-in handled
// before the connection broke keeps its answer for the repeat.
void TstStandinFaults::onlyARequestThatWasHandledKeepsItsRequestId_data()
{
    // The rows differ in whether the fault strikes before or after the sale is signed. With a
    // status the request is refused unhandled; without one, the sale is signed and then its answer
    // is damaged.
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("firstStatus"); // 0: no complete answer
    QTest::addColumn<int>("signedByFirst");
    QTest::addColumn<int>("replays");
    QTest::newRow("lost on the way, no answer")
        << QByteArray(R"({"path": "invoices", "status": 503, "drop": true})") << 0 << 0 << 0;
    // The client does get a complete answer here, but the 503 must not be kept for the RequestId,
    // or the repeat could never succeed.
    QTest::newRow("refused before handling") << QByteArray(R"({"path": "invoices", "status": 503})") << 503 << 0 << 0;
    QTest::newRow("dropped after signing") << QByteArray(R"({"path": "invoices", "drop": true})") << 0 << 1 << 1;
    QTest::newRow("cut after signing") << QByteArray(R"({"path": "invoices", "cut": true})") << 0 << 1 << 1;
    QTest::newRow("broken body after signing")
        << QByteArray(R"({"path": "invoices", "body": "{\"requestedBy\":"})") << 200 << 1 << 1;
}

void TstStandinFaults::onlyARequestThatWasHandledKeepsItsRequestId()
{
    QFETCH(QByteArray, fault);
    QFETCH(int, firstStatus);
    QFETCH(int, signedByFirst);
    QFETCH(int, replays);
    QCOMPARE(control(QStringLiteral("__control/fault"), fault)["faults"], 1);

    const QByteArray id = freshId();
    const auto first = call("POST", QStringLiteral("invoices"), sale(), id);
    // Status 0 would also come from a call that timed out; settled() makes sure that the
    // connection really ended.
    QVERIFY(first->settled());
    QCOMPARE(first->status(), firstStatus);
    QCOMPARE(m_standin->state().journal.size(), signedByFirst);

    const auto repeat = call("POST", QStringLiteral("invoices"), sale(), id);
    QCOMPARE(repeat->status(), 200);
    // One receipt either way, and the repeat carries it whole.
    QCOMPARE(m_standin->state().journal.size(), 1);
    // Compared with the journal, because in some rows the first request gave no answer to compare
    // with.
    QCOMPARE(rec::text(repeat->json(), "invoiceNumber"),
             rec::text(m_standin->state().journal.first().at("invoiceResponse"), "invoiceNumber"));
    // 0 when the repeat was the one that signed, 1 when it was given the answer kept from the
    // first request.
    QCOMPARE(replayed(), replays);
}

void TstStandinFaults::requestsWithoutTheSameIdOnThePathAreHandled()
{
    // Without a RequestId: handled as they come.
    QCOMPARE(call("POST", QStringLiteral("invoices"), sale())->status(), 200);
    // Two identical sales without a RequestId are two sales; equal bodies alone never make a
    // repeat.
    QCOMPARE(call("POST", QStringLiteral("invoices"), sale())->status(), 200);
    QCOMPARE(m_standin->state().journal.size(), 2);
    // One RequestId on two paths: two requests.
    const QByteArray id = freshId();
    QCOMPARE(call("POST", QStringLiteral("invoices"), sale(), id)->status(), 200);
    QCOMPARE(call("POST", QStringLiteral("financial/deposit"), R"({"amount": 10.0})", id)->status(), 200);
    // The two sales above and this one. The deposit appears among the cash movements and not in
    // the journal.
    QCOMPARE(m_standin->state().journal.size(), 3);
    QCOMPARE(m_standin->state().operations["cashMovements"].size(), std::size_t(1));
    // A path that creates nothing is not covered: a repeat there is handled again.
    QCOMPARE(call("POST", QStringLiteral("settings"), R"({"posName": "Каса 2"})", id)->status(), 200);
    QCOMPARE(call("POST", QStringLiteral("settings"), R"({"posName": "Каса 3"})", id)->status(), 200);
    QCOMPARE(rec::text(m_standin->state().settings, "posName"), QStringLiteral("Каса 3"));
    QCOMPARE(replayed(), 0);
}

// Works on the bookkeeping class directly, without HTTP, since filling a path to its limit through
// real sales would be slow. One entry is left unfinished on purpose to show that the limit does
// not push it out.
void TstStandinFaults::keptRequestIdsAreBoundedButPendingOnesStay()
{
    StandinIdempotency ids;
    const StandinIdempotency::Key pending{QStringLiteral("invoices"), "pending"};
    const StandinIdempotency::Key oldest{QStringLiteral("invoices"), "oldest"};
    QCOMPARE(ids.start(pending), StandinIdempotency::Seen::New);
    QCOMPARE(ids.start(oldest), StandinIdempotency::Seen::New);
    ids.finish(oldest, StandinReply::json(Json::object()));
    // "oldest" was finished first, and these kKeptPerPath entries come after it. Together that is
    // one finished entry more than the path keeps, so exactly "oldest" has to go.
    for (int i = 0; i < StandinIdempotency::kKeptPerPath; ++i) {
        const StandinIdempotency::Key key{QStringLiteral("invoices"), QByteArray::number(i)};
        ids.start(key);
        ids.finish(key, StandinReply::json(Json::object()));
    }
    // Forgotten, so it would be handled again as a new request.
    QCOMPARE(ids.start(oldest), StandinIdempotency::Seen::New);
    // Older than the entry that was dropped, but still being handled. Forgetting it would let a
    // repeat be signed beside the first request.
    QCOMPARE(ids.start(pending), StandinIdempotency::Seen::Pending);
    // The entry finished last is still known, so the limit drops from the old end.
    QCOMPARE(ids.start({QStringLiteral("invoices"), QByteArray::number(StandinIdempotency::kKeptPerPath - 1)}),
             StandinIdempotency::Seen::Finished);
}

// ---- hold on the way in ----

void TstStandinFaults::lateRequestSignsWhetherOrNotTheClientWaits_data()
{
    // The rows cover a client that leaves during the hold and one that stays. The second also
    // delays the answer, to show that the two waiting times add up.
    QTest::addColumn<bool>("clientWaits");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("client gave up") << false << 0;
    QTest::newRow("client waits, answer delayed too") << true << 200;
}

// handleAfterMs holds the request before it is handled, delayMs holds the answer after signing.
// The sale must be signed in both rows, because a client that hangs up does not call back a
// request that has already arrived.
void TstStandinFaults::lateRequestSignsWhetherOrNotTheClientWaits()
{
    QFETCH(bool, clientWaits);
    QFETCH(int, delayMs);
    control(QStringLiteral("__control/fault"),
            rec::dumpBytes(Json{{"path", "invoices"}, {"handleAfterMs", 300}, {"delayMs", delayMs}}));
    QElapsedTimer clock;
    const auto late = start("POST", QStringLiteral("invoices"), sale(), freshId());
    // Requests are listed on arrival, before they are handled, so this waits until the hold has
    // begun. The count of 1 relies on control calls not being listed, since the fault was armed by
    // one.
    QTRY_COMPARE(m_standin->receivedRequests().size(), 1);
    clock.start();
    QVERIFY(m_standin->state().journal.isEmpty());
    // Given up only after the request has arrived; closing the socket earlier could mean that it
    // was never sent.
    if (!clientWaits)
        late->giveUp();

    QTRY_COMPARE(m_standin->state().journal.size(), 1);
    // The clock starts when the test notices the request, a little after the hold began, so 280 ms
    // are accepted for the 300 ms.
    QVERIFY2(clock.elapsed() >= 280, qPrintable(QString::number(clock.elapsed())));
    if (!clientWaits)
        return;
    QTRY_VERIFY(late->answered());
    // 300 ms of hold and 200 ms of delay make 500 ms, less the same 20 ms of tolerance.
    QVERIFY2(clock.elapsed() >= 480, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(late->status(), 200);
    QCOMPARE(rec::text(late->json(), "invoiceNumber"), QStringLiteral("K7MQ2X9D-K7MQ2X9D-1057"));
}

// The client gave up on a request that reached the middleware late and sent it again: the
// repeat signs, and the late original finds its RequestId known.
void TstStandinFaults::repeatDuringTheHoldSignsAndTheLateOriginalGetsItsAnswer()
{
    // Armed for a single request, so the original is held for 400 ms while the repeat passes
    // straight through.
    control(QStringLiteral("__control/fault"), R"({"path": "invoices", "handleAfterMs": 400})");
    const QByteArray id = freshId();
    const auto original = start("POST", QStringLiteral("invoices"), sale(), id);
    // The original must have used up the fault before the repeat is sent, or the repeat could be
    // the one that is held.
    QTRY_COMPARE(m_standin->receivedRequests().size(), 1);
    const auto repeat = call("POST", QStringLiteral("invoices"), sale(), id);
    QCOMPARE(repeat->status(), 200);
    QCOMPARE(m_standin->state().journal.size(), 1);
    // Shows that the repeat overtook the original, which is what the test is about. Had the
    // original been answered by now, the rest would pass without proving anything.
    QVERIFY(!original->settled());

    QTRY_VERIFY(original->answered());
    QCOMPARE(original->status(), 200);
    QCOMPARE(original->body(), repeat->body());
    QCOMPARE(m_standin->state().journal.size(), 1);
    // Here the original is the one answered from memory, although it was sent first: what counts
    // is which of the two was handled first.
    QCOMPARE(replayed(), 1);
}

void TstStandinFaults::faultFieldsAreChecked_data()
{
    // Each row is a fault as a test might write it. Contradictory or meaningless ones have to be
    // refused, because a fault that was silently ignored would let the test using it pass for the
    // wrong reason.
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("status");
    // Zero is a valid delay; the refused range starts below it.
    QTest::newRow("late handling alone") << QByteArray(R"({"path": "invoices", "handleAfterMs": 0})") << 200;
    QTest::newRow("cut alone") << QByteArray(R"({"path": "invoices", "cut": true})") << 200;
    QTest::newRow("every path") << QByteArray(R"({"path": "*", "status": 503, "times": 10})") << 200;
    QTest::newRow("late handling below 0") << QByteArray(R"({"path": "invoices", "handleAfterMs": -1})") << 400;
    QTest::newRow("late handling no integer") << QByteArray(R"({"path": "invoices", "handleAfterMs": 2.5})") << 400;
    // A status answers the request without handling it, so there would be no handling to delay.
    QTest::newRow("late handling of a request never handled")
        << QByteArray(R"({"path": "invoices", "handleAfterMs": 100, "status": 503})") << 400;
    QTest::newRow("cut no truth value") << QByteArray(R"({"path": "invoices", "cut": "yes"})") << 400;
    // A cut answer is one to a request that was handled, so it cannot be combined with a status
    // that prevents the handling.
    QTest::newRow("cut with a status") << QByteArray(R"({"path": "invoices", "cut": true, "status": 500})") << 400;
    QTest::newRow("cut and drop") << QByteArray(R"({"path": "invoices", "cut": true, "drop": true})") << 400;
    // With cut switched off the fault has no effect left, and a fault without effect is refused.
    QTest::newRow("cut set off does nothing") << QByteArray(R"({"path": "invoices", "cut": false})") << 400;
}

void TstStandinFaults::faultFieldsAreChecked()
{
    QFETCH(QByteArray, fault);
    QFETCH(int, status);
    const auto answer = call("POST", QStringLiteral("__control/fault"), fault);
    QCOMPARE(answer->status(), status);
    if (status == 400)
        QVERIFY(!rec::text(answer->json(), "message").isEmpty());
}

// ---- the processor's clock ----

void TstStandinFaults::processorClockOffsetMovesTheSigningTime_data()
{
    // Negative offsets put the processor behind the till. All of them are far larger than the 5
    // seconds of tolerance in the test, so an offset that is ignored cannot pass.
    QTest::addColumn<qint64>("offsetMs");
    QTest::newRow("an hour behind") << qint64(-3600000);
    QTest::newRow("90 s ahead") << qint64(90000);
    QTest::newRow("two days behind") << qint64(-2 * 86400000LL);
}

// Sets the offset, signs a sale and compares the signing time with the till's own clock, both in
// the answer and in the printed text. It then checks that a wrong type is refused and that a reset
// brings the offset back to 0.
void TstStandinFaults::processorClockOffsetMovesTheSigningTime()
{
    QFETCH(qint64, offsetMs);
    QCOMPARE(control(QStringLiteral("__control/fiscal"), rec::dumpBytes(Json{{"clockOffsetMs", offsetMs}})),
             Json({{"clockOffsetMs", offsetMs}}));
    QCOMPARE(control(QStringLiteral("__control/fiscal"))["clockOffsetMs"], offsetMs);

    const QDateTime tillNow = QDateTime::currentDateTime();
    const Json result = call("POST", QStringLiteral("invoices"), sale())->json();
    const QString text = rec::text(result, "sdcDateTime");
    const QDateTime signedAt = QDateTime::fromString(text, Qt::ISODateWithMs);
    QVERIFY2(signedAt.isValid(), qPrintable(text));
    // msecsTo is negative when the receipt is signed in the past. An hour behind gives about
    // -3600000, and subtracting the offset leaves only the time the request took.
    QVERIFY2(qAbs(tillNow.msecsTo(signedAt) - offsetMs) < 5000, qPrintable(text));
    // Written with the UTC offset the register's zone has at that moment.
    QCOMPARE(signedAt.offsetFromUtc(), signedAt.toLocalTime().offsetFromUtc());
    // The receipt text must show the shifted time as well, not the till's.
    QVERIFY(rec::text(result, "journal").contains(signedAt.toString(QStringLiteral("dd.MM.yyyy. HH:mm:ss"))));

    QCOMPARE(call("POST", QStringLiteral("__control/fiscal"), R"({"clockOffsetMs": "-1h"})")->status(), 400);
    control(QStringLiteral("__control/reset"), "{}");
    QCOMPARE(control(QStringLiteral("__control/fiscal"))["clockOffsetMs"], 0);
    const QDateTime afterReset =
        QDateTime::fromString(rec::text(call("POST", QStringLiteral("invoices"), sale())->json(), "sdcDateTime"),
                              Qt::ISODateWithMs);
    // After the reset, the signing time has to follow the till's clock again.
    QVERIFY(qAbs(afterReset.msecsTo(QDateTime::currentDateTime())) < 5000);
}

// ---- link loss ----

void TstStandinFaults::linkLossFailsEveryRequestUntilCleared_data()
{
    // The path "*" matches every path of the shop, and 1000 uses are far more than this test
    // needs, so the loss does not end by itself.
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("status"); // 0: the connection closes without an answer
    QTest::newRow("refused") << QByteArray(R"({"path": "*", "status": 503, "times": 1000})") << 503;
    QTest::newRow("lost") << QByteArray(R"({"path": "*", "status": 503, "drop": true, "times": 1000})") << 0;
}

// Tries reading and selling paths during the loss, then clears it and checks that the shop works
// on as if nothing had been sent.
void TstStandinFaults::linkLossFailsEveryRequestUntilCleared()
{
    QFETCH(QByteArray, fault);
    QFETCH(int, status);
    control(QStringLiteral("__control/fault"), fault);
    const std::pair<QByteArray, QString> requests[] = {
        {"GET", QStringLiteral("device")}, {"POST", QStringLiteral("invoices")}, {"GET", QStringLiteral("invoices/last")}};
    for (const auto &[method, path] : requests) {
        // Each request has a fresh RequestId, so no answer can come from one that is already
        // known.
        const auto answer = call(method, path, method == "POST" ? sale() : QByteArray(), freshId());
        QVERIFY2(answer->settled(), qPrintable(path));
        QCOMPARE(answer->status(), status);
    }
    QVERIFY(m_standin->state().journal.isEmpty());
    // The control endpoint still answers, and ends the loss without touching the shop.
    QCOMPARE(control(QStringLiteral("__control/faults/clear"), "{}"), Json({{"cleared", 1}}));
    QCOMPARE(call("GET", QStringLiteral("device"))->status(), 200);
    QCOMPARE(call("POST", QStringLiteral("invoices"), sale())->status(), 200);
    // The first receipt number is still free after the loss, so the failed sale did not use one
    // up.
    QCOMPARE(rec::text(call("GET", QStringLiteral("invoices/last"))->json()["invoiceResponse"], "invoiceNumber"),
             QStringLiteral("K7MQ2X9D-K7MQ2X9D-1057"));

    // A loss of a few requests ends by itself.
    control(QStringLiteral("__control/fault"), R"({"path": "*", "status": 502, "times": 2})");
    // The two uses are shared by all paths: settings takes the first and users the second, so the
    // next request is answered normally.
    QCOMPARE(call("GET", QStringLiteral("settings"))->status(), 502);
    QCOMPARE(call("GET", QStringLiteral("users"))->status(), 502);
    QCOMPARE(call("GET", QStringLiteral("settings"))->status(), 200);
    // A fault that has been used up is gone, and there is nothing left to clear.
    QCOMPARE(control(QStringLiteral("__control/faults/clear"), "{}"), Json({{"cleared", 0}}));
}

// ---- a reply cut inside its head ----

void TstStandinFaults::cutAnswerStopsInsideItsHeadAfterSigning()
{
    // Two uses: one for the raw call, and one for the first POST from QNetworkAccessManager, so
    // that a copy sent by Qt comes back whole.
    control(QStringLiteral("__control/fault"), R"({"path": "invoices", "cut": true, "times": 2})");
    const auto raw = call("POST", QStringLiteral("invoices"), sale(), freshId());
    QVERIFY(raw->closed());
    QVERIFY2(raw->received().startsWith("HTTP/1.1 200 OK\r\nContent-Type: "), raw->received().constData());
    // Without the blank line the client cannot tell where the head ends, although it has already
    // read "200 OK". The receipt is signed all the same, as the journal shows below.
    QVERIFY(!raw->received().contains("\r\n\r\n"));
    QVERIFY(!raw->received().contains("invoiceNumber"));
    QCOMPARE(m_standin->state().journal.size(), 1);

    // Qt's own transport sends a POST again when the head breaks off (the client sends its
    // fiscal requests so that it cannot); the copy carries the same RequestId and gets the
    // receipt already signed, not a second one.
    QNetworkAccessManager nam;
    QNetworkRequest request(m_standin->baseUrl().resolved(QUrl(QStringLiteral("invoices"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setRawHeader("RequestId", freshId());
    QNetworkReply *reply = nam.post(request, sale());
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    // One receipt from the raw call and one from this POST, however often Qt has sent it.
    QCOMPARE(m_standin->state().journal.size(), 2);
    // Whether Qt sends the request again is its own decision. If it reports an error instead, the
    // journal count above is the whole check.
    if (reply->error() == QNetworkReply::NoError) {
        QCOMPARE(rec::text(rec::parse(reply->readAll()), "invoiceNumber"),
                 rec::text(m_standin->state().journal.last().at("invoiceResponse"), "invoiceNumber"));
        QVERIFY(replayed() >= 1);
    }
    reply->deleteLater();
}

// ---- advances ----

void TstStandinFaults::advanceIsSignedForItsAmount_data()
{
    // Prices include the tax, so a label's tax is amount × rate / (100 + rate): 200 × 20 / 120 =
    // 33.33 and 50 × 10 / 110 = 4.55. Without a split, 100 is shared by the labels' part of the
    // order: 100 × 380 / 519 = 73.22 under Ђ and the other 26.78 under Е.
    QTest::addColumn<QByteArray>("split"); // empty: none sent
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("total");
    QTest::addColumn<QStringList>("taxes");     // label=tax
    QTest::addColumn<QStringList>("covered");   // advancePayment as kept: label=amount
    QTest::addColumn<double>("remaining");
    QTest::addColumn<QStringList>("remainingByTax");

    QTest::newRow("split over both labels") << QByteArray(R"([{"label":"Ђ","amount":200},{"label":"Е","amount":50}])")
                                            << 250.0 << 250.0 << QStringList{"Ђ=33.33", "Е=4.55"}
                                            << QStringList{"Ђ=200", "Е=50"} << 269.0
                                            << QStringList{"Ђ=180", "Е=89"};
    // 139 covers everything under Е, and 380 is left under Ђ. A label that is paid off stays in
    // the list with 0.
    QTest::newRow("one label") << QByteArray(R"([{"label":"Е","amount":139}])") << 139.0 << 139.0
                               << QStringList{"Е=12.64"} << QStringList{"Е=139"} << 380.0
                               << QStringList{"Ђ=380", "Е=0"};
    QTest::newRow("a label at 0 signs no line") << QByteArray(R"([{"label":"Ђ","amount":100},{"label":"Г","amount":0}])")
                                                << 100.0 << 100.0 << QStringList{"Ђ=16.67"} << QStringList{"Ђ=100"}
                                                << 419.0 << QStringList{"Ђ=280", "Е=139"};
    // Without a split, what was paid is spread over the order's labels.
    QTest::newRow("no split") << QByteArray() << 100.0 << 100.0 << QStringList{"Ђ=12.2", "Е=2.43"}
                              << QStringList{"Ђ=73.22", "Е=26.78"} << 419.0
                              << QStringList{"Ђ=306.78", "Е=112.22"};
    // The advance is limited to the order: of the 600 paid, 519 are signed, with 380 / 6 = 63.33
    // and 139 / 11 = 12.64 of tax, and nothing remains.
    QTest::newRow("no split, paid above the order") << QByteArray() << 600.0 << 519.0
                                                    << QStringList{"Ђ=63.33", "Е=12.64"}
                                                    << QStringList{"Ђ=380", "Е=139"} << 0.0
                                                    << QStringList{"Ђ=0", "Е=0"};
}

// Checks an advance from both sides: the signed answer, which covers just the amount of the
// advance, and the kept entry, which also knows the whole order and what is still owed on it.
void TstStandinFaults::advanceIsSignedForItsAmount()
{
    QFETCH(QByteArray, split);
    QFETCH(double, paid);
    QFETCH(double, total);
    QFETCH(QStringList, taxes);
    QFETCH(QStringList, covered);
    QFETCH(double, remaining);
    QFETCH(QStringList, remainingByTax);
    // Turns a list into "label=number" strings that can be compared with the table.
    // QString::number drops trailing zeros, so 12.20 has to be written as "12.2" there.
    const auto pairs = [](const Json &list, const char *key) {
        QStringList out;
        for (const Json &item : list)
            out << rec::text(item, "label") + QLatin1Char('=') + QString::number(item.at(key).get<double>());
        return out;
    };

    const auto answer = call("POST", QStringLiteral("invoices"),
                             advance(split.isEmpty() ? Json(nullptr) : rec::parse(split), paid));
    QVERIFY2(answer->status() == 200, answer->body().constData());
    const Json result = answer->json();
    QCOMPARE(result["totalAmount"].get<double>(), total);
    QCOMPARE(pairs(result["taxItems"], "amount"), taxes);
    QVERIFY(rec::text(result, "journal").contains(QStringLiteral("АВАНС ПРОДАЈА")));

    const QString number = rec::text(result, "invoiceNumber");
    const Json entry = advanceEntry(number);
    QCOMPARE(entry["invoiceRequest"]["invoiceType"], "Advance");
    // Signed for the advance, one line per label; the order's lines kept beside.
    QCOMPARE(entry["invoiceRequest"]["items"].size(), std::size_t(covered.size()));
    QCOMPARE(entry["originalItems"], orderLines());
    QCOMPARE(pairs(entry["advancePayment"], "amount"), covered);
    QCOMPARE(entry["advancePaidTotalAmount"].get<double>(), total);
    double tax = 0;
    for (const Json &item : result["taxItems"])
        tax += item["amount"].get<double>();
    // Adding doubles such as 33.33 and 4.55 can leave a tiny error, so the sum is rounded to two
    // decimals before it is compared with the kept total.
    QCOMPARE(entry["advanceTaxTotalAmount"].get<double>(), std::round(tax * 100) / 100);
    QCOMPARE(entry["advanceRemainingAmount"].get<double>(), remaining);
    QCOMPARE(pairs(entry["advanceRemainingByTax"], "amount"), remainingByTax);
}

void TstStandinFaults::advanceOutsideItsOrderIsRefused_data()
{
    // The number in an error's property is the position in the split that was sent, starting from
    // 0.
    QTest::addColumn<QByteArray>("split");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QStringList>("errors");
    // Breaks two limits at once: 140 is above the 139 under Е, and 380 + 140 = 520 is above the
    // order's 519. Both are reported, the label's first; Ђ with exactly 380 is still allowed.
    QTest::newRow("above the order and a label's lines")
        << QByteArray(R"([{"label":"Ђ","amount":380},{"label":"Е","amount":140}])") << 520.0
        << QStringList{"advancePayment[1].amount=2805", "advancePayment=2805"};
    // The processor accepts Г as a label, but no line of this order has it, so the complaint is
    // about the amount. For Ж in the next row it is about the label itself.
    QTest::newRow("a label the order does not carry") << QByteArray(R"([{"label":"Г","amount":10}])") << 10.0
                                                      << QStringList{"advancePayment[0].amount=2805"};
    QTest::newRow("a label the processor does not know") << QByteArray(R"([{"label":"Ж","amount":10}])") << 10.0
                                                         << QStringList{"advancePayment[0].label=2310"};
    // The amounts would fit together, 20 of 380, but a label may appear just once; the second one
    // is reported.
    QTest::newRow("a label twice") << QByteArray(R"([{"label":"Ђ","amount":10},{"label":"Ђ","amount":10}])")
                                   << 20.0 << QStringList{"advancePayment[1].label=2310"};
    // 200 are to be signed and 150 were paid. The split itself is fine, so the error names the
    // payment.
    QTest::newRow("paid less than the advance") << QByteArray(R"([{"label":"Ђ","amount":200}])") << 150.0
                                                << QStringList{"payment=2805"};
    QTest::newRow("nothing") << QByteArray(R"([{"label":"Ђ","amount":0}])") << 0.0
                             << QStringList{"advancePayment=2805"};
    QTest::newRow("no list") << QByteArray(R"({"label":"Ђ","amount":10})") << 10.0
                             << QStringList{"advancePayment=2806"};
    QTest::newRow("an amount that is no number") << QByteArray(R"([{"label":"Ђ","amount":"10"}])") << 10.0
                                                 << QStringList{"advancePayment[0].amount=2806"};
}

// Compares the complete list of errors, then makes sure that the refusal left nothing behind.
void TstStandinFaults::advanceOutsideItsOrderIsRefused()
{
    QFETCH(QByteArray, split);
    QFETCH(double, paid);
    QFETCH(QStringList, errors);
    const auto answer = call("POST", QStringLiteral("invoices"), advance(rec::parse(split), paid));
    QCOMPARE(answer->status(), 400);
    QCOMPARE(propertiesOf(answer->json()), errors);
    QVERIFY(m_standin->state().journal.isEmpty());
    QCOMPARE(m_standin->state().totalCounter, 1056);
}

// Two advances pay part of the order each, then the final receipt pays the rest and closes
// them: the money adds up to the order once, and nothing can close or continue them again.
void TstStandinFaults::laterAdvancesAndTheFinalReceiptCloseTheOrder()
{
    // The first advance takes 250 of 519. Its signing time is needed below, so the whole answer is
    // kept and not just the number.
    const Json firstResult = call("POST", QStringLiteral("invoices"),
                                  advance(parts({{"Ђ", 200}, {"Е", 50}}), 250))->json();
    const QString first = rec::text(firstResult, "invoiceNumber");
    // Names the first advance by number and signing time. Its 180 is exactly what was left under
    // Ђ, 380 - 200.
    const auto second = call("POST", QStringLiteral("invoices"),
                             advance(parts({{"Ђ", 180}}), 180, first.toStdString(), firstResult["sdcDateTime"]));
    QVERIFY2(second->status() == 200, second->body().constData());
    const QString secondNumber = rec::text(second->json(), "invoiceNumber");
    QCOMPARE(second->json()["totalAmount"].get<double>(), 180.0);

    Json entry = advanceEntry(secondNumber);
    // The last advance carries the totals of the whole chain, 250 + 180, while its own receipt
    // above shows 180.
    QCOMPARE(entry["advancePaidTotalAmount"].get<double>(), 430.0);
    QCOMPARE(entry["advanceTaxTotalAmount"].get<double>(), 67.88); // 33.33 + 4.55 + 30.00
    // 519 - 430 = 89.
    QCOMPARE(entry["advanceRemainingAmount"].get<double>(), 89.0);
    QCOMPARE(entry["advanceRemainingByTax"], parts({{"Ђ", 0}, {"Е", 89}}));
    // Reading the first advance still gives its own total; later advances do not change it.
    QCOMPARE(advanceEntry(first)["advancePaidTotalAmount"].get<double>(), 250.0);

    // The order owes 89, all under Е; the first advance is no longer the order's last.
    const auto tooMuch = call("POST", QStringLiteral("invoices"),
                              advance(parts({{"Е", 90}}), 90, secondNumber.toStdString()));
    // 90 is above the 89 left under Е and above the 89 left in all, so both limits are reported.
    QCOMPARE(propertiesOf(tooMuch->json()), (QStringList{"advancePayment[0].amount=2805", "advancePayment=2805"}));
    // The amount would fit, so the refusal comes from the receipt it names: a chain can be
    // continued only from its last advance.
    const auto branch = call("POST", QStringLiteral("invoices"), advance(parts({{"Е", 10}}), 10, first.toStdString()));
    QCOMPARE(propertiesOf(branch->json()), QStringList{"referentDocumentNumber=2805"});
    // 269 is what the first advance alone would leave open, so the amount is no reason to refuse;
    // the only objection is that a later advance exists.
    const auto notLast = call("POST", QStringLiteral("invoices/final"), finalReceipt(first, Json::array({payment(269)})));
    QCOMPARE(propertiesOf(notLast->json()), QStringList{"advanceLastInvoiceNumber=2805"});
    // The three refused attempts have left nothing in the journal.
    QCOMPARE(m_standin->state().journal.size(), 2);

    const auto closing = call("POST", QStringLiteral("invoices/final"), finalReceipt(secondNumber, Json::array({payment(89)})));
    QVERIFY2(closing->status() == 200, closing->body().constData());
    const Json result = closing->json();
    // The final receipt is signed for the whole order, not for the 89 paid now; the advances
    // appear in its text as already paid.
    QCOMPARE(result["totalAmount"].get<double>(), 519.0);
    const QString journal = rec::text(result, "journal");
    QVERIFY(journal.contains(QStringLiteral("ПРОМЕТ ПРОДАЈА")));
    QCOMPARE(receiptValue(journal, QStringLiteral("Плаћено авансом:")), QStringLiteral("430,00"));
    QCOMPARE(receiptValue(journal, QStringLiteral("ПДВ на аванс:")), QStringLiteral("67,88"));
    QCOMPARE(receiptValue(journal, QStringLiteral("Преостало за плаћање:")), QStringLiteral("89,00"));
    // 89 was paid for 89, so there is no line for change.
    QVERIFY(!journal.contains(QStringLiteral("Повраћај:")));
    // A copy of the entry, so the checks below do not depend on the journal staying as it is.
    const Json finalEntry = m_standin->state().journal.last();
    QCOMPARE(finalEntry["invoiceRequest"]["invoiceType"], "Normal");
    // The final receipt refers to the last advance, although the request named it in a different
    // field.
    QCOMPARE(rec::text(finalEntry["invoiceRequest"], "referentDocumentNumber"), secondNumber);
    QCOMPARE(finalEntry["advancePaid"].get<double>(), 430.0);
    QCOMPARE(finalEntry["advanceTax"].get<double>(), 67.88);
    QCOMPARE(rec::text(finalEntry, "advanceLastInvoiceNumber"), secondNumber);

    // Closed: a second final receipt and a further advance are refused.
    const auto again = call("POST", QStringLiteral("invoices/final"), finalReceipt(secondNumber, Json::array({payment(89)})));
    QCOMPARE(again->status(), 400);
    QVERIFY2(rec::text(again->json(), "message").contains(QStringLiteral("closed")), again->body().constData());
    QCOMPARE(propertiesOf(again->json()), QStringList{"advanceLastInvoiceNumber=2805"});
    const auto after = call("POST", QStringLiteral("invoices"), advance(parts({{"Е", 10}}), 10, secondNumber.toStdString()));
    QCOMPARE(propertiesOf(after->json()), QStringList{"referentDocumentNumber=2805"});
    // Two advances and one final receipt; the attempts after closing add nothing.
    QCOMPARE(m_standin->state().journal.size(), 3);
}

void TstStandinFaults::finalReceiptPaysOnlyTheRemainder_data()
{
    // Both routes close an advance and must follow the same rules, so the rows in the loop are
    // made once for each route and differ only in the path.
    QTest::addColumn<QString>("route"); // invoices/final, or invoices with a sale naming it
    QTest::addColumn<QString>("names"); // the receipt the final one names
    QTest::addColumn<double>("paid");
    QTest::addColumn<bool>("wholeOrder");
    QTest::addColumn<QStringList>("errors"); // empty: signed
    for (const QString route : {QStringLiteral("invoices/final"), QStringLiteral("invoices")}) {
        // The row names are built from this while it is still in scope; addRow formats them right
        // away.
        const QByteArray tag = route.toLatin1();
        QTest::addRow("%s: exactly the remainder", tag.constData()) << route << "advance" << 269.0 << true << QStringList{};
        QTest::addRow("%s: above the remainder gives change", tag.constData()) << route << "advance" << 300.0 << true << QStringList{};
        // 0.01 below the remainder of 269, the smallest shortfall there can be in two decimals.
        QTest::addRow("%s: short of the remainder", tag.constData())
            << route << "advance" << 268.99 << true << QStringList{"payment=2805"};
        // With wholeOrder off the sale is the milk alone, 139, which is less than the 250 already
        // paid in advance.
        QTest::addRow("%s: the advance paid more than the sale", tag.constData())
            << route << "advance" << 0.0 << false << QStringList{"items=2805"};
        QTest::addRow("%s: an unknown receipt", tag.constData())
            << route << "unknown" << 519.0 << true << QStringList{"advanceLastInvoiceNumber=2805"};
        QTest::addRow("%s: a sale, no advance", tag.constData())
            << route << "sale" << 519.0 << true << QStringList{"advanceLastInvoiceNumber=2805"};
    }
    // Has no counterpart in the loop: on the invoices path, closingSale leaves an empty number
    // out, and the body would then be a plain sale.
    QTest::newRow("invoices/final: no number")
        << QStringLiteral("invoices/final") << "none" << 519.0 << true << QStringList{"advanceLastInvoiceNumber=2800"};
}

// Issues an advance and an ordinary sale first, in every row, so the journal holds two receipts
// before the closing attempt. The row then picks which receipt to name, what to pay and whether to
// sell the whole order.
void TstStandinFaults::finalReceiptPaysOnlyTheRemainder()
{
    QFETCH(QString, route);
    QFETCH(QString, names);
    QFETCH(double, paid);
    QFETCH(bool, wholeOrder);
    QFETCH(QStringList, errors);
    const QString advanceNumber = issued(advance(parts({{"Ђ", 200}, {"Е", 50}}), 250));
    const QString saleNumber = issued(sale());
    // "none" ends up as an empty string. The unknown number has the form of a real one, but no
    // receipt has been issued under it.
    const QString named = names == u"advance" ? advanceNumber
        : names == u"sale"                    ? saleNumber
        : names == u"unknown"                 ? QStringLiteral("K7MQ2X9D-K7MQ2X9D-9999")
                                              : QString();
    const Json items = wholeOrder ? orderLines() : Json::array({line("Млеко 2,8% 1 л /ком", 1, 139, "Е")});
    const Json payments = Json::array({payment(paid)});
    const auto answer = call("POST", route,
                             route == u"invoices" ? closingSale(named, payments, items) : finalReceipt(named, payments, items));
    if (!errors.isEmpty()) {
        QCOMPARE(answer->status(), 400);
        QCOMPARE(propertiesOf(answer->json()), errors);
        QCOMPARE(m_standin->state().journal.size(), 2);
        // A refused attempt must leave the advance open, or the customer could no longer close it
        // with a correct payment.
        QVERIFY(!m_standin->state().advanceClosedBy.contains(advanceNumber));
        return;
    }
    QVERIFY2(answer->status() == 200, answer->body().constData());
    // Rows that are signed always sell the whole order, so the total is 519 whatever was paid now.
    QCOMPARE(answer->json()["totalAmount"].get<double>(), 519.0);
    const QString journal = rec::text(answer->json(), "journal");
    // Change is printed only when more than the remainder was paid: 300 leaves 31 to give back,
    // 269 leaves nothing.
    QCOMPARE(journal.contains(QStringLiteral("Повраћај:")), paid > 269);
    // The advance is recorded as closed by exactly this receipt.
    QCOMPARE(m_standin->state().advanceClosedBy.value(advanceNumber), rec::text(answer->json(), "invoiceNumber"));
}

// Runs the tests under a QCoreApplication, which provides the event loop the sockets need without
// requiring a display. The class has Q_OBJECT in a .cpp file, so the moc output has to be included
// below it.
QTEST_GUILESS_MAIN(TstStandinFaults)
#include "tst_standin_faults.moc"
