/*
 * Checks how the body of a failed request becomes an error record, and how exceptions carry that
 * record. errorResponseFromJson reads a body as a whole or not at all: if one part has the wrong
 * shape, the entire text becomes the message and the other fields stay empty.
 * ErrorResponse::fromHttpResponse does the same, but adds the HTTP status in that fallback case.
 * The remaining tests cover merging codes by property, the description of a status code, and what
 * survives a throw. The tests share no state and can run in any order.
 */
#include "core/models/api_request/error_response.h"
#include "core/models/json_rules.h"

#include <QTest>

#include <cstring>

namespace {

// Builds a response whose body is text. HttpResponse also takes a QByteArray, and isBytes tells
// the two kinds apart.
HttpResponse textResponse(int status, const QString &body)
{
    return HttpResponse{status, body};
}

// The property is set here even for an empty string; an entry without a property cannot be built
// with this helper.
ModelState state(const QString &property, const QStringList &errors)
{
    return ModelState{property, errors};
}

} // namespace

class TestErrorRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorBodyReadsAllFields();
    void errorBodyFallsBackToWholeText_data();
    void errorBodyFallsBackToWholeText();
    void httpResponseFallsBackWithItsStatus_data();
    void httpResponseFallsBackWithItsStatus();
    void httpResponseKeepsTheBodysOwnStatusCode();
    void invalidUtf8BytesStillGiveAMessage();
    void addErrorMergesByProperty();
    void addErrorStartsAListWhenThereIsNone();
    void descriptionsCompareExactly_data();
    void descriptionsCompareExactly();
    void exceptionsCarryTheirRecords();
};

void TestErrorRecords::errorBodyReadsAllFields()
{
    // The adjacent raw strings join into one JSON object. The second modelState entry leaves out
    // property, which is allowed, but has errors, which the reader insists on.
    const ErrorResponse e = errorResponseFromJson(QByteArray(
        R"({"message":"Neispravan zahtev","details":"d","statusCode":2805,)"
        R"("modelState":[{"property":"buyerId","errors":["2800","2805"]},{"errors":[]}],)"
        R"("invoiceResponse":{"sdcDateTime":"2024-03-01T10:00:00Z","totalAmount":5,"taxItems":[],)"
        R"("invoiceNumber":"AB12-CD34-5"}})"));
    QCOMPARE(e.message, QStringLiteral("Neispravan zahtev"));
    QCOMPARE(e.details, std::optional<QString>(QStringLiteral("d")));
    QCOMPARE(e.statusCode, std::optional<qint64>(2805));
    QVERIFY(e.modelState);
    QCOMPARE(e.modelState->size(), 2);
    QCOMPARE((*e.modelState)[0].property, std::optional<QString>(QStringLiteral("buyerId")));
    QCOMPARE((*e.modelState)[0].errors, QStringList({"2800", "2805"}));
    QVERIFY(!(*e.modelState)[1].property);
    QVERIFY(e.invoiceResponse);
    QCOMPARE(e.invoiceResponse->invoiceNumber, std::optional<QString>(QStringLiteral("AB12-CD34-5")));
    // The JSON holds the integer 5, which must be accepted for a real number.
    QCOMPARE(e.invoiceResponse->totalAmount, 5.0);
}

void TestErrorRecords::errorBodyFallsBackToWholeText_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("transport failure") << "Error: Connection refused";
    QTest::newRow("html") << "<html><body>502 Bad Gateway</body></html>";
    QTest::newRow("empty") << "";
    // This row and the next are valid JSON, but the top level is not an object.
    QTest::newRow("array") << R"([{"message":"m"}])";
    QTest::newRow("text at top") << R"("message")";
    // Details and status code are sound here, yet both are dropped because the message is missing.
    QTest::newRow("no message") << R"({"details":"d","statusCode":400})";
    QTest::newRow("message not text") << R"({"message":12})";
    // 400.5 is no whole number. It is not rounded or skipped; it makes the whole record fail,
    // although the message is good.
    QTest::newRow("status code with fraction") << R"({"message":"m","statusCode":400.5})";
    QTest::newRow("model state without errors") << R"({"message":"m","modelState":[{"property":"p"}]})";
    // A failure inside the nested result spreads outwards: the outer message "m" is not used, and
    // the whole body becomes the message.
    QTest::newRow("bad nested result") << R"({"message":"m","invoiceResponse":{"totalAmount":1}})";
}

void TestErrorRecords::errorBodyFallsBackToWholeText()
{
    QFETCH(QString, body);
    // The text and the byte overload must give the same record for the same body.
    for (const ErrorResponse &e : {errorResponseFromJson(body), errorResponseFromJson(body.toUtf8())}) {
        QCOMPARE(e.message, body);
        // Guards against a half-read record: fields that were read before the failure must not
        // remain next to the fallback message.
        QVERIFY(!e.statusCode);
        QVERIFY(!e.details);
        QVERIFY(!e.modelState);
        QVERIFY(!e.invoiceResponse);
    }
}

void TestErrorRecords::httpResponseFallsBackWithItsStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::newRow("html from a proxy") << 502 << "<html><h1>Bad Gateway</h1></html>";
    QTest::newRow("transport failure") << 500 << "Error: Host unreachable";
    // Valid JSON, but without a message it is no error record, so its raw text is shown, the same
    // as for HTML.
    QTest::newRow("object without message") << 400 << R"({"title":"Bad Request"})";
}

void TestErrorRecords::httpResponseFallsBackWithItsStatus()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    for (const HttpResponse &response :
         {textResponse(status, body), HttpResponse{status, body.toUtf8()}}) {
        const ErrorResponse e = ErrorResponse::fromHttpResponse(response);
        QCOMPARE(e.message, body);
        // None of the rows yields a code from the body, so the HTTP status fills the gap.
        QCOMPARE(e.statusCode, std::optional<qint64>(status));
        QVERIFY(!e.details);
        QVERIFY(!e.modelState);
        QVERIFY(!e.invoiceResponse);
    }
}

void TestErrorRecords::httpResponseKeepsTheBodysOwnStatusCode()
{
    // The body's own status code counts, also when it has none.
    const ErrorResponse none = ErrorResponse::fromHttpResponse(
        textResponse(400, R"({"message":"Nema kasira","modelState":[]})"));
    QCOMPARE(none.message, QStringLiteral("Nema kasira"));
    // The body was read as a record, so the HTTP status 400 is not copied into it. Compare the
    // fallback test above, where it is.
    QVERIFY(!none.statusCode);
    // An empty list in the body counts as present. An absent modelState would make this access
    // invalid.
    QCOMPARE(none.modelState->size(), 0);

    const ErrorResponse timeout = ErrorResponse::fromHttpResponse(
        textResponse(408, R"({"message":"Timeout","statusCode":408})"));
    QCOMPARE(timeout.message, QStringLiteral("Timeout"));
    QCOMPARE(timeout.statusCode, std::optional<qint64>(408));
}

void TestErrorRecords::invalidUtf8BytesStillGiveAMessage()
{
    // C5 A1 is the letter š in UTF-8, while FF and FE cannot occur in UTF-8 at all. Decoding has
    // to carry on past them, so that the words on both sides stay readable.
    const QByteArray body("Gre\xC5\xA1ka \xFF\xFE kraj");
    const HttpResponse response{500, body};
    QVERIFY(response.isBytes());
    const ErrorResponse e = ErrorResponse::fromHttpResponse(response);
    QVERIFY(e.message.startsWith(QString::fromUtf8("Greška ")));
    QVERIFY(e.message.contains(QChar::ReplacementCharacter));
    QVERIFY(e.message.endsWith(QStringLiteral(" kraj")));
    // The bytes are not JSON, so this takes the fallback path and gets the HTTP status.
    QCOMPARE(e.statusCode, std::optional<qint64>(500));

    // A JSON body in bytes reads as the record.
    const ErrorResponse json = ErrorResponse::fromHttpResponse(
        HttpResponse{400, QByteArray(R"({"message":"Pogrešan PIN"})")});
    QCOMPARE(json.message, QString::fromUtf8("Pogrešan PIN"));
    QVERIFY(!json.statusCode);
}

void TestErrorRecords::addErrorMergesByProperty()
{
    ErrorResponse e;
    // A new record has no list. Creating an empty one first covers that case; the next test covers
    // the record without a list.
    e.modelState.emplace();
    // addError returns the record, so calls can be chained. The second call finds buyerId and
    // appends its codes in order instead of adding an entry.
    e.addError(state("buyerId", {"2800"})).addError(state("buyerId", {"2805", "2806"}));
    QCOMPARE(e.modelState->size(), 1);
    QCOMPARE(e.modelState->at(0).errors, QStringList({"2800", "2805", "2806"}));

    e.addError(state("items", {"2807"}));
    QCOMPARE(e.modelState->size(), 2);
    QCOMPARE(e.modelState->at(1).property, std::optional<QString>(QStringLiteral("items")));
    QCOMPARE(e.modelState->at(0).errors.size(), 3);

    // Only the first entry of a property takes the codes.
    e.modelState->append(state("buyerId", {"x"}));
    // The list is now buyerId, items, buyerId. The code goes to index 0, and index 2 keeps its
    // single "x".
    e.addError(state("buyerId", {"2801"}));
    QCOMPARE(e.modelState->at(0).errors.last(), QStringLiteral("2801"));
    QCOMPARE(e.modelState->at(2).errors, QStringList({"x"}));
}

void TestErrorRecords::addErrorStartsAListWhenThereIsNone()
{
    ErrorResponse e;
    // The list is created on demand, so callers need not prepare modelState.
    e.addError(state("email", {"2806"}));
    QVERIFY(e.modelState);
    QCOMPARE(e.modelState->size(), 1);
    QCOMPARE(e.modelState->at(0).errors, QStringList({"2806"}));
}

void TestErrorRecords::descriptionsCompareExactly_data()
{
    // Codes are compared as text, character by character. "0000" is known, but "0" and " 0000" are
    // not, and an unknown code gives "Status " followed by the code as it came, blanks included.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0000") << "0000" << "Command is executed without warnings or errors";
    QTest::newRow("1100") << "1100" << "Storage is 90% percent full";
    QTest::newRow("1300") << "1300"
                          << "Secure element card is not inserted in the E-SDC smart card reader";
    QTest::newRow("1500") << "1500" << "PIN code is required";
    // This code has no text of its own; the answer is the message of the record passed in.
    QTest::newRow("1999 is the message") << "1999" << "Vlastita poruka";
    QTest::newRow("2100") << "2100" << "PIN code is invalid";
    QTest::newRow("2400") << "2400" << "SDC is not fully configured for invoice signing";
    QTest::newRow("2800") << "2800" << "Field is required";
    QTest::newRow("2808") << "2808" << "List is too long";
    QTest::newRow("3100") << "3100" << "If refund, payments sum must be less than invoice sum";
    QTest::newRow("unknown") << "4242" << "Status 4242";
    QTest::newRow("leading blank") << " 0000" << "Status  0000";
    QTest::newRow("trailing blank") << "2800 " << "Status 2800 ";
    QTest::newRow("number form") << "0" << "Status 0";
    QTest::newRow("empty") << "" << "Status ";
}

void TestErrorRecords::descriptionsCompareExactly()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    ErrorResponse e;
    // Differs from every description in the rows, so the row for 1999 proves where its text comes
    // from, and the others prove that the message does not replace theirs.
    e.message = QStringLiteral("Vlastita poruka");
    QCOMPARE(StatusCodes::getDescription(e, code), expected);
}

void TestErrorRecords::exceptionsCarryTheirRecords()
{
    ErrorResponse e;
    // Cyrillic letters take two bytes each in UTF-8, so a conversion through Latin-1 or a length
    // counted in characters would show up below.
    e.message = QString::fromUtf8("Фискални процесор није доступан");
    e.statusCode = 503;
    try {
        // Caught as std::exception on purpose: a general handler must still get the full text from
        // what().
        throw ErrorException(e);
    } catch (const std::exception &caught) {
        QCOMPARE(QString::fromUtf8(caught.what()), e.message);
        // Equal lengths show that the C string is neither cut short nor ended early by a zero
        // byte.
        QCOMPARE(std::strlen(caught.what()), std::size_t(e.message.toUtf8().size()));
        // The cast gives null for another exception type, so it is checked before the record is
        // read.
        const auto *error = dynamic_cast<const ErrorException *>(&caught);
        QVERIFY(error);
        QCOMPARE(error->errorResponse().statusCode, std::optional<qint64>(503));
    }

    try {
        // The response travels with the exception unchanged: a body given as text is still text
        // when caught.
        throw HttpException(HttpResponse{409, QStringLiteral("conflict")});
    } catch (const HttpException &caught) {
        QCOMPARE(caught.response().status, 409);
        QVERIFY(!caught.response().isBytes());
        QCOMPARE(caught.response().text(), QStringLiteral("conflict"));
    }
}

QTEST_GUILESS_MAIN(TestErrorRecords)
#include "tst_error_records.moc"
