// The stand-in middleware over real HTTP and WebSocket on 127.0.0.1.
#include "mw_standin.h"
#include "support/test_standin.h"
#include "standin_fiscal.h"
#include "standin_grown_shop.h"
#include "standin_json.h"
#include "standin_numbers.h"

#include "core/models/json_rules.h"
#include "core/text/money.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QWebSocket>

#include <memory>

// Runs a fresh middleware server on a free local port for each test and data row, talks to it as a
// client would, and compares the answers with what the server's state holds. An invoice test takes
// goodInvoice(), changes a field or two, wraps it with issuing(), posts it and reads the returned
// Answer. Counters and journal start from the fixture, so the first receipt of a test has total
// number 1057, and the order of posts inside a test decides the numbers that follow. The calls
// wait by running the event loop, with time limits, so a silent server fails a test instead of
// hanging it.
Q_DECLARE_METATYPE(QList<standin_fiscal::Line>)

namespace {

// The body is kept as raw bytes because some tests expect text that is no JSON. The status stays 0
// when no HTTP answer came at all. json() parses anew on each call and returns a temporary, so
// keep a copy before holding references into it.
struct Answer
{
    int status = 0;
    QByteArray body;
    Json json() const { return rec::parse(body); }
};

// The total defaults to quantity × unitPrice. Pass it when the two differ, as with a folded
// discount: 10 × 84.99 is 849.90, but the line carries 849.915.
Json line(const char *name, double quantity, double unitPrice, const QStringList &labels,
          std::optional<double> total = std::nullopt)
{
    Json item = Json::object();
    item["name"] = name;
    item["quantity"] = quantity;
    item["unitPrice"] = unitPrice;
    item["labels"] = rec::out(labels);
    item["totalAmount"] = total.value_or(quantity * unitPrice);
    return item;
}

Json payment(double amount, const char *type = "Cash")
{
    return Json{{"amount", amount}, {"paymentType", type}};
}

// An invoice request in the client's form: 2 × 190 under Ђ and 139 under Е, paid in cash.
Json goodInvoice()
{
    Json invoice = Json::object();
    invoice["dateAndTimeOfIssue"] = nullptr;
    invoice["cashier"] = "Јелена Јовановић";
    invoice["buyerId"] = nullptr;
    invoice["invoiceType"] = "Normal";
    invoice["transactionType"] = "Sale";
    // The items come to 380 + 139 = 519, so 600 in cash leaves 81 of change. A refund may not pay
    // out more than its total, so tests that refund put 519 here.
    invoice["payment"] = Json::array({payment(600)});
    invoice["referentDocumentNumber"] = nullptr;
    invoice["referentDocumentDT"] = nullptr;
    invoice["options"] = Json{{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}};
    invoice["items"] = Json::array({line("Кулен /кг", 2, 190, {"Ђ"}), line("Млеко 2,8% 1 л /ком", 1, 139, {"Е"})});
    return invoice;
}

// Wraps an invoice in the envelope the invoices endpoint takes. The invoice itself goes in
// unchanged, which the journal test relies on when it compares the stored request with the one
// sent.
QByteArray issuing(const Json &invoice)
{
    Json body = Json::object();
    body["language"] = "sr-Cyrl-RS";
    body["invoiceRequest"] = invoice;
    body["invoiceResponse"] = nullptr;
    body["print"] = false;
    body["note"] = nullptr;
    return rec::dumpBytes(body);
}

// Takes the invoice by value, so the caller's copy keeps its null referent fields. Refunds and
// copies are refused without both of these.
Json withReferent(Json invoice)
{
    invoice["referentDocumentNumber"] = "K7MQ2X9D-K7MQ2X9D-1000";
    invoice["referentDocumentDT"] = "2024-03-01T10:00:00.000+01:00";
    return invoice;
}

// Returns the errors of the first entry for the property. A property without an entry gives an
// empty list, so a check for a code fails plainly; a body without modelState throws instead.
QStringList errorsOf(const Json &body, const QString &property)
{
    for (const Json &entry : body.at("modelState")) {
        if (rec::textOr(entry, "property") == property)
            return rec::textList(entry, "errors");
    }
    return {};
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with init() before and cleanup()
// after each data row. A test may therefore change settings, users or counters freely without
// undoing it.
class TestStandin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void testShopIsConsistent();
    void demoShopOfTheProgramLoads();
    void grownShopHasTheSizeAskedAndKeepsItsOwn();
    void grownShopSizeIsReadOnlyAsTwoCounts_data();
    void grownShopSizeIsReadOnlyAsTwoCounts();
    void brokenFixtureIsRefusedAndStateKept();
    void deepOrHugeBodiesAreRefusedInTheErrorShape_data();
    void deepOrHugeBodiesAreRefusedInTheErrorShape();

    void deviceSettingsAndUsersComeFromTheFixture_data();
    void deviceSettingsAndUsersComeFromTheFixture();
    void unknownPathsAndIdsGive404InTheErrorShape_data();
    void unknownPathsAndIdsGive404InTheErrorShape();
    void settingsPostChangesOnlyTheGivenKeys();
    void cashiersAreAddedUpdatedAndDeleted();

    void roundingIsHalfAwayFromZeroOnTheDecimalValue_data();
    void roundingIsHalfAwayFromZeroOnTheDecimalValue();
    void taxesPerLabel_data();
    void taxesPerLabel();
    void goodInvoiceIsFiscalisedAndCountersMoveOn();
    void receiptKindsGetTheirExtensionAndTitle_data();
    void receiptKindsGetTheirExtensionAndTitle();
    void badRequestsGive400WithFieldErrors_data();
    void badRequestsGive400WithFieldErrors();
    void foldedDiscountsAndProformaPaymentsPass_data();
    void foldedDiscountsAndProformaPaymentsPass();
    void journalGivesTheLastAndNumberedReceipts();

    void faultsReplaceTheAnswer_data();
    void faultsReplaceTheAnswer();
    void delayedAnswerFiscalisesAtOnce();
    void clientGivingUpDuringADelayHarmsNothing();
    void controlEndpointSetsFaultsAndResets();
    void apiKeyIsRequiredWhenSet();

    void webSocketAnswersGetAllAndPushesAmounts();
    void webSocketPushesTheUnreadCountsWhenTheyMove();
    void webSocketsAreDroppedOnRequest();
    void theProcessorAnswersOnlyWhereItListens();

private:
    // The private helpers are plain methods and no slots, so Qt Test does not take them for tests.
    Answer send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                const QList<QPair<QByteArray, QByteArray>> &headers = {});
    Answer get(const QString &path) { return send("GET", path); }
    Answer post(const QString &path, const QByteArray &body) { return send("POST", path, body); }
    std::unique_ptr<QWebSocket> openWebSocket();

    // Lives as long as the test object, unlike the server, so connections it keeps open can
    // outlast the server they lead to; cleanup() deals with that.
    QNetworkAccessManager m_nam;
    std::unique_ptr<MwStandin> m_standin;
};

void TestStandin::init()
{
    // Port 0 lets the system choose a free port, so parallel runs do not collide; port() then
    // tells the real one. If a check fails here, Qt Test skips the test function for this row.
    m_standin = std::make_unique<TestShopStandin>();
    QVERIFY(m_standin->listen(0));
    QVERIFY(m_standin->port() != 0);
}

void TestStandin::cleanup()
{
    // The server goes first, then the cached connections to it. Without the second step a later
    // test whose server got the same port could be sent over a dead connection.
    m_standin.reset();
    m_nam.clearConnectionCache();
}

Answer TestStandin::send(const QByteArray &method, const QString &path, const QByteArray &body,
                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // The path is resolved against the base URL, so it must come without a leading slash: a slash
    // would replace the path of the base URL instead of extending it.
    QNetworkRequest request(m_standin->baseUrl().resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json;charset=UTF-8"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // A custom request carries whatever verb the test names, so GET, POST and DELETE share this
    // one path, with or without a body.
    QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished emits no further signal, and waiting for one would cost
    // the whole five seconds. After a timeout the status attribute is missing and reads as 0,
    // which no test expects.
    if (!reply->isFinished())
        finished.wait(5000);
    // The bytes are read before the reply is handed to deleteLater(), as the reply owns them until
    // then.
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

// Gives the caller an open socket, or null when no connection came within five seconds. The caller
// owns it, and letting it go closes the link.
std::unique_ptr<QWebSocket> TestStandin::openWebSocket()
{
    auto socket = std::make_unique<QWebSocket>();
    // The spy is set up before open(), so the signal cannot be missed.
    QSignalSpy connected(socket.get(), &QWebSocket::connected);
    socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/messaging?s=null").arg(m_standin->port())));
    if (!connected.wait(5000))
        return nullptr;
    return socket;
}

// The tests read articles, categories and clients from their shop: every label must be
// one the fiscal processor reports, every category one that exists, every PIN unique.
void TestStandin::testShopIsConsistent()
{
    const StandinState &s = m_standin->state();
    QSet<QString> labels;
    for (const StandinTaxRate &rate : s.taxRates())
        labels.insert(rate.label);
    // The extra parentheses keep the commas of the braces from being read as further arguments of
    // the macro.
    QCOMPARE(labels, (QSet<QString>{"Ђ", "Е", "Г", "А"}));
    QCOMPARE(s.taxRate(QStringLiteral("Ђ"))->rate, 20.0);
    QCOMPARE(s.taxRate(QStringLiteral("Е"))->rate, 10.0);

    // The ids are gathered in a pass of their own, because a category may be listed before its
    // parent.
    QSet<QString> categories;
    for (const Json &category : s.categories)
        categories.insert(rec::text(category, "uuid"));
    for (const Json &category : s.categories) {
        if (const auto parent = rec::optText(category, "parentUuid"))
            QVERIFY2(categories.contains(*parent), qPrintable(rec::text(category, "categoryName")));
    }
    QVERIFY(s.articles.size() >= 30);
    QSet<QString> usedLabels;
    for (const Json &article : s.articles) {
        const QString name = rec::text(article, "name");
        QVERIFY2(categories.contains(rec::text(article, "categoryUuid")), qPrintable(name));
        for (const QString &label : rec::textList(article, "taxGroups")) {
            QVERIFY2(labels.contains(label), qPrintable(name));
            usedLabels.insert(label);
        }
        rec::real(article, "price");
    }
    // The loop has shown that used labels are known ones; equality adds the reverse, that each tax
    // rate has at least one article to test with.
    QCOMPARE(usedLabels, labels);
    QVERIFY(s.clients.size() >= 3);

    QSet<QString> pins;
    for (const Json &user : s.users)
        pins.insert(rec::text(user, "pin"));
    // Equal PINs would collapse into one entry of the set, so the sizes differ as soon as two
    // users share one.
    QCOMPARE(pins.size(), qsizetype(s.users.size()));
    QVERIFY(s.users.size() >= 3);
}

// run.sh serves the demo shop, which no other test loads.
void TestStandin::demoShopOfTheProgramLoads()
{
    QString error;
    // Loads over the running server's state, which init() filled from the tests' own shop;
    // cleanup() throws the server away afterwards.
    QVERIFY2(m_standin->loadFixture(MwStandin::bundledFixturePath(), &error), qPrintable(error));
    QVERIFY(!m_standin->state().articles.empty());
    QVERIFY(!m_standin->state().users.empty());
}

// A large shop for the benches: the fixture's records stay, the generated ones each have a
// code of their own that a scanner reads (a valid EAN-13), the new tiles sell them, a
// search finds them over HTTP, and a reset keeps the size.
void TestStandin::grownShopHasTheSizeAskedAndKeepsItsOwn()
{
    // A copy and not a reference, since growing and resetting may replace the list it comes from.
    const Json ownFirst = m_standin->state().articles.front();
    QString error;
    QVERIFY2(m_standin->growShop(5000, 500, &error), qPrintable(error));
    // The reset comes before the checks, so everything below tests the shop as rebuilt and not
    // just as first grown.
    m_standin->reset();
    const StandinState &s = m_standin->state();
    QCOMPARE(s.articles.size(), std::size_t(5000));
    QCOMPARE(s.articles.front(), ownFirst);
    QSet<QString> codes;
    for (const Json &article : s.articles) {
        // The article's code may be missing or null. value() covers the missing key and
        // is_string() the null, so the lookup that follows finds a text that is there.
        const QString code = QString::fromStdString(article.value("gtin", Json("")).is_string()
                                                        ? article["gtin"].get<std::string>() : std::string());
        // The prefix of the uuid marks the generated articles. The fixture's own are skipped, as
        // their codes need not have 13 digits.
        if (!article.value("uuid", Json("")).get<std::string>().starts_with("6e000000"))
            continue;
        QCOMPARE(code.size(), 13);
        // The first twelve digits weigh 1 and 3 in turn, and the last one fills the sum up to a
        // multiple of ten. For 8690000000012 the sum is 8 + 18 + 9 + 3 = 38, so the check digit is
        // 2. The outer remainder turns 10 into 0 when the sum already ends in 0.
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += code.at(i).digitValue() * (i % 2 ? 3 : 1);
        QCOMPARE(code.at(12).digitValue(), (10 - sum % 10) % 10);
        codes.insert(code);
    }
    // The size asked for is the total, not the number added: the fixture brings 39 articles, so
    // 4961 are generated, and the set proves their codes differ. A change in the number of fixture
    // articles must be followed here and in the search below.
    QCOMPARE(codes.size(), 5000 - 39);
    QCOMPARE(standin_grown_shop::generatedCode(1), QStringLiteral("8690000000012"));

    // The 500 counts the fixture's tiles as well. The last tile is a generated one and must bear
    // the name of the article it sells.
    const Answer tiles = get(QStringLiteral("articles/shortcuts"));
    QCOMPARE(tiles.status, 200);
    QCOMPARE(tiles.json().size(), std::size_t(500));
    QCOMPARE(tiles.json().back()["article"]["name"], tiles.json().back()["name"]);

    // Number 4961 is the last generated article, and its code weighs 75, which gives the check
    // digit 5. Finding exactly one shows that the search covers the grown part of the list.
    const Answer found = post(QStringLiteral("articles/search"),
                              R"({"filter":{"type":"AND","conditions":[{"property":"gtin","op":"==","value":"8690000049615"}]}})");
    QCOMPARE(found.status, 200);
    QCOMPARE(found.json().size(), std::size_t(1));
    QCOMPARE(found.json()[0]["name"], "Артикал 04961"); // the last one made
}

void TestStandin::grownShopSizeIsReadOnlyAsTwoCounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("articles");
    QTest::addColumn<int>("tiles");
    QTest::newRow("articles and tiles") << "5000:500" << true << 5000 << 500;
    // Zero is a valid count for both parts, while a negative number is refused.
    QTest::newRow("none of either") << "0:0" << true << 0 << 0;
    QTest::newRow("one count") << "5000" << false << 0 << 0;
    QTest::newRow("words") << "many:few" << false << 0 << 0;
    QTest::newRow("negative") << "-1:10" << false << 0 << 0;
    // The text is well formed here; the first count is refused for its size alone.
    QTest::newRow("beyond any shop") << "200000:10" << false << 0 << 0;
    QTest::newRow("three parts") << "1:2:3" << false << 0 << 0;
}

void TestStandin::grownShopSizeIsReadOnlyAsTwoCounts()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(int, articles);
    QFETCH(int, tiles);
    int readArticles = 0;
    int readTiles = 0;
    QCOMPARE(standin_grown_shop::readSize(text, &readArticles, &readTiles), read);
    // The counts are compared after a successful read only, so the zeros in the refused rows
    // promise nothing about what the outputs then hold.
    if (read) {
        QCOMPARE(readArticles, articles);
        QCOMPARE(readTiles, tiles);
    }
}

void TestStandin::brokenFixtureIsRefusedAndStateKept()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // Valid JSON with some of the expected sections, so the refusal must come from checking the
    // contents and not from the parser.
    file.write(R"({"device": {}, "settings": {}, "fiscal": {"requestedBy": "SHORT"}})");
    // Closing writes the buffered text to disk, while the temporary file itself stays until the
    // object goes.
    file.close();
    QString error;
    QVERIFY(!m_standin->loadFixture(file.fileName(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!m_standin->loadFixture(QStringLiteral("/nonexistent/shop.json"), &error));
    // Asked over HTTP, the server still has the serial number it started with: neither the
    // half-read file nor the missing one replaced anything.
    QCOMPARE(get(QStringLiteral("device")).json().at("serialNumber"), "DEMO0001");
}

namespace {

// {"x": [[...]]} nesting depth levels in all.
QByteArray nestedBody(int depth)
{
    // The object is the first level, hence depth - 1 brackets: a depth of 64 is one object around
    // 63 arrays. The depth must be at least 2, or the key is left without a value.
    return "{\"x\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + '}';
}

} // namespace

void TestStandin::deepOrHugeBodiesAreRefusedInTheErrorShape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // These two rows pin the limit from both sides: 64 levels are the deepest body accepted, 65
    // the first refused.
    QTest::newRow("64 levels") << nestedBody(64) << 200;
    QTest::newRow("65 levels") << nestedBody(65) << 400;
    // Deep enough to overflow the stack of a recursive reader or writer.
    QTest::newRow("160 KB of nested arrays")
        << "{\"x\":" + QByteArray(80000, '[') + QByteArray(80000, ']') + '}' << 400;
    QTest::newRow("160 KB of unclosed arrays") << QByteArray(160000, '[') << 400;
    // The text holds an escaped quote followed by braces. A depth count that took the quote for
    // the end of the text would go on counting in the wrong place.
    QTest::newRow("brackets inside a text do not count")
        << "{\"x\":\"" + QByteArray(100, '[') + "\\\"{{\"}" << 200;
    // The text alone fills the limit, and the eight characters around it push the body over.
    QTest::newRow("larger than the limit")
        << "{\"x\":\"" + QByteArray(standin_json::kMaxBytes, 'a') + "\"}" << 400;
}

void TestStandin::deepOrHugeBodiesAreRefusedInTheErrorShape()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Settings are a good target because an accepted key is stored there: "x" in the state shows
    // whether the body took effect.
    const Answer answer = post(QStringLiteral("settings"), body);
    QCOMPARE(answer.status, status);
    if (status == 400) {
        const Json error = answer.json();
        QVERIFY(!rec::text(error, "message").isEmpty());
        QCOMPARE(error.at("statusCode"), 400);
        QVERIFY(!m_standin->state().settings.contains("x"));
    } else {
        QVERIFY(m_standin->state().settings.contains("x"));
    }
    // A further request proves that the server survived the body, whichever way it was answered.
    QCOMPARE(get(QStringLiteral("device")).status, 200);
}

void TestStandin::deviceSettingsAndUsersComeFromTheFixture_data()
{
    QTest::addColumn<QString>("path");
    // A JSON pointer into the answer, where a number picks from a list: /2/name is the name of the
    // third user.
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("device") << "device" << "/serialNumber" << QByteArray(R"("DEMO0001")");
    QTest::newRow("device info") << "device" << "/posId" << QByteArray(R"("1234/1.0")");
    // The trailing slash makes this a different endpoint, whose answer carries the printer's
    // state.
    QTest::newRow("device status") << "device/" << "/printerStatus/status" << QByteArray("0");
    QTest::newRow("device token") << "device/token" << "/profile/deviceName" << QByteArray(R"("Каса 1")");
    QTest::newRow("settings") << "settings" << "/pinLength" << QByteArray("4");
    QTest::newRow("settings lists") << "settings" << "/allowedPaymentTypes/0" << QByteArray("1");
    QTest::newRow("users") << "users" << "/2/name" << QByteArray(R"("Никола Илић")");
    QTest::newRow("user by id") << "users/1" << "/isAdmin" << QByteArray("true");
    // Rights travel as one JSON text inside the cashier.
    QTest::newRow("rights as text") << "users/4" << "/accessRights"
                                    << QByteArray(R"("{\"invoice\":{\"invoiceCreate\":true,\"Normal\":false,)"
                                                  R"(\"Proforma\":true,\"Copy\":false,\"Training\":true,)"
                                                  R"(\"Advance\":false,\"Sale\":true,\"Refund\":false},)"
                                                  R"(\"info\":{\"infoView\":true}}")");
}

void TestStandin::deviceSettingsAndUsersComeFromTheFixture()
{
    QFETCH(QString, path);
    QFETCH(QString, pointer);
    QFETCH(QByteArray, expected);
    const Answer answer = get(path);
    QCOMPARE(answer.status, 200);
    // The value is copied out, because the parsed answer it sits in is gone at the end of this
    // statement.
    const Json value = answer.json().at(Json::json_pointer(pointer.toStdString()));
    // Both sides are parsed and written by the same code, so spacing plays no part while types do:
    // the number 4 is not the text "4". This is why expected texts carry their own quotes.
    QCOMPARE(rec::dumpBytes(value), rec::dumpBytes(rec::parse(expected)));
}

void TestStandin::unknownPathsAndIdsGive404InTheErrorShape_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no such endpoint") << "articles/everything";
    QTest::newRow("no such cashier") << "users/99";
    // An id that cannot be read as a number is treated as one that does not exist, with 404 and
    // not 400.
    QTest::newRow("id is no number") << "users/abc";
    QTest::newRow("no such invoice") << "invoices/AAAAAAAA-BBBBBBBB-1";
    // The journal of a fresh server is empty, so even the last invoice is missing.
    QTest::newRow("no invoice yet") << "invoices/last";
}

void TestStandin::unknownPathsAndIdsGive404InTheErrorShape()
{
    QFETCH(QString, path);
    const Answer answer = get(path);
    QCOMPARE(answer.status, 404);
    const Json body = answer.json();
    QVERIFY(!rec::text(body, "message").isEmpty());
    // The status is repeated inside the body as a number, where the client can read it without the
    // HTTP header.
    QCOMPARE(rec::optInteger(body, "statusCode"), std::optional<qint64>(404));
}

void TestStandin::settingsPostChangesOnlyTheGivenKeys()
{
    // One plain key and one inside a nested object, because the two are merged at different
    // levels.
    const Answer saved = post(QStringLiteral("settings"),
                              R"({"posName": "Каса 2", "lpfr": {"smartCardReaderName": "Други читач"}})");
    QCOMPARE(saved.status, 200);
    const Json settings = get(QStringLiteral("settings")).json();
    QCOMPARE(rec::text(settings, "posName"), QStringLiteral("Каса 2"));
    QCOMPARE(rec::integer(settings, "pinLength"), 4);
    QCOMPARE(rec::text(settings.at("lpfr"), "smartCardReaderName"), QStringLiteral("Други читач"));
    // The language was not sent, yet it stays: lpfr is merged key by key and not replaced as a
    // whole.
    QCOMPARE(rec::text(settings.at("lpfr"), "applicationLanguage"), QStringLiteral("sr-Cyrl-RS"));

    // An array is valid JSON but has no keys to merge, so it is refused.
    const Answer refused = post(QStringLiteral("settings"), "[1, 2]");
    QCOMPARE(refused.status, 400);
    QVERIFY(!rec::text(refused.json(), "message").isEmpty());
}

void TestStandin::cashiersAreAddedUpdatedAndDeleted()
{
    // The id is sent as null and given by the server: the fixture holds four cashiers, so the new
    // one gets 5. The rest of this test works on that cashier, so the steps depend on their order.
    const Answer added = post(QStringLiteral("users"),
                              R"({"id": null, "pin": "9090", "name": "Милан Стевић", "isAdmin": false,)"
                              R"( "accessRights": "{\"info\":{\"infoView\":true}}"})");
    QCOMPARE(added.status, 200);
    QCOMPARE(rec::integer(added.json(), "id"), 5);
    QCOMPARE(rec::text(get(QStringLiteral("users/5")).json(), "name"), QStringLiteral("Милан Стевић"));

    // Sign-in goes by PIN, so a taken PIN is refused.
    const Answer taken = post(QStringLiteral("users"), R"({"pin": "1234", "name": "Други"})");
    QCOMPARE(taken.status, 400);
    QCOMPARE(errorsOf(taken.json(), QStringLiteral("pin")), QStringList{"2805"});
    QCOMPARE(rec::text(taken.json(), "message"), QStringLiteral("Another cashier already has this PIN"));
    // Every PIN has the length the settings name.
    QCOMPARE(post(QStringLiteral("users"), R"({"pin": "12345", "name": "Дуги"})").status, 400);
    // The same five digits pass once the setting says 5. A PIN is checked when it is saved, so
    // going back to 4 does not disturb the one already stored, and the test reads it again further
    // down.
    QCOMPARE(post(QStringLiteral("settings"), R"({"pinLength": 5})").status, 200);
    QCOMPARE(post(QStringLiteral("users/5?properties=pin"), R"({"id": 5, "pin": "12345"})").status, 200);
    QCOMPARE(post(QStringLiteral("settings"), R"({"pinLength": 4})").status, 200);
    // An administrator stays.
    QCOMPARE(send("DELETE", QStringLiteral("users/1")).status, 403);
    QCOMPARE(get(QStringLiteral("users/1")).status, 200);

    // Only the listed fields change.
    const Answer renamed = post(QStringLiteral("users/5?properties=name"),
                                R"({"id": 5, "pin": "0000", "name": "Милан Стевић Млађи"})");
    QCOMPARE(renamed.status, 200);
    const Json stored = get(QStringLiteral("users/5")).json();
    QCOMPARE(rec::text(stored, "name"), QStringLiteral("Милан Стевић Млађи"));
    QCOMPARE(rec::text(stored, "pin"), QStringLiteral("12345"));

    QCOMPARE(send("DELETE", QStringLiteral("users/5")).status, 204);
    QCOMPARE(get(QStringLiteral("users/5")).status, 404);
    // Deleting twice is reported as not found, and the four cashiers of the fixture are all that
    // remain.
    QCOMPARE(send("DELETE", QStringLiteral("users/5")).status, 404);
    QCOMPARE(get(QStringLiteral("users")).json().size(), size_t(4));
}

void TestStandin::roundingIsHalfAwayFromZeroOnTheDecimalValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // As written, not as the nearest double (2.67499... and 1.00499...) would round.
    QTest::newRow("2.675") << 2.675 << 2 << "2.68";
    QTest::newRow("1.005") << 1.005 << 2 << "1.01";
    QTest::newRow("0.285") << 0.285 << 2 << "0.29";
    // Away from zero also below it: -0.125 becomes -0.13, where rounding half up would give -0.12.
    QTest::newRow("negative half") << -0.125 << 2 << "-0.13";
    QTest::newRow("carry into the whole part") << 999.995 << 2 << "1000.00";
    // A value that comes from a division and has no short decimal form, unlike the rows written
    // out by hand.
    QTest::newRow("a third of 950") << 950.0 / 3 << 2 << "316.67";
    QTest::newRow("below half stays") << 316.664999 << 2 << "316.66";
    // The result is zero, and the minus sign must not survive in the text, where it would show up
    // on a receipt.
    QTest::newRow("no negative zero") << -0.004 << 2 << "0.00";
    QTest::newRow("whole") << 12.0 << 2 << "12.00";
    QTest::newRow("quantity") << 0.0005 << 3 << "0.001";
    QTest::newRow("no decimals") << 1234567.5 << 0 << "1234568";
}

void TestStandin::roundingIsHalfAwayFromZeroOnTheDecimalValue()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(standinFixed(value, decimals), text);
    // The number and the text must agree, so a total that is calculated matches the one that is
    // printed.
    QCOMPARE(standinRound(value, decimals), text.toDouble());
}

void TestStandin::taxesPerLabel_data()
{
    using standin_fiscal::Line;
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QStringList>("expected"); // label amount base tax

    // Prices include the tax, so it is taken out and not added: 380 / 1.20 = 316.67, and the
    // remaining 63.33 is the tax.
    QTest::newRow("380 at 20 %") << QList<Line>{{"a", 2, 190, 380, {"Ђ"}}}
                                 << QStringList{"Ђ 380.00 316.67 63.33"};
    // The three lines sum to 139.30 first, and one division follows: 139.30 / 1.10 = 126.64, which
    // leaves 12.66.
    QTest::newRow("lines of one label add up before rounding")
        << QList<Line>{{"a", 1, 0.1, 0.1, {"Е"}}, {"b", 1, 0.2, 0.2, {"Е"}}, {"c", 1, 139, 139, {"Е"}}}
        << QStringList{"Е 139.30 126.64 12.66"};
    // The line with Г comes first in the bill, yet Ђ leads the result: the order is that of the
    // tax rates handed in, not that of the items.
    QTest::newRow("labels in the processor's order, exempt has no tax")
        << QList<Line>{{"a", 1, 100, 100, {"Г"}}, {"b", 1, 50, 50, {"Ђ"}}}
        << QStringList{"Ђ 50.00 41.67 8.33", "Г 100.00 100.00 0.00"};
    // Both rates apply to the same base, so 130 / (1 + 0.20 + 0.10) = 100. Each amount is the base
    // plus its own tax, 120 and 110, so the amounts of the labels add up to more than the line.
    QTest::newRow("two labels tax one base")
        << QList<Line>{{"a", 1, 130, 130, {"Ђ", "Е"}}}
        << QStringList{"Ђ 120.00 100.00 20.00", "Е 110.00 100.00 10.00"};
}

void TestStandin::taxesPerLabel()
{
    QFETCH(QList<standin_fiscal::Line>, lines);
    QFETCH(QStringList, expected);
    QStringList got;
    // The figures are written with two decimals before comparing, so tiny differences in the
    // doubles do not matter.
    for (const standin_fiscal::TaxLine &tax : standin_fiscal::taxLines(lines, m_standin->state().taxRates()))
        got << QStringLiteral("%1 %2 %3 %4").arg(tax.rate.label, toFixedDecimals(tax.amount, 2),
                                                 toFixedDecimals(tax.base, 2), toFixedDecimals(tax.tax, 2));
    QCOMPARE(got, expected);
}

void TestStandin::goodInvoiceIsFiscalisedAndCountersMoveOn()
{
    const Answer first = post(QStringLiteral("invoices"), issuing(goodInvoice()));
    QCOMPARE(first.status, 200);
    const Json result = first.json();
    // The fixture's total counter stands at 1056, so the first receipt is 1057. The invoice
    // counter joins the count of its transaction type, 1018, with that total and the extension of
    // the receipt's kind.
    QCOMPARE(rec::text(result, "invoiceNumber"), QStringLiteral("K7MQ2X9D-K7MQ2X9D-1057"));
    QCOMPARE(rec::text(result, "invoiceCounter"), QStringLiteral("1018/1057ПП"));
    QCOMPARE(rec::text(result, "invoiceCounterExtension"), QStringLiteral("ПП"));
    QCOMPARE(rec::integer(result, "totalCounter"), 1057);
    QCOMPARE(rec::integer(result, "transactionTypeCounter"), 1018);
    QCOMPARE(rec::real(result, "totalAmount"), 519.0);
    const Json &taxes = result.at("taxItems");
    QCOMPARE(taxes.size(), size_t(2));
    QCOMPARE(rec::text(taxes[0], "label"), QStringLiteral("Ђ"));
    // 380 - 380 / 1.20 = 63.33 for the first label and 139 - 139 / 1.10 = 12.64 for the second.
    QCOMPARE(rec::real(taxes[0], "amount"), 63.33);
    QCOMPARE(rec::real(taxes[0], "rate"), 20.0);
    QCOMPARE(rec::text(taxes[1], "label"), QStringLiteral("Е"));
    QCOMPARE(rec::real(taxes[1], "amount"), 12.64);
    // Signed now, with the offset written out.
    const QDateTime signedAt = QDateTime::fromString(rec::text(result, "sdcDateTime"), Qt::ISODateWithMs);
    QVERIFY(signedAt.isValid());
    // A minute of tolerance allows for a slow machine while still catching an offset that is wrong
    // by hours.
    QVERIFY(qAbs(signedAt.secsTo(QDateTime::currentDateTime())) < 60);
    QVERIFY(rec::text(result, "verificationUrl").startsWith(QStringLiteral("https://sandbox.suf.purs.gov.rs/v/?vl=")));
    const QString journal = rec::text(result, "journal");
    QVERIFY(journal.contains(QStringLiteral("ФИСКАЛНИ РАЧУН")));
    // The titles of receipts that are not fiscal contain this word, so its absence shows that the
    // right title was printed.
    QVERIFY(!journal.contains(QStringLiteral("НИЈЕ")));
    QVERIFY(journal.contains(QStringLiteral("Кулен /кг (Ђ)")));
    QVERIFY(journal.contains(QStringLiteral("1018/1057ПП")));
    // The line for the change, present because 600 was paid for 519.
    QVERIFY(journal.contains(QStringLiteral("Повраћај:")));

    // An identical request is a new receipt and not a repeat: both counters move on by one.
    const Json second = post(QStringLiteral("invoices"), issuing(goodInvoice())).json();
    QCOMPARE(rec::text(second, "invoiceNumber"), QStringLiteral("K7MQ2X9D-K7MQ2X9D-1058"));
    QCOMPARE(rec::text(second, "invoiceCounter"), QStringLiteral("1019/1058ПП"));
    // The verification data follow the receipt.
    QVERIFY(rec::text(second, "verificationUrl") != rec::text(result, "verificationUrl"));

    // The refund takes the next total number, 1059, but counts in a series of its own, 13, so
    // sales and refunds do not use up each other's numbers.
    Json refund = withReferent(goodInvoice());
    refund["transactionType"] = "Refund";
    refund["payment"] = Json::array({payment(519)});
    const Json refunded = post(QStringLiteral("invoices"), issuing(refund)).json();
    QCOMPARE(rec::text(refunded, "invoiceCounter"), QStringLiteral("13/1059ПР"));
    QVERIFY(rec::text(refunded, "journal").contains(QStringLiteral("ПРОМЕТ РЕФУНДАЦИЈА")));
}

void TestStandin::receiptKindsGetTheirExtensionAndTitle_data()
{
    // One row for each pairing of invoice and transaction type tested. The extension ends the
    // invoice counter, and fiscal tells which of the two titles the journal must bear.
    QTest::addColumn<QString>("invoiceType");
    QTest::addColumn<QString>("transactionType");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("fiscal");
    QTest::newRow("advance sale") << "Advance" << "Sale" << "АП" << true;
    QTest::newRow("proforma sale") << "Proforma" << "Sale" << "РП" << false;
    QTest::newRow("copy sale") << "Copy" << "Sale" << "КП" << false;
    QTest::newRow("training refund") << "Training" << "Refund" << "ОР" << false;
}

void TestStandin::receiptKindsGetTheirExtensionAndTitle()
{
    QFETCH(QString, invoiceType);
    QFETCH(QString, transactionType);
    QFETCH(QString, extension);
    QFETCH(bool, fiscal);
    // The referent fields are filled for all rows, since the copy and the refund need them and the
    // other kinds accept them. The exact payment of 519 serves the same end, as the refund would
    // not take 600.
    Json invoice = withReferent(goodInvoice());
    invoice["invoiceType"] = invoiceType.toStdString();
    invoice["transactionType"] = transactionType.toStdString();
    invoice["payment"] = Json::array({payment(519)});
    const Answer answer = post(QStringLiteral("invoices"), issuing(invoice));
    QCOMPARE(answer.status, 200);
    const Json result = answer.json();
    QCOMPARE(rec::text(result, "invoiceCounterExtension"), extension);
    // The number before the slash depends on the transaction type, so just the common part is
    // checked.
    QVERIFY(rec::text(result, "invoiceCounter").endsWith(QStringLiteral("/1057") + extension));
    const QString journal = rec::text(result, "journal");
    // Comparing with the flag checks both ways: a fiscal receipt must have this title and the
    // others must lack it. The leading rule matters, because the title of a non-fiscal receipt
    // contains the same two words.
    QCOMPARE(journal.startsWith(QStringLiteral("============ ФИСКАЛНИ РАЧУН")), fiscal);
    QCOMPARE(journal.contains(QStringLiteral("ОВО НИЈЕ ФИСКАЛНИ РАЧУН")), !fiscal);
}

void TestStandin::badRequestsGive400WithFieldErrors_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("code");

    // The rows share one variable, so each block starts again from a valid invoice and breaks it
    // in one place. Leaving out that restart would carry the earlier mistake into the next row.
    Json invoice = goodInvoice();
    invoice["items"] = Json::array();
    QTest::newRow("no items") << issuing(invoice) << "items" << "2800";

    invoice = goodInvoice();
    // The index in the expected property counts from zero, as the index here does.
    invoice["items"][1]["labels"] = Json::array({"Ж"});
    QTest::newRow("label the processor does not know") << issuing(invoice) << "items[1].labels" << "2310";

    invoice = goodInvoice();
    invoice["items"][0]["labels"] = Json::array({"Ђ", "Ђ"});
    QTest::newRow("label twice") << issuing(invoice) << "items[0].labels" << "2310";

    invoice = goodInvoice();
    // 300 + 200 = 500 against a total of 519; the sum over the payments is what counts, not a
    // single one.
    invoice["payment"] = Json::array({payment(300), payment(200, "Card")});
    QTest::newRow("payments short of the total") << issuing(invoice) << "payment" << "2805";

    invoice = goodInvoice();
    invoice["payment"] = Json::array();
    QTest::newRow("no payment") << issuing(invoice) << "payment" << "2800";

    invoice = goodInvoice();
    invoice["transactionType"] = "Refund";
    invoice["payment"] = Json::array({payment(519)});
    // One body serves two rows, because a refund lacking both referent fields must report each
    // under its own name. The fields are present but null, so null counts as missing.
    QTest::newRow("refund without referent number") << issuing(invoice) << "referentDocumentNumber" << "2800";
    QTest::newRow("refund without referent time") << issuing(invoice) << "referentDocumentDT" << "2800";

    invoice = withReferent(goodInvoice());
    invoice["invoiceType"] = "Copy";
    // Here the key is gone altogether, which must be treated like the null of the rows above.
    invoice.erase("referentDocumentDT");
    QTest::newRow("copy without referent time") << issuing(invoice) << "referentDocumentDT" << "2800";

    invoice = withReferent(goodInvoice());
    invoice["transactionType"] = "Refund";
    // One more than the total of 519. A sale may be overpaid, as the change shows, but a refund
    // may not, and it has an error code of its own.
    invoice["payment"] = Json::array({payment(520)});
    QTest::newRow("refund pays out more than the total") << issuing(invoice) << "payment" << "3100";

    invoice = goodInvoice();
    // 2 × 190 is 380, so 390 is too far off to be a matter of rounding.
    invoice["items"][0]["totalAmount"] = 390.0;
    QTest::newRow("line total is not quantity × price") << issuing(invoice) << "items[0].totalAmount" << "2805";

    invoice = goodInvoice();
    // The line is built anew so that its total becomes 0 as well; the quantity is then the one
    // thing wrong with it.
    invoice["items"][0] = line("Кулен /кг", 0, 190, {"Ђ"});
    QTest::newRow("quantity zero") << issuing(invoice) << "items[0].quantity" << "2805";

    invoice = goodInvoice();
    // The line keeps its total of 139, which no longer fits the price. The check looks for the
    // expected property and code, so further errors do no harm.
    invoice["items"][1]["unitPrice"] = -1.0;
    QTest::newRow("negative price") << issuing(invoice) << "items[1].unitPrice" << "2805";

    invoice = goodInvoice();
    invoice["items"][1]["name"] = " ";
    QTest::newRow("blank name") << issuing(invoice) << "items[1].name" << "2805";

    invoice = goodInvoice();
    invoice["invoiceType"] = "Gift";
    QTest::newRow("unknown invoice type") << issuing(invoice) << "invoiceType" << "2805";

    invoice = goodInvoice();
    invoice["transactionType"] = "sale";
    QTest::newRow("transaction type in small letters") << issuing(invoice) << "transactionType" << "2805";

    invoice = goodInvoice();
    invoice["buyerId"] = "99:123";
    QTest::newRow("buyer id with an unknown code") << issuing(invoice) << "buyerId" << "2806";

    QTest::newRow("no invoice request") << QByteArray(R"({"language": "sr-Cyrl-RS"})") << "invoiceRequest" << "2800";
    // With no property to look up, the status and the message are all that is checked for this
    // row.
    QTest::newRow("not json") << QByteArray("{invoice") << "" << "";
}

void TestStandin::badRequestsGive400WithFieldErrors()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, property);
    QFETCH(QString, code);
    const Answer answer = post(QStringLiteral("invoices"), body);
    QCOMPARE(answer.status, 400);
    const Json error = answer.json();
    QVERIFY(!rec::text(error, "message").isEmpty());
    if (!property.isEmpty()) {
        // When the code is missing, the whole answer is printed, which shows the errors that came
        // instead.
        QVERIFY2(errorsOf(error, property).contains(code), answer.body.constData());
        // Field errors come without a status code, so the client lists them.
        QVERIFY(error.at("statusCode").is_null());
    }
    // A refused invoice leaves no trace: nothing in the journal and the total counter still at
    // 1056, so no receipt number is lost.
    QVERIFY(m_standin->state().journal.isEmpty());
    QCOMPARE(m_standin->state().totalCounter, 1056);
}

void TestStandin::foldedDiscountsAndProformaPaymentsPass_data()
{
    QTest::addColumn<QByteArray>("body");

    // 99.99 less 15 % folds to 84.99 a unit, while the line keeps 10 × 84.9915.
    Json invoice = goodInvoice();
    // 10 × 84.99 is 849.90, which is 0.015 short of the line's total. That gap comes from rounding
    // the unit price and must be let through, while the 10 of the refused row must not.
    Json discounted = line("Вино црно 0,75 л /ком", 10, 84.99, {"Ђ"}, 849.915);
    discounted["discount"] = 15.0;
    invoice["items"] = Json::array({discounted});
    // The payment is the total of 849.915 rounded to two decimals, so it has to be enough.
    invoice["payment"] = Json::array({payment(849.92, "Card")});
    QTest::newRow("folded discount") << issuing(invoice);

    invoice = goodInvoice();
    invoice["invoiceType"] = "Proforma";
    // A payment entry is present but its amount is 0. A proforma takes no money, so the rule that
    // payments cover the total does not apply to it.
    invoice["payment"] = Json::array({payment(0)});
    QTest::newRow("proforma with a payment of 0") << issuing(invoice);

    invoice = goodInvoice();
    invoice["referentDocumentNumber"] = "АБ12ЦД34-ЕФ56ГХ78-12";
    // The time is a number here, where withReferent() writes a text with an offset; both forms are
    // accepted.
    invoice["referentDocumentDT"] = 1709283600;
    invoice["buyerId"] = "12:108592775:60123";
    QTest::newRow("older referent number, time in seconds, public-funds buyer") << issuing(invoice);
}

void TestStandin::foldedDiscountsAndProformaPaymentsPass()
{
    QFETCH(QByteArray, body);
    const Answer answer = post(QStringLiteral("invoices"), body);
    QVERIFY2(answer.status == 200, answer.body.constData());
    // The proforma is kept in the journal too, although it is not fiscal.
    QCOMPARE(m_standin->state().journal.size(), 1);
}

void TestStandin::journalGivesTheLastAndNumberedReceipts()
{
    Json firstInvoice = goodInvoice();
    // Another cashier makes the two requests differ, so a lookup that returned the wrong entry
    // would show in the comparison below.
    firstInvoice["cashier"] = "Марко Петровић";
    const QString first = rec::text(post(QStringLiteral("invoices"), issuing(firstInvoice)).json(), "invoiceNumber");
    const QString second = rec::text(post(QStringLiteral("invoices"), issuing(goodInvoice())).json(), "invoiceNumber");

    const Answer last = get(QStringLiteral("invoices/last"));
    QCOMPARE(last.status, 200);
    QCOMPARE(rec::text(last.json().at("invoiceResponse"), "invoiceNumber"), second);

    const Answer byNumber = get(QStringLiteral("invoices/%1?includeHeaderAndFooter=false&receiptLayout=Slip&imageFormat=Png")
                                    .arg(first));
    QCOMPARE(byNumber.status, 200);
    const Json entry = byNumber.json();
    QCOMPARE(rec::text(entry.at("invoiceResponse"), "invoiceNumber"), first);
    // The request is kept as it was received.
    QCOMPARE(rec::dumpBytes(entry.at("invoiceRequest")), rec::dumpBytes(firstInvoice));
    // Rendered as asked.
    QCOMPARE(rec::text(entry, "receiptImageFormat"), QStringLiteral("Png"));
    // The image is checked by the first four bytes of the PNG signature after decoding. The hex
    // escape ends before the P, since P is no hex digit.
    QVERIFY(QByteArray::fromBase64(rec::text(entry, "receiptImageBase64").toLatin1()).startsWith("\x89PNG"));
}

void TestStandin::faultsReplaceTheAnswer_data()
{
    QTest::addColumn<int>("status");   // 0: none
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<QByteArray>("expectedBody"); // empty: the error shape
    QTest::addColumn<int>("fiscalised");

    // A fault with a status answers in place of the handler, so nothing is fiscalised and the last
    // column is 0.
    QTest::newRow("status and body") << 500 << QByteArray("broken") << 500 << QByteArray("broken") << 0;
    QTest::newRow("status alone") << 503 << QByteArray() << 503 << QByteArray() << 0;
    // Without a status the invoice is handled first and just its answer is replaced: the client
    // gets 200 and a body it cannot parse, although the receipt exists.
    QTest::newRow("broken body after signing") << 0 << QByteArray("{\"requestedBy\":") << 200
                                               << QByteArray("{\"requestedBy\":") << 1;
}

void TestStandin::faultsReplaceTheAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, expectedStatus);
    QFETCH(QByteArray, expectedBody);
    QFETCH(int, fiscalised);

    StandinFault fault;
    fault.path = QStringLiteral("invoices");
    fault.method = "POST";
    // The fields are set only when the row gives them, because a fault without a status behaves
    // differently from one with it.
    if (status)
        fault.status = status;
    if (!body.isEmpty())
        fault.body = body;
    m_standin->addFault(fault);

    // This request has to leave the fault in place for the next one; 404 is the usual answer while
    // there is no receipt.
    QCOMPARE(get(QStringLiteral("invoices/last")).status, 404); // another method: untouched
    const Answer answer = post(QStringLiteral("invoices"), issuing(goodInvoice()));
    QCOMPARE(answer.status, expectedStatus);
    if (expectedBody.isEmpty()) {
        QCOMPARE(rec::optInteger(answer.json(), "statusCode"), std::optional<qint64>(expectedStatus));
    } else {
        QCOMPARE(answer.body, expectedBody);
    }
    // Tells the two kinds of fault apart from the server's side, which the client cannot do from
    // the answer alone.
    QCOMPARE(m_standin->state().journal.size(), fiscalised);

    // Used up: the next request is handled as usual.
    QCOMPARE(post(QStringLiteral("invoices"), issuing(goodInvoice())).status, 200);
}

void TestStandin::delayedAnswerFiscalisesAtOnce()
{
    StandinFault fault;
    fault.path = QStringLiteral("invoices");
    fault.delayMs = 400;
    m_standin->addFault(fault);

    QElapsedTimer clock;
    clock.start();
    QNetworkRequest request(m_standin->baseUrl().resolved(QUrl(QStringLiteral("invoices"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Posted directly and not through send(), which would return only after the answer, while this
    // test has to look at the server during the delay.
    QNetworkReply *reply = m_nam.post(request, issuing(goodInvoice()));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Signed before the answer leaves: a client that times out finds it as the last receipt.
    QTRY_COMPARE(m_standin->state().journal.size(), 1);
    // The receipt is in the journal while the answer is still held back, so the two steps are
    // proved to be separate.
    QVERIFY(!reply->isFinished());
    QVERIFY(finished.wait(5000));
    // The clock started before the request, so it covers the whole delay of 400 ms; the 10 ms less
    // allow for timers that fire a little early.
    QVERIFY(clock.elapsed() >= 390);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(rec::text(rec::parse(reply->readAll()), "invoiceNumber"), QStringLiteral("K7MQ2X9D-K7MQ2X9D-1057"));
    reply->deleteLater();
}

void TestStandin::clientGivingUpDuringADelayHarmsNothing()
{
    StandinFault fault;
    fault.path = QStringLiteral("device");
    fault.delayMs = 200;
    // The first use goes to the request that is aborted, the second to the one that is timed, and
    // the third request is answered as usual.
    fault.times = 2;
    m_standin->addFault(fault);

    QNetworkRequest request(m_standin->baseUrl().resolved(QUrl(QStringLiteral("device"))));
    QNetworkReply *reply = m_nam.get(request);
    // The abort must wait until the server has the request. Earlier, the fault might not be used
    // yet and the counting below would be off.
    QTRY_COMPARE(m_standin->receivedRequests().size(), 1);
    reply->abort();
    reply->deleteLater();
    // Longer than the delay of 200 ms, so the answer comes due while its connection is already
    // closed.
    QTest::qWait(300); // the delayed answer finds its connection gone

    QElapsedTimer clock;
    clock.start();
    const Answer delayed = get(QStringLiteral("device"));
    QCOMPARE(delayed.status, 200);
    QVERIFY(clock.elapsed() >= 190);
    QCOMPARE(get(QStringLiteral("device")).status, 200);
}

void TestStandin::controlEndpointSetsFaultsAndResets()
{
    // The path is given with a leading slash here and without one further down; the fault matches
    // either way. Without a count it applies once, so the second read of the settings is normal.
    QCOMPARE(post(QStringLiteral("__control/fault"),
                  R"({"path": "/settings", "method": "GET", "status": 502, "body": "<html>Bad gateway</html>"})")
                 .status,
             200);
    const Answer faulty = get(QStringLiteral("settings"));
    QCOMPARE(faulty.status, 502);
    QCOMPARE(faulty.body, QByteArray("<html>Bad gateway</html>"));
    QCOMPARE(get(QStringLiteral("settings")).status, 200);

    // A fault that applies zero times and a fault without a path could never have an effect, so
    // both are refused when set.
    QCOMPARE(post(QStringLiteral("__control/fault"), R"({"path": "settings", "times": 0, "status": 500})").status, 400);
    QCOMPARE(post(QStringLiteral("__control/fault"), R"({"method": "GET"})").status, 400);

    QCOMPARE(post(QStringLiteral("invoices"), issuing(goodInvoice())).status, 200);
    // Set to fail five times and not used before the reset, so the 200 that follows shows that the
    // reset removes waiting faults.
    QCOMPARE(post(QStringLiteral("__control/fault"), R"({"path": "device", "status": 500, "times": 5})").status, 200);
    QCOMPARE(post(QStringLiteral("__control/reset"), "{}").status, 200);
    QCOMPARE(get(QStringLiteral("device")).status, 200);
    QCOMPARE(get(QStringLiteral("invoices/last")).status, 404);
    // The counter is back at its start: the first receipt after the reset has the same number as
    // the one made before it.
    QCOMPARE(rec::text(post(QStringLiteral("invoices"), issuing(goodInvoice())).json(), "invoiceNumber"),
             QStringLiteral("K7MQ2X9D-K7MQ2X9D-1057"));
}

void TestStandin::apiKeyIsRequiredWhenSet()
{
    m_standin->setApiKey(QStringLiteral("demo-api-key"));
    const Answer missing = get(QStringLiteral("device"));
    QCOMPARE(missing.status, 401);
    QCOMPARE(rec::optInteger(missing.json(), "statusCode"), std::optional<qint64>(401));
    // A wrong key and a right key without the Bearer scheme are both turned down; the header must
    // match in full.
    QCOMPARE(send("GET", QStringLiteral("device"), {}, {{"Authorization", "Bearer other"}}).status, 401);
    QCOMPARE(send("GET", QStringLiteral("device"), {}, {{"Authorization", "demo-api-key"}}).status, 401);
    QCOMPARE(send("GET", QStringLiteral("device"), {}, {{"Authorization", "Bearer demo-api-key"}}).status, 200);
    // The control endpoints are behind the key as well, so a test that sets one must send it there
    // too.
    QCOMPARE(post(QStringLiteral("__control/reset"), "{}").status, 401);
    // The client opens the WebSocket without headers.
    QVERIFY(openWebSocket());
}

void TestStandin::webSocketPushesTheUnreadCountsWhenTheyMove()
{
    const std::unique_ptr<QWebSocket> socket = openWebSocket();
    QVERIFY(socket);
    // The client can report the connection before the server has counted it. A push sent in
    // between would miss this socket, hence the wait.
    QTRY_COMPARE(m_standin->webSocketCount(), 1);
    QSignalSpy frames(socket.get(), &QWebSocket::textMessageReceived);
    // The counters start from the tests' shop's unread documents.
    QCOMPARE(m_standin->state().messaging.at("purchaseInvoicesUnreadCount"), Json(2));
    QCOMPARE(m_standin->state().messaging.at("despatchAdvicesUnreadCount"), Json(2));
    // A search moves nothing and pushes nothing.
    QCOMPARE(post(QStringLiteral("efaktura/purchase-invoice/search"), "{}").status, 200);
    QCOMPARE(post(QStringLiteral("efaktura/purchase-invoice/markAsRead"), QByteArray()).status, 200);
    // Exactly one frame after both requests, and it is the one for the marking, so the search
    // before it pushed nothing.
    QTRY_COMPARE(frames.size(), 1);
    QCOMPARE(rec::parse(frames.at(0).at(0).toString().toUtf8()),
             Json::parse(R"({"type":"EFakturaUpdate","data":{"purchaseInvoicesUnreadCount":0}})"));
    // The two counts travel in messages of different types, and marking one kind of document
    // leaves the other count out of the frame.
    QCOMPARE(post(QStringLiteral("eotpremnica/despatch-advice/markAsRead"), QByteArray()).status, 200);
    QTRY_COMPARE(frames.size(), 2);
    QCOMPARE(rec::parse(frames.at(1).at(0).toString().toUtf8()),
             Json::parse(R"({"type":"EOtpremnicaUpdate","data":{"despatchAdvicesUnreadCount":0}})"));
    // Marking again moves nothing.
    QCOMPARE(post(QStringLiteral("eotpremnica/despatch-advice/markAsRead"), QByteArray()).status, 200);
    // A further request gives a stray frame the time to arrive, so the count below means more than
    // it would right after the marking.
    QCOMPARE(post(QStringLiteral("efaktura/purchase-invoice/search"), "{}").status, 200);
    QCOMPARE(frames.size(), 2);
}

void TestStandin::webSocketAnswersGetAllAndPushesAmounts()
{
    const std::unique_ptr<QWebSocket> socket = openWebSocket();
    QVERIFY(socket);
    QTRY_COMPARE(m_standin->webSocketCount(), 1);
    QSignalSpy frames(socket.get(), &QWebSocket::textMessageReceived);

    // The log message gets no answer of its own, so the eight frames all belong to the request
    // after it. The server records both messages all the same.
    socket->sendTextMessage(QStringLiteral(R"({"type":"Log","data":{"level":"Debug","message":"started"}})"));
    socket->sendTextMessage(QStringLiteral(R"({"type":"Request","data":"GetAll"})"));
    QTRY_COMPARE(frames.size(), 8);
    QStringList types;
    QHash<QString, Json> byType;
    // The constant view keeps the loop from detaching the list. The first argument of each
    // recorded signal is the text of the frame.
    for (const QList<QVariant> &frame : std::as_const(frames)) {
        const Json message = rec::parse(frame.at(0).toString().toUtf8());
        types << rec::text(message, "type");
        byType.insert(types.last(), message.at("data"));
    }
    // The order is part of the check, which is why the types are kept in a list beside the hash.
    QCOMPARE(types, (QStringList{"AlertsUpdate", "EFakturaUpdate", "EOtpremnicaUpdate", "AmountSumUpdate",
                                 "TaxCoreQueueSizeUpdate", "FisQueueSizeUpdate", "StatusUpdate",
                                 "VpfrModeEnabled"}));
    for (const char *list : {"criticals", "warnings", "informations"})
        QVERIFY(byType.value("AlertsUpdate").at(list).is_array());
    QVERIFY(byType.value("EFakturaUpdate").at("purchaseInvoicesUnreadCount").is_number_integer());
    // The amount and the queue size travel as texts and the mode as a boolean, so comparing whole
    // JSON values also fixes their types.
    QCOMPARE(byType.value("AmountSumUpdate"), Json("0.00"));
    QCOMPARE(byType.value("TaxCoreQueueSizeUpdate"), Json("0"));
    QCOMPARE(byType.value("VpfrModeEnabled"), Json(false));
    QCOMPARE(m_standin->receivedWebSocketMessages().size(), 2);

    // Cleared so that the sizes below count from zero for each step.
    frames.clear();
    socket->sendTextMessage(QStringLiteral(R"({"type":"Request","data":"GetAlerts"})"));
    QTRY_COMPARE(frames.size(), 1);
    frames.clear();

    // A fiscal receipt moves the amount sum and is pushed; a proforma is not.
    Json proforma = goodInvoice();
    proforma["invoiceType"] = "Proforma";
    // The proforma goes first and has the same total of 519. Had it been counted, the frame after
    // the sale would show 1038.00, and had it been pushed, there would be a frame too many.
    QCOMPARE(post(QStringLiteral("invoices"), issuing(proforma)).status, 200);
    QCOMPARE(post(QStringLiteral("invoices"), issuing(goodInvoice())).status, 200);
    QTRY_COMPARE(frames.size(), 1);
    // Compared as text and not as parsed JSON, so the two decimals and the compact form are fixed
    // as well.
    QCOMPARE(frames.at(0).at(0).toString(), QStringLiteral(R"({"type":"AmountSumUpdate","data":"519.00"})"));

    m_standin->pushToAll(R"({"type":"StatusUpdate","data":"PinRequired"})");
    QTRY_COMPARE(frames.size(), 2);
    QCOMPARE(frames.at(1).at(0).toString(), QStringLiteral(R"({"type":"StatusUpdate","data":"PinRequired"})"));
}

void TestStandin::webSocketsAreDroppedOnRequest()
{
    const std::unique_ptr<QWebSocket> first = openWebSocket();
    const std::unique_ptr<QWebSocket> second = openWebSocket();
    QVERIFY(first && second);
    // Both links must be known to the server before the drop, or it would report fewer than two.
    QTRY_COMPARE(m_standin->webSocketCount(), 2);
    // The spies are in place before the request, since the sockets may close before its answer
    // arrives.
    QSignalSpy firstGone(first.get(), &QWebSocket::disconnected);
    QSignalSpy secondGone(second.get(), &QWebSocket::disconnected);

    const Answer dropped = post(QStringLiteral("__control/ws/drop"), "{}");
    QCOMPARE(rec::integer(dropped.json(), "dropped"), 2);
    QTRY_COMPARE(firstGone.size(), 1);
    QTRY_COMPARE(secondGone.size(), 1);
    QCOMPARE(m_standin->webSocketCount(), 0);

    // The client reconnects to the same place.
    QVERIFY(openWebSocket());
    QTRY_COMPARE(m_standin->webSocketCount(), 1);
}

// The address of the fiscal processor decides whether status and attention answer; the
// virtual processor answers anywhere and its mode goes out to every link.
void TestStandin::theProcessorAnswersOnlyWhereItListens()
{
    QCOMPARE(get(QStringLiteral("attention")).status, 200);
    // The text is no usable address, so it is refused and the earlier setting stays in force.
    QCOMPARE(post(QStringLiteral("settings"), R"({"lpfrUrl": "fiskal"})").status, 400);
    QCOMPARE(post(QStringLiteral("settings"), R"({"lpfrUrl": "http://10.9.9.9:7555/api/v3/"})").status, 200);
    // The setting names another host now, so the server answers as if the processor could not be
    // reached, though the server itself runs on.
    QCOMPARE(get(QStringLiteral("attention")).status, 503);
    QCOMPARE(get(QStringLiteral("status")).status, 503);
    // An address on the local machine brings the processor back at once, without a restart.
    QCOMPARE(post(QStringLiteral("settings"), R"({"lpfrUrl": "http://127.0.0.1:7556/api/v3/"})").status, 200);
    QCOMPARE(get(QStringLiteral("status")).status, 200);

    // Moved away again on purpose: the 200 at the end can then come from the virtual processor
    // alone.
    QCOMPARE(post(QStringLiteral("settings"), R"({"lpfrUrl": "http://10.9.9.9:7555/api/v3/"})").status, 200);
    std::unique_ptr<QWebSocket> socket = openWebSocket();
    QVERIFY(socket);
    QSignalSpy frames(socket.get(), &QWebSocket::textMessageReceived);
    QCOMPARE(post(QStringLiteral("settings"), R"({"vpfrEnabled": true})").status, 200);
    // Nothing was asked over the socket, so the first frame is the one the changed setting pushed.
    QTRY_VERIFY(!frames.isEmpty());
    QCOMPARE(Json::parse(frames.first().first().toString().toStdString()),
             Json::parse(R"({"type": "VpfrModeEnabled", "data": true})"));
    const Answer status = get(QStringLiteral("status"));
    QCOMPARE(status.status, 200);
    // The model names the processor that answered, which rules out that the physical one replied
    // after all.
    QCOMPARE(Json::parse(status.body.toStdString()).at("model"), Json("VPFR"));
}

// The guiless main still runs an event loop, which the network classes need, but asks for no
// display.
QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
