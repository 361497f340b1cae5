/*
 * Checks how invoice results, tax items, positions, journal entries and order messages are read
 * from JSON and written back: key order, number and date notation, and the difference between
 * null, absent and empty. Table rows name their record as text, and readAndWrite() picks the
 * matching reader and writer, so one test body serves several types. Faulty texts must end in a
 * JsonReadError. The remaining tests build a record or read one and look at its fields directly,
 * with journal entries assembled from two minimal texts plus the keys under test. The tests share
 * constants and helpers but no changing state, so their order does not matter.
 */
#include "core/models/internal/order_request.h"
#include "core/models/internal/position.h"
#include "core/models/invoice/invoice.h"
#include "core/models/invoice/invoice_result.h"
#include "core/models/json_rules.h"
#include "support/test_support.h"

#include <QTest>

using testing_support::canonical;

namespace {

// Holds just the three keys a result cannot be read without; the failing rows further down leave
// them out one by one. The date has milliseconds and no zone, and both traits must survive a round
// trip.
const char kMinimalResult[] =
    R"({"sdcDateTime":"2024-03-01T14:05:09.120","totalAmount":0,"taxItems":[]})";

// The payment key has to be here even when empty: a request with items alone makes the whole entry
// fail to read.
const char kMinimalRequest[] = R"({"payment":[],"items":[]})";

// A journal entry around the given extra keys.
QString entry(const char *extra = nullptr)
{
    // Starting from a QByteArray makes each + join bytes; two bare char pointers could not be
    // added.
    QByteArray text = QByteArray(R"({"invoiceRequest":)") + kMinimalRequest
        + R"(,"invoiceResponse":)" + kMinimalResult;
    if (extra)
        text += QByteArray(",") + extra;
    return QString::fromUtf8(text + '}');
}

// The journal reader takes bytes, while the data tables hold QString, hence the two forms of the
// same entry.
QByteArray entryBytes(const char *extra = nullptr)
{
    return entry(extra).toUtf8();
}

// Reads the JSON text as the named record and writes it back.
QString readAndWrite(const QString &record, const QByteArray &text)
{
    // A result is read straight from the bytes, the other two records from an already parsed
    // object. A new record name needs a branch here, or its rows end in qFatal, which aborts the
    // whole run instead of failing one row.
    if (record == u"InvoiceResult")
        return rec::dumpText(invoiceResultFromJson(text).toJson());
    if (record == u"TaxItem")
        return rec::dumpText(TaxItem::fromJson(rec::parseObject(text)).toJson());
    if (record == u"Position")
        return rec::dumpText(Position::fromJson(rec::parseObject(text)).toJson());
    qFatal("unknown record");
}

// Binds the record name, so that the shared helper needs just a function from bytes to text. The
// namespace has to be spelled out, because the plain name would find this function first.
QString roundTrip(const QString &record, const QString &json)
{
    return testing_support::roundTrip(
        [&](const QByteArray &text) { return readAndWrite(record, text); }, json);
}

// The gtin comes before the plu, so an article with a plu alone must pass std::nullopt in third
// place, as the bar list below does.
ArticlesForOrder line(const QString &name, double quantity, std::optional<QString> gtin = {},
                      std::optional<QString> plu = {})
{
    return ArticlesForOrder{name, quantity, std::move(gtin), std::move(plu)};
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data is not a test itself but
// fills the table for the slot it is named after, which then runs once per row.
class TestResultRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripWritesKeysInOrder_data();
    void roundTripWritesKeysInOrder();
    void badReadsFail_data();
    void badReadsFail();
    void nestedResultsReadToAnyDepthAndCopyDeep();
    void journalEntryReadsAdvanceFigures();
    void journalEntryLeavesAbsentValuesAbsent();
    void advanceDateAsSecondsOrIsoIsTheSameInstant();
    void orderRequestLeavesOutAbsentLists_data();
    void orderRequestLeavesOutAbsentLists();
    void orderResponseReadsListsOfTexts();
    void positionKeepsItsBillAsText();
};

void TestResultRecords::roundTripWritesKeysInOrder_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    // Shuffled input shows that the output order comes from the writer. Values change notation
    // too: 10:00 at +01:00 becomes 09:00:00.000Z, and the amount 1200 becomes 1200.0, while the
    // counter 42 stays a whole number.
    QTest::newRow("result with every key, read out of order")
        << "InvoiceResult"
        << R"({"refInvoiceResponse":null,"invoiceImageStarGraphicBase64":"sg","invoiceImageCpclBase64":"cp",)"
           R"("invoiceImageEscPosBase64":"ep","invoiceImagePdfBase64":"pdf","invoiceImagePngBase64":"png",)"
           R"("mrc":"01-0001-WPYB002248200772","district":"Beograd","address":"Ulica 1","locationName":"Prodavnica",)"
           R"("tin":"123456789","businessName":"Firma","taxGroupRevision":3,"totalAmount":1200,)"
           R"("transactionTypeCounter":41,"totalCounter":42,"signature":"sig","encryptedInternalData":"eid",)"
           R"("signedBy":"S","messages":"Uspešno","journal":"=== FISKALNI RAČUN ===","verificationQRCode":"qr",)"
           R"("verificationUrl":"https://suf.example/v?vl=x","taxItems":[{"amount":200,"rate":20,"label":"Ђ",)"
           R"("categoryType":0,"categoryName":"ECAL"}],"invoiceNumber":"RX4F7Y5L-RX4F7Y5L-42",)"
           R"("invoiceCounterExtension":"ПП","invoiceCounter":"41/42ПП","sdcDateTime":"2024-03-01T10:00:00+01:00",)"
           R"("requestedBy":"RX4F7Y5L"})"
        << R"({"requestedBy":"RX4F7Y5L","signedBy":"S","sdcDateTime":"2024-03-01T09:00:00.000Z",)"
           R"("invoiceCounter":"41/42ПП","invoiceCounterExtension":"ПП","invoiceNumber":"RX4F7Y5L-RX4F7Y5L-42",)"
           R"("verificationUrl":"https://suf.example/v?vl=x","verificationQRCode":"qr","journal":"=== FISKALNI RAČUN ===",)"
           R"("totalCounter":42,"transactionTypeCounter":41,"totalAmount":1200.0,"encryptedInternalData":"eid",)"
           R"("signature":"sig","taxItems":[{"label":"Ђ","categoryName":"ECAL","categoryType":0,"rate":20.0,)"
           R"("amount":200.0}],"businessName":"Firma","locationName":"Prodavnica","address":"Ulica 1",)"
           R"("tin":"123456789","district":"Beograd","taxGroupRevision":3,"mrc":"01-0001-WPYB002248200772",)"
           R"("messages":"Uspešno","invoiceImagePngBase64":"png","invoiceImagePdfBase64":"pdf",)"
           R"("invoiceImageEscPosBase64":"ep","invoiceImageCpclBase64":"cp","invoiceImageStarGraphicBase64":"sg",)"
           R"("refInvoiceResponse":null})";
    // Keys missing from the input come back as explicit nulls. The date gets no Z, because it came
    // without a zone and is not shifted to UTC.
    QTest::newRow("result without tax items writes nulls and an empty array")
        << "InvoiceResult" << kMinimalResult
        << R"({"requestedBy":null,"signedBy":null,"sdcDateTime":"2024-03-01T14:05:09.120",)"
           R"("invoiceCounter":null,"invoiceCounterExtension":null,"invoiceNumber":null,)"
           R"("verificationUrl":null,"verificationQRCode":null,"journal":null,"totalCounter":null,)"
           R"("transactionTypeCounter":null,"totalAmount":0.0,"encryptedInternalData":null,)"
           R"("signature":null,"taxItems":[],"businessName":null,"locationName":null,"address":null,)"
           R"("tin":null,"district":null,"taxGroupRevision":null,"mrc":null,"messages":null,)"
           R"("invoiceImagePngBase64":null,"invoiceImagePdfBase64":null,"invoiceImageEscPosBase64":null,)"
           R"("invoiceImageCpclBase64":null,"invoiceImageStarGraphicBase64":null,"refInvoiceResponse":null})";
    // Rate and amount are the two keys a tax item needs; the whole number 10 is accepted for the
    // rate and written as 10.0.
    QTest::newRow("tax item with nulls")
        << "TaxItem" << R"({"rate":10,"amount":9.09})"
        << R"({"label":null,"categoryName":null,"categoryType":null,"rate":10.0,"amount":9.09})";
    QTest::newRow("position with only an id")
        << "Position" << R"({"id":7})"
        << R"({"id":7,"position":null,"name":null,"color":null,"invoice":null})";
    // The bill is a string that happens to contain JSON. Its inner quotes must stay escaped, and
    // it must not be unfolded into an object.
    QTest::newRow("position with every key")
        << "Position"
        << R"({"invoice":"{\"items\":[]}","color":"ffaaaaaa","name":"Сто 3","position":12,"id":3})"
        << R"({"id":3,"position":12,"name":"Сто 3","color":"ffaaaaaa","invoice":"{\"items\":[]}"})";
}

void TestResultRecords::roundTripWritesKeysInOrder()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(roundTrip(record, json), canonical(expected));
}

// The rows spoil one thing at a time, so a reader that becomes too lenient is shown by the name of
// the row that no longer fails.
void TestResultRecords::badReadsFail_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::newRow("result without date")
        << "InvoiceResult" << R"({"totalAmount":1,"taxItems":[]})";
    QTest::newRow("result without total")
        << "InvoiceResult" << R"({"sdcDateTime":"2024-03-01T10:00:00","taxItems":[]})";
    QTest::newRow("result without tax items")
        << "InvoiceResult" << R"({"sdcDateTime":"2024-03-01T10:00:00","totalAmount":1})";
    QTest::newRow("result date not ISO")
        << "InvoiceResult" << R"({"sdcDateTime":"01.03.2024","totalAmount":1,"taxItems":[]})";
    // Seconds are refused for this date, although the advance date of a journal entry accepts them
    // as well as ISO text.
    QTest::newRow("result date as seconds")
        << "InvoiceResult" << R"({"sdcDateTime":1709287200,"totalAmount":1,"taxItems":[]})";
    // Whole-number fields refuse 4.0 even though its value is whole. The other direction is
    // allowed: an amount may be written as 1.
    QTest::newRow("counter with fraction")
        << "InvoiceResult"
        << R"({"sdcDateTime":"2024-03-01T10:00:00","totalAmount":1,"taxItems":[],"totalCounter":4.0})";
    // Text fields do not convert numbers, unlike the elements of the order image lists, where 5 is
    // taken as "5".
    QTest::newRow("text field holds a number")
        << "InvoiceResult"
        << R"({"sdcDateTime":"2024-03-01T10:00:00","totalAmount":1,"taxItems":[],"tin":123})";
    QTest::newRow("tax item not an object")
        << "InvoiceResult" << R"({"sdcDateTime":"2024-03-01T10:00:00","totalAmount":1,"taxItems":[1]})";
    // The two outer results are complete, so the error has to travel up from the innermost one and
    // fail the whole read.
    QTest::newRow("third nested result lacks its total")
        << "InvoiceResult"
        << R"({"sdcDateTime":"2024-03-01T10:00:00","totalAmount":1,"taxItems":[],"refInvoiceResponse":)"
           R"({"sdcDateTime":"2024-03-01T10:00:00","totalAmount":1,"taxItems":[],"refInvoiceResponse":)"
           R"({"sdcDateTime":"2024-03-01T10:00:00","taxItems":[]}}})";
    QTest::newRow("tax item without rate") << "TaxItem" << R"({"amount":1})";
    QTest::newRow("tax item amount as text") << "TaxItem" << R"({"amount":"1","rate":20})";
    QTest::newRow("tax item category as real") << "TaxItem" << R"({"amount":1,"rate":20,"categoryType":1.5})";
    // Put together by hand, because entry() puts in both the request and the response.
    QTest::newRow("entry without request") << "TransactionResponse"
                                           << QString::fromUtf8(QByteArray(R"({"invoiceResponse":)") + kMinimalResult + '}');
    QTest::newRow("entry without result") << "TransactionResponse"
                                          << QString::fromUtf8(QByteArray(R"({"invoiceRequest":)") + kMinimalRequest + '}');
    // The request has its items but no payment, so this tests that an error inside a nested part
    // is not swallowed.
    QTest::newRow("entry whose request fails")
        << "TransactionResponse"
        << QString::fromUtf8(QByteArray(R"({"invoiceRequest":{"items":[]},"invoiceResponse":)") + kMinimalResult + '}');
    QTest::newRow("advance paid as text") << "TransactionResponse" << entry(R"("advancePaid":"500")");
    QTest::newRow("auto generated as 1") << "TransactionResponse" << entry(R"("autoGenerated":1)");
    QTest::newRow("advance payment without amount")
        << "TransactionResponse" << entry(R"("advancePaidByTax":[{"label":"Ђ"}])");
    QTest::newRow("original items not an array")
        << "TransactionResponse" << entry(R"("originalItems":{})");
    QTest::newRow("advance date not a date")
        << "TransactionResponse" << entry(R"("advanceLastInvoiceDateTime":"juče")");
    QTest::newRow("entry not an object") << "TransactionResponse" << "[]";
    QTest::newRow("position id as text") << "Position" << R"({"id":"3"})";
    // The same bill would be accepted as a string; as a nested object it is not turned into text.
    QTest::newRow("position bill as object") << "Position" << R"({"invoice":{"items":[]}})";
    // A single text is not wrapped into a list of one.
    QTest::newRow("work order images as text") << "OrderResponse" << R"({"imagesPdfBase64":"JVBE"})";
}

void TestResultRecords::badReadsFail()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    const QByteArray text = json.toUtf8();
    // Journal entries and order responses are read directly, since readAndWrite() has no branch
    // for them and would abort. The macro accepts JsonReadError and fails on an unrelated
    // exception type, so a raw parser error that leaks out is noticed.
    if (record == u"TransactionResponse")
        QVERIFY_THROWS_EXCEPTION(JsonReadError, transactionResponseFromJson(text));
    else if (record == u"OrderResponse")
        QVERIFY_THROWS_EXCEPTION(JsonReadError, OrderResponse::fromJson(rec::parseObject(text)));
    else
        QVERIFY_THROWS_EXCEPTION(JsonReadError, roundTrip(record, json));
}

void TestResultRecords::nestedResultsReadToAnyDepthAndCopyDeep()
{
    // Each level has its own number and total (A with 1, B with 2, C with 3), so a mix-up of
    // levels shows in the checks.
    const InvoiceResult first = invoiceResultFromJson(
        R"({"sdcDateTime":"2024-03-01T10:00:00Z","totalAmount":1,"taxItems":[],"invoiceNumber":"A",)"
        R"("refInvoiceResponse":{"sdcDateTime":"2024-03-01T10:00:01Z","totalAmount":2,"taxItems":[],)"
        R"("invoiceNumber":"B","refInvoiceResponse":{"sdcDateTime":"2024-03-01T10:00:02Z",)"
        R"("totalAmount":3,"taxItems":[{"label":"А","rate":0,"amount":0}],"invoiceNumber":"C"}}})");
    QVERIFY(first.refInvoiceResponse);
    // This and the reference to the third level point into the first result itself, not into
    // copies. The checks after the copy is changed rely on that.
    const InvoiceResult &second = *first.refInvoiceResponse;
    QCOMPARE(second.invoiceNumber, std::optional<QString>(QStringLiteral("B")));
    QVERIFY(second.refInvoiceResponse);
    const InvoiceResult &third = *second.refInvoiceResponse;
    QCOMPARE(third.invoiceNumber, std::optional<QString>(QStringLiteral("C")));
    QCOMPARE(third.totalAmount, 3.0);
    QCOMPARE(third.taxItems.size(), 1);
    QVERIFY(!third.refInvoiceResponse);

    // Written back, all three levels are there.
    const Json written = first.toJson();
    // Indexing a const Json cannot add a missing key, so the key has to exist at each level. The
    // writer puts it there even when there is no nested result, as the null on the deepest level
    // shows.
    const Json &writtenThird = written["refInvoiceResponse"]["refInvoiceResponse"];
    QCOMPARE(rec::dumpText(writtenThird["invoiceNumber"]), QStringLiteral("\"C\""));
    QVERIFY(writtenThird["refInvoiceResponse"].is_null());

    // A copy owns its nested results.
    InvoiceResult copy = first;
    // Changes are made two levels down and one level down, so a copy that shared either nested
    // result with the original would be caught.
    copy.refInvoiceResponse->refInvoiceResponse->invoiceNumber = QStringLiteral("changed");
    copy.refInvoiceResponse->totalAmount = 99;
    QCOMPARE(third.invoiceNumber, std::optional<QString>(QStringLiteral("C")));
    QCOMPARE(second.totalAmount, 2.0);
    // Declared first and assigned afterwards, so that the assignment operator runs and not the
    // copy constructor tested above. Resetting the copy then shows that the assigned result keeps
    // its own nested one, still with 99.
    InvoiceResult assigned;
    assigned = copy;
    copy.refInvoiceResponse.reset();
    QVERIFY(assigned.refInvoiceResponse);
    QCOMPARE(assigned.refInvoiceResponse->totalAmount, 99.0);
}

void TestResultRecords::journalEntryReadsAdvanceFigures()
{
    // The values differ from field to field where a mix-up is likely, such as 500 paid in this
    // entry against 1000 paid in total, so a key read into the wrong field is noticed.
    const TransactionResponse t = transactionResponseFromJson(entryBytes(
        R"("receiptImageFormat":"Png","receiptImageBase64":"iVBO","advancePaid":500,"advanceTax":83.33,)"
        R"("advancePayment":[{"label":"Ђ","amount":500}],"advanceLastInvoiceNumber":"AB-CD-7",)"
        R"("originalItems":[{"name":"Kafa /kom","quantity":2,"unitPrice":150,"labels":["Ђ"],"totalAmount":300}],)"
        R"("advancePaidTotalAmount":1000,"advanceTaxTotalAmount":166.67,)"
        R"("advancePaidByTax":[{"label":"Ђ","amount":600},{"label":"Е","amount":400}],)"
        R"("autoGenerated":false,"advanceRemainingAmount":120.5,)"
        R"("advanceRemainingByTax":[{"label":"Ђ","amount":120.5}],"note":"Avans za venčanje")"));
    QCOMPARE(t.receiptImageFormat, QStringLiteral("Png"));
    QCOMPARE(t.receiptImageBase64, QStringLiteral("iVBO"));
    // Comparing with a filled optional fails both on a wrong figure and on an absent one. The
    // plain -> on the optional lists below has no such check.
    QCOMPARE(t.advancePaid, std::optional<double>(500.0));
    QCOMPARE(t.advanceTax, std::optional<double>(83.33));
    QCOMPARE(t.advancePayment->size(), 1);
    QCOMPARE(t.advancePayment->at(0).amount, 500.0);
    QCOMPARE(t.advanceLastInvoiceNumber, std::optional<QString>(QStringLiteral("AB-CD-7")));
    QCOMPARE(t.originalItems->size(), 1);
    QCOMPARE(t.originalItems->at(0).quantity, 2.0);
    QCOMPARE(t.advancePaidTotalAmount, std::optional<double>(1000.0));
    QCOMPARE(t.advanceTaxTotalAmount, std::optional<double>(166.67));
    QCOMPARE(t.advancePaidByTax->size(), 2);
    // The order of the list is kept: the first label has 600 and this second one 400.
    QCOMPARE(t.advancePaidByTax->at(1).label, QString::fromUtf8("Е"));
    // A stored false must stay apart from an absent value, which the next test covers.
    QCOMPARE(t.autoGenerated, std::optional<bool>(false));
    QCOMPARE(t.advanceRemainingAmount, std::optional<double>(120.5));
    QCOMPARE(t.advanceRemainingByTax->at(0).amount, 120.5);
    QCOMPARE(t.note, std::optional<QString>(QString::fromUtf8("Avans za venčanje")));
    // The date comes from the minimal response, which shows that the extra keys do not disturb the
    // nested result.
    QCOMPARE(t.invoiceResponse.sdcDateTime.toIso(), QStringLiteral("2024-03-01T14:05:09.120"));
}

void TestResultRecords::journalEntryLeavesAbsentValuesAbsent()
{
    const TransactionResponse t = transactionResponseFromJson(
        entryBytes(R"("receiptImageFormat":null,"autoGenerated":null,"advancePayment":null)"));
    // These two fields are plain texts, not optionals, so a null key (the format) and a missing
    // key (the image) must give the same value.
    QCOMPARE(t.receiptImageFormat, QString(""));
    QCOMPARE(t.receiptImageBase64, QString(""));
    // This asks whether the optional is empty, not whether the flag is off: a stored false would
    // fail here.
    QVERIFY(!t.autoGenerated);
    QVERIFY(!t.advancePaid);
    // Null in the input for this list, while the lists after it are missing altogether; both count
    // as absent.
    QVERIFY(!t.advancePayment);
    QVERIFY(!t.advancePaidByTax);
    QVERIFY(!t.advanceRemainingByTax);
    QVERIFY(!t.originalItems);
    QVERIFY(!t.advanceLastInvoiceDateTime);
    QVERIFY(!t.note);

    // An empty list is not an absent one.
    QCOMPARE(transactionResponseFromJson(entryBytes(R"("advancePaidByTax":[])")).advancePaidByTax->size(), 0);
}

void TestResultRecords::advanceDateAsSecondsOrIsoIsTheSameInstant()
{
    // 1709287200 seconds after the epoch is 2024-03-01T10:00:00Z, the instant that the ISO text
    // below names.
    const auto seconds = transactionResponseFromJson(entryBytes(R"("advanceLastInvoiceDateTime":1709287200)"))
                             .advanceLastInvoiceDateTime;
    const auto iso = transactionResponseFromJson(
                         entryBytes(R"("advanceLastInvoiceDateTime":"2024-03-01T10:00:00Z")"))
                         .advanceLastInvoiceDateTime;
    QVERIFY(seconds && iso);
    // Microseconds since the epoch are compared because the two values differ in their UTC flag,
    // although they mean the same moment.
    QCOMPARE(seconds->toMicrosecondsSinceEpoch(), iso->toMicrosecondsSinceEpoch());
    QVERIFY(!seconds->isUtc()); // seconds are held as local time
    QVERIFY(iso->isUtc());
}

void TestResultRecords::orderRequestLeavesOutAbsentLists_data()
{
    QTest::addColumn<bool>("kitchen");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<QString>("expected");
    // Absent lists drop their key entirely, while an absent cashier or image format is written as
    // null.
    QTest::newRow("neither list")
        << false << false
        << R"({"print":false,"receiptImageFormat":null,"cashier":null,"position":"Сто 1"})";
    // A third is written with 16 digits, enough to read back the same double. Inside an article
    // the missing gtin is null, not left out.
    QTest::newRow("bar only")
        << false << true
        << R"({"print":false,"receiptImageFormat":null,"cashier":null,"position":"Сто 1",)"
           R"("articlesForBar":[{"name":"Pivo /kom","quantity":0.3333333333333333,"gtin":null,"plu":"12"}]})";
    QTest::newRow("both lists, kitchen first")
        << true << true
        << R"({"print":false,"receiptImageFormat":null,"cashier":null,"position":"Сто 1",)"
           R"("articlesForKitchen":[{"name":"Supa /kom","quantity":2.0,"gtin":"8600000000017","plu":null}],)"
           R"("articlesForBar":[{"name":"Pivo /kom","quantity":0.3333333333333333,"gtin":null,"plu":"12"}]})";
}

void TestResultRecords::orderRequestLeavesOutAbsentLists()
{
    QFETCH(bool, kitchen);
    QFETCH(bool, bar);
    QFETCH(QString, expected);
    OrderRequest request;
    request.print = false;
    request.position = QString::fromUtf8("Сто 1");
    // The bar list is set before the kitchen list, yet the kitchen must come first in the text:
    // the writer fixes the order.
    if (bar)
        request.articlesForBar = QList<ArticlesForOrder>{line("Pivo /kom", 1.0 / 3, std::nullopt, "12")};
    if (kitchen)
        request.articlesForKitchen = QList<ArticlesForOrder>{line("Supa /kom", 2, "8600000000017")};
    QCOMPARE(rec::dumpText(request.toJson()), canonical(expected));
}

void TestResultRecords::orderResponseReadsListsOfTexts()
{
    // The png list is null and the other three lists are missing; both must read as absent.
    const OrderResponse r = OrderResponse::fromJson(
        rec::parseObject(R"({"imagesPdfBase64":["JVBERi0x","JVBERi0y"],"imagesPngBase64":null})"));
    QCOMPARE(r.imagesPdfBase64, std::optional(QStringList({"JVBERi0x", "JVBERi0y"})));
    QVERIFY(!r.imagesPngBase64);
    QVERIFY(!r.imagesEscPosBase64);
    QVERIFY(!r.imagesCpclBase64);
    QVERIFY(!r.imagesStarGraphicBase64);

    // Elements are taken by their text form.
    const OrderResponse mixed =
        OrderResponse::fromJson(rec::parseObject(R"({"imagesCpclBase64":["a",5,1.5,null,true]})"));
    // Null becomes the text "null" and keeps its place, so the list has as many entries as the
    // JSON array.
    QCOMPARE(mixed.imagesCpclBase64, std::optional(QStringList({"a", "5", "1.5", "null", "true"})));
}

void TestResultRecords::positionKeepsItsBillAsText()
{
    // The bill passes through the invoice reader and writer first, so the stored text has the form
    // that invoiceToJson() produces, not the spelling typed here.
    const QString bill = QString::fromUtf8(invoiceToJson(invoiceFromJson(
        R"({"invoiceType":"Normal","transactionType":"Sale","cashier":"Ana","payment":[{"amount":300,"paymentType":"Cash"}],)"
        R"("items":[{"name":"Kafa /kom","quantity":2,"unitPrice":150,"labels":["Ђ"],"totalAmount":300,"taxCategory":"S"}]})")));
    Position position;
    position.id = 4;
    position.name = QStringLiteral("Terasa");
    position.invoice = bill;
    // Going through bytes and not just the Json value makes the quotes inside the bill be escaped
    // and restored, which the exact comparison below then checks.
    const Position back = Position::fromJson(rec::parse(rec::dumpBytes(position.toJson())));
    QCOMPARE(back.invoice, std::optional<QString>(bill));
    // The text taken from the position must still be a readable invoice, not merely an equal
    // string.
    const Invoice stored = invoiceFromJson(back.invoice->toUtf8());
    QCOMPARE(stored.cashier, std::optional<QString>(QStringLiteral("Ana")));
    // A wrong count ends the test here, before the element is indexed.
    QCOMPARE(stored.items.size(), 1);
    QCOMPARE(stored.items[0].quantity, 2.0);
    QVERIFY(!stored.items[0].taxCategory); // the line writer leaves it out
    QCOMPARE(stored.payment[0].amount, 300.0);
}

QTEST_GUILESS_MAIN(TestResultRecords)
#include "tst_result_records.moc"
