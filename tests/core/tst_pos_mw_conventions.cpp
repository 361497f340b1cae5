// The failure conventions, each proven on a real endpoint against the stand-in, and the
// URL rules every endpoint shares.
#include "pos_mw_test_support.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/pos_mw_e_documents.h"
#include "core/middleware/pos_mw_gateway.h"

#include <QTest>

#include <functional>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

namespace {

const QByteArray kJsonError = R"({"message":"x","statusCode":1500})";
const QByteArray kHtml = "<html><body>Bad gateway</body></html>";

// How a row's request fails.
enum class Failure { Json, Html, Timeout, Down, Garbled };

// What an endpoint's caller got: the value said "failed", or what it threw.
struct CallResult
{
    // Stays false when the call threw, so it has to be read together with error: neither set means
    // the endpoint reported success.
    bool failedByValue = false;
    std::exception_ptr error;
};

// Runs the task to its end and keeps the value's verdict apart from the exception. The predicate
// runs only when there is a value, so a throwing endpoint gives failedByValue false with error
// set. Calls that pass a lambda must name T, since a lambda cannot be deduced as a std::function
// parameter.
template<typename T>
CallResult resultOf(QCoro::Task<T> task, std::function<bool(const T &)> failed)
{
    // Moved because a QCoro task cannot be copied.
    Outcome<T> r = outcome(std::move(task));
    return CallResult{r.value && failed(*r.value), r.error};
}

// A task without a value can report failure only by throwing, so failedByValue is fixed to false.
CallResult resultOf(QCoro::Task<> task)
{
    return CallResult{false, outcome(std::move(task)).error};
}

// Judges an optional by whether it holds something, not by what it holds: an image of zero bytes
// is still a value, std::nullopt is the failure.
template<typename T>
std::function<bool(const T &)> isEmptyValue()
{
    return [](const T &value) {
        return !value;
    };
}

// Endpoints of each family that put a caller's value into the path, called with it.
CallResult callWithPathValue(const QString &function, const QString &value)
{
    // For endpoints whose failure is a plain false. Where the predicate below returns false
    // outright, no value counts as failure, and a row that must not be sent passes only if the
    // endpoint throws.
    const auto isFalse = [](const bool &ok) {
        return !ok;
    };
    if (function == u"getArticleByUuid")
        return resultOf<std::optional<Article>>(mw::getArticleByUuid(value),
                                                isEmptyValue<std::optional<Article>>());
    // The value goes in through the record's uuid, so the table also covers endpoints that take
    // the path segment from a field and not from an argument of its own.
    if (function == u"addArticle") {
        Article article;
        article.uuid = value;
        return resultOf<Article>(mw::addArticle(article, true),
                                 [](const Article &) { return false; });
    }
    if (function == u"deleteArticle")
        return resultOf(mw::deleteArticle(value));
    if (function == u"getArticleImage")
        return resultOf<std::optional<QByteArray>>(mw::getArticleImage(value),
                                                   isEmptyValue<std::optional<QByteArray>>());
    if (function == u"uploadArticleImage")
        return resultOf<bool>(mw::uploadArticleImage(value, "png"), isFalse);
    if (function == u"deleteArticleImage")
        return resultOf<bool>(mw::deleteArticleImage(value), isFalse);
    if (function == u"updateCategory") {
        Category category;
        category.uuid = value;
        return resultOf<Category>(mw::updateCategory(category),
                                  [](const Category &) { return false; });
    }
    if (function == u"deleteCategory")
        return resultOf<bool>(mw::deleteCategory(value), isFalse);
    if (function == u"addClient") {
        Client client;
        client.uuid = value;
        return resultOf<bool>(mw::addClient(client, true), isFalse);
    }
    if (function == u"deleteClient")
        return resultOf<bool>(mw::deleteClient(value), isFalse);
    if (function == u"getReport")
        return resultOf<Json>(mw::getReport(value, Json::object()),
                              [](const Json &) { return false; });
    // The value under test is the middle argument; 7 and "c" are fillers the checks never look at.
    if (function == u"changeSalesInvoiceStatus")
        return resultOf<bool>(mw::changeSalesInvoiceStatus(7, value, QStringLiteral("c")), isFalse);
    if (function == u"changePurchaseInvoiceStatus")
        return resultOf(mw::changePurchaseInvoiceStatus(7, value, QStringLiteral("c")));
    if (function == u"getTransaction")
        return resultOf<TransactionResponse>(mw::getTransaction(value),
                                             [](const TransactionResponse &) { return false; });
    if (function == u"getDeliveryNote")
        return resultOf<QByteArray>(
            mw::getDeliveryNote(value, QStringLiteral("Pdf"), QStringLiteral("A4")),
            [](const QByteArray &) { return false; });
    // Ends the whole run, so a misspelt name in the table cannot pass as an endpoint that behaved.
    // qFatal does not come back, which is why no return follows.
    qFatal("no such endpoint in the table");
}

// A failing success body of one endpoint, by convention letter and name.
std::exception_ptr readFailureOf(const QString &function)
{
    // The arguments here must fit the path in the test's row, or the fault is set for a request
    // that never comes: "X1" belongs to invoices/X1 and 1 to positions/1. Only the exception is
    // passed on; a returned value or error record is dropped.
    if (function == u"getTransaction")
        return outcome(mw::getTransaction(QStringLiteral("X1"))).error;
    if (function == u"getSettings")
        return outcome(mw::getSettings()).error;
    if (function == u"getPosition")
        return outcome(mw::getPosition(1)).error;
    if (function == u"getCategories")
        return outcome(mw::getCategories()).error;
    if (function == u"getDevice")
        return outcome(mw::getDevice()).error;
    if (function == u"sendSupportReport")
        return outcome(mw::sendSupportReport(QStringLiteral("x"))).error;
    if (function == u"getCertificate")
        return outcome(mw::getCertificate()).error;
    qFatal("no such endpoint in the table");
}

} // namespace

// Lets QTest keep the type in a data column. It stands outside the anonymous namespace because the
// macro specialises a Qt template, which must be done at global scope.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(std::function<void()>)

class TstPosMwConventions : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;

private Q_SLOTS:
    // QTest calls this before every row of a table, not once per test function, so one row's fault
    // cannot answer the next row's request.
    void init() { m_session = std::make_unique<StandinSession>(); }
    // Runs after a failed row too, so the session is gone before init builds the next one.
    void cleanup() { m_session.reset(); }

    // Crosses seven letters with five kinds into 35 rows, named for instance "T json" or "U
    // garbled". A new letter also needs an entry in paths and a case in the switch; without the
    // entry, value() hands back an empty path and method.
    void failureConventions_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<Failure>("kind");
        const std::pair<const char *, Failure> kinds[]
            = {{"json", Failure::Json}, {"html", Failure::Html}, {"timeout", Failure::Timeout},
               {"down", Failure::Down}, {"garbled", Failure::Garbled}};
        for (const QChar letter : QStringLiteral("TEBNRHU")) {
            for (const auto &[name, kind] : kinds)
                QTest::addRow("%c %s", letter.toLatin1(), name) << letter << kind;
        }
    }
    // Sets the fault for the row's kind, works out what the caller should learn, then calls the
    // one endpoint that stands for the letter. httpStatus is the status the failure is reported
    // with, which need not be the one on the wire: a garbled 200 is reported as 500.
    void failureConventions()
    {
        QFETCH(QChar, letter);
        QFETCH(Failure, kind);
        StandinSession &s = *m_session;
        // The endpoint of each letter and its relative path.
        const QHash<QChar, std::pair<QString, QByteArray>> paths{
            {u'T', {QStringLiteral("invoices/X1"), "GET"}},
            {u'E', {QStringLiteral("settings"), "GET"}},
            {u'B', {QStringLiteral("device/drawer/open"), "GET"}},
            {u'N', {QStringLiteral("positions/1"), "GET"}},
            {u'R', {QStringLiteral("device"), "GET"}},
            {u'H', {QStringLiteral("device/token"), "GET"}},
            {u'U', {QStringLiteral("device/"), "GET"}}};
        const auto [path, method] = paths.value(letter);
        int httpStatus = 0;
        // The body says 1500 while the reply's status is 400, so the checks can tell which number
        // reached the caller: an error record shows 1500, an HttpException 400.
        if (kind == Failure::Json) {
            s.fault(path, method, 400, kJsonError);
            httpStatus = 400;
        } else if (kind == Failure::Html) {
            s.fault(path, method, 502, kHtml);
            httpStatus = 502;
        } else if (kind == Failure::Timeout) {
            // Only this row waits for the time-out: 60 s becomes 240 ms, the answer comes after 1 s.
            timeouts::setScaleForTests(0.004);
            // Status and body are left open, so this row is about the delay alone: 1000 ms against
            // a limit of 240 ms.
            s.fault(path, method, std::nullopt, std::nullopt, 1000);
            httpStatus = 408;
        } else if (kind == Failure::Down) {
            s.pointAtNothing();
            httpStatus = 500;
        } else {
            s.fault(path, method, 200, QByteArray("ok \xff\xfe")); // no UTF-8
            httpStatus = 500;
        }
        // How the request ended, as the caller learns it from the failure.
        const HttpOutcome expectedOutcome = kind == Failure::Timeout ? HttpOutcome::timedOut
            : kind == Failure::Down                                  ? HttpOutcome::notSent // refused: it never left
            : kind == Failure::Garbled                               ? HttpOutcome::unreadableReply
                                                               : HttpOutcome::answered;
        // What an error record must say for this kind; E knows no HTTP status.
        const auto checkRecord = [&](const ErrorResponse &e, bool withHttpStatus) {
            // By default a failing QCOMPARE returns from this lambda only, so the case that called
            // it runs on; the row is still marked as failed.
            if (kind == Failure::Json) {
                QCOMPARE(e.message, QStringLiteral("x"));
                QCOMPARE(e.statusCode, std::optional<qint64>(1500));
            } else if (kind == Failure::Html) {
                QCOMPARE(e.message, QString::fromLatin1(kHtml));
                // The page names no status code, so T fills in the 502 of the reply and E leaves
                // the field empty.
                QCOMPARE(e.statusCode, withHttpStatus ? std::optional<qint64>(502) : std::nullopt);
            } else if (kind == Failure::Timeout) {
                QCOMPARE(e.message, QStringLiteral("Timeout"));
                // A time-out carries 408 with T and E alike, so withHttpStatus plays no part here.
                QCOMPARE(e.statusCode, std::optional<qint64>(408));
            } else { // the routine's own failure text
                QVERIFY2(e.message.startsWith(QStringLiteral("Error: ")), qPrintable(e.message));
                QCOMPARE(e.statusCode, withHttpStatus ? std::optional<qint64>(500) : std::nullopt);
            }
            QCOMPARE(e.outcome, expectedOutcome);
        };

        // Capturing has to start before the call, as the R and H cases read the last line it
        // logged.
        LogCapture log;
        switch (letter.unicode()) {
        case u'T': {
            const auto r = outcome(mw::getTransaction(QStringLiteral("X1")));
            const auto error = r.errorAs<ErrorException>();
            QVERIFY(error);
            checkRecord(error->errorResponse(), true);
            // Code that knows only std::exception must read the same text as code that takes the
            // record.
            QCOMPARE(QString::fromUtf8(error->what()), error->errorResponse().message);
            break;
        }
        case u'E': {
            const auto r = outcome(mw::getSettings());
            QVERIFY(!r.error); // E never throws, whatever the body
            QVERIFY(std::holds_alternative<ErrorResponse>(*r.value));
            checkRecord(std::get<ErrorResponse>(*r.value), false);
            break;
        }
        case u'B':
            // A bare false is all the caller gets, so the five kinds look alike here, as they do
            // for the empty value of N.
            QCOMPARE(valueOf(mw::getOpenDrawer()), false);
            break;
        case u'N':
            QVERIFY(!valueOf(mw::getPosition(1)));
            break;
        case u'R': {
            const auto r = outcome(mw::getDevice());
            const auto retry = r.errorAs<mw::RetrySignal>();
            QVERIFY(retry);
            // The text is the same for every kind, so the test takes the status from the log line.
            // For the html row that line begins with "Status:", the URL and " 502 ".
            QCOMPARE(QString::fromUtf8(retry->what()), QStringLiteral("Error, retry!"));
            QCOMPARE(retry->outcome(), expectedOutcome);
            QVERIFY(log.lines.last().startsWith(QStringLiteral("Status:") + mw::url(path) + u' '
                                                + QString::number(httpStatus) + u' '));
            break;
        }
        case u'H': {
            const auto r = outcome(mw::getDeviceToken());
            const auto error = r.errorAs<HttpException>();
            QVERIFY(error);
            // The HTTP status itself: the json row reads 400 here, not the 1500 of its body.
            QCOMPARE(error->response().status, httpStatus);
            QCOMPARE(error->outcome(), expectedOutcome);
            QVERIFY(log.lines.last().startsWith(QStringLiteral("Status:") + mw::url(path)));
            break;
        }
        case u'U': {
            // The body whatever the status; a body that is no map becomes a printer status
            // that carries the reply.
            const Json status = valueOf(mw::getStatus());
            if (kind == Failure::Json) {
                // The 400 body is a map and comes through as it is, so a caller can get a map
                // without "printerStatus".
                QCOMPARE(status, rec::parse(kJsonError));
            } else if (kind == Failure::Timeout) {
                QCOMPARE(rec::text(status, "message"), QStringLiteral("Timeout"));
            } else {
                // Three kinds end here. HTML gives status 502 with the page as description; a
                // refused connection and a garbled body both give 500 and a text that starts with
                // "Error: ".
                const Json &printer = status.at("printerStatus");
                QCOMPARE(printer.at("status").get<int>(), httpStatus);
                QVERIFY(rec::text(printer, "description")
                            .startsWith(kind == Failure::Html ? QString::fromLatin1(kHtml)
                                                        : QStringLiteral("Error: ")));
            }
            break;
        }
        }
    }

    // A success reply that does not read as the record fails with the reply, marked
    // unreadable; callers that catch JsonReadError still do.
    void successBodyThatIsNotTheRecordFails_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        // Sound JSON of the wrong shape and text that is no JSON at all must end in the same
        // exception, so the table mixes both.
        QTest::newRow("N, list for a record")
            << "getPosition"
            << "positions/1" << QByteArray("GET") << QByteArray("[1,2]");
        QTest::newRow("T, text for a map")
            << "getTransaction"
            << "invoices/X1" << QByteArray("GET") << QByteArray(R"("x")");
        QTest::newRow("T, no JSON") << "getCategories"
                                    << "articles/categories" << QByteArray("GET") << kHtml;
        // E returns an error record for a failed request, even for a 200 whose bytes are no UTF-8.
        // A 200 with readable text that is no JSON is different: here it throws.
        QTest::newRow("E, no JSON") << "getSettings"
                                    << "settings" << QByteArray("GET") << kHtml;
        QTest::newRow("R, list for a map") << "getDevice"
                                           << "device" << QByteArray("GET") << QByteArray("[]");
        QTest::newRow("support report, no map")
            << "sendSupportReport"
            << "device/backup" << QByteArray("POST") << QByteArray("[]");
        // JSON null parses without trouble but is no map, so it must not pass as an empty
        // certificate.
        QTest::newRow("certificate, null")
            << "getCertificate"
            << "certificate" << QByteArray("GET") << QByteArray("null");
    }
    void successBodyThatIsNotTheRecordFails()
    {
        QFETCH(QString, function);
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        m_session->fault(path, method, 200, body);
        // Wrapped in an Outcome without a value just to use errorAs on the bare exception.
        const Outcome<std::monostate> r{std::nullopt, readFailureOf(function)};
        QVERIFY(r.errorAs<JsonReadError>());
        const auto unreadable = r.errorAs<UnreadableReplyError>();
        QVERIFY(unreadable);
        QCOMPARE(unreadable->outcome(), HttpOutcome::unreadableReply);
        // The exception keeps the true status and the whole body, so a caller can still show or
        // log what arrived.
        QCOMPARE(unreadable->response().status, 200);
        QCOMPARE(unreadable->response().text().toUtf8(), body);
    }

    // A path value that URL normalisation would turn into another resource is never sent:
    // the call fails by its convention. Ordinary values still travel as one segment.
    void pathValuesThatLeaveTheirSegmentAreNeverSent_data()
    {
        // Fifteen endpoints with six values each give 90 rows. "." and ".." would be resolved away
        // and "" leaves no segment at all, while "..a" merely begins with dots and is an ordinary
        // name.
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sent");
        for (const char *function :
             {"getArticleByUuid", "addArticle", "deleteArticle", "getArticleImage",
              "uploadArticleImage", "deleteArticleImage", "updateCategory", "deleteCategory",
              "addClient", "deleteClient", "getReport", "changeSalesInvoiceStatus",
              "changePurchaseInvoiceStatus", "getTransaction", "getDeliveryNote"}) {
            for (const char *value : {"", ".", ".."})
                QTest::addRow("%s \"%s\"", function, value) << function << value << false;
            for (const char *value : {"a/b", "x y", "..a"})
                QTest::addRow("%s \"%s\"", function, value) << function << value << true;
        }
    }
    void pathValuesThatLeaveTheirSegmentAreNeverSent()
    {
        QFETCH(QString, function);
        QFETCH(QString, value);
        QFETCH(bool, sent);
        StandinSession &s = *m_session;
        const CallResult result = callWithPathValue(function, value);
        const QList<StandinRequest> received = s.standin.receivedRequests();
        if (sent) {
            // The segment is compared whole and decoded: "a/b" sent with a bare slash would arrive
            // as "a" and "b", and the check would fail.
            QCOMPARE(received.size(), 1);
            QVERIFY2(received.first().segments.contains(value),
                     qPrintable(received.first().segments.join(u'|')));
            return;
        }
        QVERIFY(received.isEmpty());
        const Outcome<std::monostate> thrown{std::nullopt, result.error};
        // An endpoint that throws must say the request was not sent; one that returns must give
        // its failure value. A call that ends as a plain success meets neither and fails the last
        // check.
        if (const auto error = thrown.errorAs<ErrorException>()) {
            QCOMPARE(error->outcome(), HttpOutcome::notSent);
            QVERIFY2(error->errorResponse().message.contains(QStringLiteral("not sent")),
                     error->what());
        } else {
            QVERIFY2(!result.error, "an exception other than ErrorException");
            QVERIFY(result.failedByValue);
        }
    }

    void pathValuesAreOneSegmentAndQueryValuesArriveUnchanged()
    {
        StandinSession &s = *m_session;
        // Unescaped, the slash would split the segment, "?" would start the query and "#" the
        // fragment, so the server would see only part of the number.
        const QString number = QStringLiteral("A/B 1+č?#");
        outcome(mw::getTransaction(number, {.receiptLayout = QStringLiteral("A4&x=1")}));
        QCOMPARE(s.last().segments, (QStringList{QStringLiteral("invoices"), number}));
        // With a bare "&" this would arrive as receiptLayout=A4 and a separate x=1, hence the
        // check that there is no x.
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("receiptLayout"), QUrl::FullyDecoded),
                 QStringLiteral("A4&x=1"));
        QVERIFY(!s.last().query.hasQueryItem(QStringLiteral("x")));

        // Plain values travel as they are.
        QCOMPARE(mw::pathSegment(QStringLiteral("AB12CD34-AB12CD34-7_x.y~z")),
                 QStringLiteral("AB12CD34-AB12CD34-7_x.y~z"));
        // The plus is escaped because form-style readers take a bare "+" in a query for a blank;
        // the dot needs no escape and stays.
        QCOMPARE(mw::queryValue(QStringLiteral("a+b&c@x.rs")), QStringLiteral("a%2Bb%26c%40x.rs"));
    }

    // No items give an empty string and not "?properties=", so the result can be appended to a
    // path without asking first.
    void propertiesQuery_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("query");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{"invoice"} << QStringLiteral("?properties=invoice");
        QTest::newRow("two, no blanks")
            << QStringList{"price", "qty"} << QStringLiteral("?properties=price,qty");
    }
    void propertiesQuery()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, query);
        QCOMPARE(mw::propertiesQuery(items), query);
    }

    // A POST that creates money or a document leaves once, even when the connection closes
    // before its answer (Qt would send a body it can rewind again by itself). The gateway's
    // start is asked once more under the same RequestId, which the middleware answers from
    // the first one.
    void creatingRequestsLeaveOnce_data()
    {
        using Call = std::function<void()>;
        QTest::addColumn<QString>("path");
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("requests");
        QTest::newRow("work order") << QStringLiteral("orders") << Call([] {
            OrderRequest order;
            (void)valueOf(mw::printOrder(order));
        }) << 1;
        QTest::newRow("deposit") << QStringLiteral("financial/deposit")
                                 << Call([] { (void)valueOf(mw::postDeposit(Json{{"amount", 100.0}})); }) << 1;
        QTest::newRow("withdrawal") << QStringLiteral("financial/withdraw")
                                    << Call([] { (void)valueOf(mw::postWithdraw(Json{{"amount", 100.0}})); }) << 1;
        QTest::newRow("e-invoice") << QStringLiteral("efaktura/sales-invoice")
                                   << Call([] { (void)valueOf(mw::printEInvoice(Json{{"invoiceNumber", "F-1"}})); }) << 1;
        // Two here: the POST whose answer is lost and the one repeat.
        QTest::newRow("instant payment start") << QStringLiteral("zelp/payment")
                                               << Call([] { (void)valueOf(mw::ipsGatewayPayment(std::nullopt, 10)); }) << 2;
    }
    void creatingRequestsLeaveOnce()
    {
        using Call = std::function<void()>;
        QFETCH(QString, path);
        QFETCH(Call, call);
        QFETCH(int, requests);
        StandinSession &s = *m_session;
        StandinFault dropped;
        dropped.path = path;
        dropped.method = "POST";
        dropped.drop = true; // handled, then the connection closes without an answer
        s.standin.addFault(dropped);
        call();
        QList<StandinRequest> sent;
        for (const StandinRequest &r : s.standin.receivedRequests())
            if (r.method == "POST" && r.path == path)
                sent.append(r);
        // The size comes first, as first() and last() need a list that is not empty.
        QCOMPARE(sent.size(), requests);
        // With one request this compares it with itself. It matters for the row with two, where a
        // new RequestId would make the repeat a separate payment.
        QCOMPARE(sent.first().header("RequestId"), sent.last().header("RequestId"));
    }
};

// Starts a QCoreApplication, whose event loop the network calls need, without a GUI. The moc
// include after it is required because the Q_OBJECT class sits in a .cpp file.
QTEST_GUILESS_MAIN(TstPosMwConventions)
#include "tst_pos_mw_conventions.moc"
