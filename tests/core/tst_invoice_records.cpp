/*
 * Checks how the bill records turn JSON into values and back, and how a bill line is built,
 * priced, copied and identified. Most tests are table driven: a slot ending in _data fills rows,
 * and the slot of the same name runs once for each row and fetches its columns by name. The JSON
 * tables pass through roundTrip and readAndWrite, which pick the record type from a text column,
 * and compare the exact text written, so key order and number format count too. The other tests
 * call the records directly, on JSON made by the line and article helpers or on blank lines. No
 * state is shared between tests beyond constants.
 */
#include "core/models/article.h"
#include "core/models/invoice/invoice.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "support/test_support.h"

#include <QTest>

namespace {

using OptText = std::optional<QString>;
using OptReal = std::optional<double>;

// Reads the JSON text as the named record and writes it back.
QString readAndWrite(const QString &record, const QByteArray &text)
{
    // An invoice is read from raw text by its own functions, so syntax errors and a wrong top
    // level are met inside invoiceFromJson. The other records are handed an object that
    // parseObject has already read.
    if (record == u"Invoice")
        return QString::fromUtf8(invoiceToJson(invoiceFromJson(text)));
    const Json object = rec::parseObject(text);
    if (record == u"Payment")
        return rec::dumpText(Payment::fromJson(object).toJson());
    if (record == u"Options")
        return rec::dumpText(Options::fromJson(object).toJson());
    if (record == u"NbsIpsQrCodeData")
        return rec::dumpText(NbsIpsQrCodeData::fromJson(object).toJson());
    if (record == u"AdvancePayment")
        return rec::dumpText(AdvancePayment::fromJson(object).toJson());
    if (record == u"Item")
        return rec::dumpText(Item::fromJson(object).toJson());
    if (record == u"ItemPromotion")
        return rec::dumpText(ItemPromotion::fromJson(object).toJson());
    // What comes back is the bill line's form of the promotion, with fewer keys than the input
    // had.
    if (record == u"ArticlePromotion")
        return rec::dumpText(ArticlePromotion::fromJson(object).toItemPromotion().toJson());
    // A misspelt record name in a row ends the whole test program at once, so it can't pass for a
    // read error in badReadsFail.
    qFatal("unknown record");
}

// Read, written, read again and written again: the same. A promotion of an article is
// written as the bill line's promotion, so it is read once.
QString roundTrip(const QString &record, const QString &json)
{
    // A second pass would read the line promotion's keys as an article promotion and so test
    // something other than the stored form.
    if (record == u"ArticlePromotion")
        return readAndWrite(record, json.toUtf8());
    return testing_support::roundTrip(
        [&](const QByteArray &text) { return readAndWrite(record, text); }, json);
}

// Exact text of a double, so that comparisons are not fuzzy.
QString num(double value)
{
    // Uses the number writer of the records themselves, so two doubles match only when they would
    // be written alike. QCOMPARE on doubles would let a tiny relative difference pass.
    return QString::fromStdString(rec::formatJsonNumber(value));
}

// A line with the keys every line needs, around the given extra keys.
QByteArray line(const QByteArray &extra = {})
{
    // The object is left open so that more keys can follow. The extra text is bare key and value
    // pairs, without braces or a leading comma, such as "priceLocked":true.
    QByteArray text = R"({"name":"x","quantity":1,"unitPrice":1,"totalAmount":1,"labels":[])";
    if (!extra.isEmpty())
        text += ',' + extra;
    return text + '}';
}

// Builds an article through the JSON reader, with number 17, price 100 and one tax group, and no
// barcode or unit of measure. A key repeated in the extra text replaces the one given here, as
// fromArticleCarriesArticleFields does with taxGroups.
Article article(const QByteArray &extra = {})
{
    QByteArray text = R"({"uuid":"a-1","status":1,"articleId":17,"name":"Кафа","price":100,)"
                      R"("taxGroups":["Ђ"])";
    if (!extra.isEmpty())
        text += ',' + extra;
    return Article::fromJson(rec::parseObject(text + '}'));
}

// The exact text of a bill without content, keys in written order. Two round trip rows expect it
// as it stands and the newBill test expects it with the options filled in, so a key added to the
// invoice has to be added here too.
const char kEmptyBill[] =
    R"({"dateAndTimeOfIssue":null,"cashier":null,"buyerId":null,"email":null,"buyerCostCenterId":null,)"
    R"("invoiceType":"Normal","transactionType":"Sale","payment":[],"invoiceNumber":null,)"
    R"("referentDocumentNumber":null,"referentDocumentDT":null,"options":null,"items":[],)"
    R"("nbsIpsQrCodeData":null})";

} // namespace

// Qt Test finds the tests through the private slots and pairs a table with its test by name alone,
// so both slots of a pair have to be renamed together.
class TestInvoiceRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripWritesKeysInOrder_data();
    void roundTripWritesKeysInOrder();
    void badReadsFail_data();
    void badReadsFail();
    void invoiceTypeIgnoresCaseTransactionTypeDoesNot_data();
    void invoiceTypeIgnoresCaseTransactionTypeDoesNot();
    void referentDateAsSecondsIsWrittenAsLocalIso();
    void newBillIsNormalSaleWithOptionsOneAndZero();
    void instantPaymentAccountSurvivesStoredBill();

    void quantityIsWrittenToThreeDecimals_data();
    void quantityIsWrittenToThreeDecimals();
    void lineReadsTaxDataAndPriceLockLeniently_data();
    void lineReadsTaxDataAndPriceLockLeniently();
    void fromArticleNameTotalAndDiscount_data();
    void fromArticleNameTotalAndDiscount();
    void fromArticleCarriesArticleFields();
    void fromMap_data();
    void fromMap();
    void fromMapOfWrittenArticleMatchesFromArticle();
    void copyWithKeepsWhatIsNotGivenAndCopiesLabelsAndPromotion();
    void discountedPriceAndDiscountValue_data();
    void discountedPriceAndDiscountValue();
    void uniqueIdIgnoresQuantityPriceAndDiscount();
    void articlePromotionValidityAndKind_data();
    void articlePromotionValidityAndKind();
};

// The json column is what is read, the expected column the exact text written. Since the written
// text is read and written again, expected must also be a form that the reader accepts and leaves
// unchanged.
void TestInvoiceRecords::roundTripWritesKeysInOrder_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    // Keys come in nearly reversed order and leave in the fixed one. Amounts gain a decimal (270
    // becomes 270.0), while the option flags and the account number stay integers. Times are
    // filled up to milliseconds, and only the one read with Z is written with Z. The line's
    // taxCategory, uom and priceLocked are read but not written.
    QTest::newRow("invoice with every key, read out of order")
        << "Invoice"
        << R"({"nbsIpsQrCodeData":{"referenceNumber":"97 12345","paymentPurpose":"Плаћање","paymentCode":"221",)"
           R"("city":"Београд","address":"Улица 1","businessName":"Радња","accountNumber":160000000012345678},)"
           R"("items":[{"promotion":{"discountValue":10,"discountType":"PERCENT","name":"Акција","uuid":"pr-1"},)"
           R"("workOrderPrinter":"BAR","discountAmount":0,"discount":10,"externalId":"e-1","articleUuid":"a-1",)"
           R"("plu":"17","gtin":"8600000000017","totalAmount":270,"labels":["Ђ"],"unitPrice":100,"quantity":3,)"
           R"("name":"Кафа /ком","taxCategory":"S","uom":"ком","priceLocked":true}],)"
           R"("options":{"omitTextualRepresentation":0,"omitQRCodeGen":1},)"
           R"("referentDocumentDT":"2024-02-29T08:00:00.5Z","referentDocumentNumber":"RX4F7Y5L-RX4F7Y5L-41",)"
           R"("invoiceNumber":"POS-7","payment":[{"paymentType":"Card","amount":270}],)"
           R"("transactionType":"Refund","invoiceType":"Advance","buyerCostCenterId":"CC-1",)"
           R"("email":"kupac@example.rs","buyerId":"10:123456789","cashier":"Јована",)"
           R"("dateAndTimeOfIssue":"2024-03-01T14:05:09"})"
        << R"({"dateAndTimeOfIssue":"2024-03-01T14:05:09.000","cashier":"Јована","buyerId":"10:123456789",)"
           R"("email":"kupac@example.rs","buyerCostCenterId":"CC-1","invoiceType":"Advance",)"
           R"("transactionType":"Refund","payment":[{"amount":270.0,"paymentType":"Card"}],)"
           R"("invoiceNumber":"POS-7","referentDocumentNumber":"RX4F7Y5L-RX4F7Y5L-41",)"
           R"("referentDocumentDT":"2024-02-29T08:00:00.500Z","options":{"omitQRCodeGen":1,)"
           R"("omitTextualRepresentation":0},"items":[{"name":"Кафа /ком","quantity":3.0,"unitPrice":100.0,)"
           R"("labels":["Ђ"],"totalAmount":270.0,"gtin":"8600000000017","plu":"17","articleUuid":"a-1",)"
           R"("externalId":"e-1","discount":10.0,"discountAmount":0.0,"workOrderPrinter":"BAR",)"
           R"("promotion":{"uuid":"pr-1","name":"Акција","discountType":"PERCENT","discountValue":10.0}}],)"
           R"("nbsIpsQrCodeData":{"accountNumber":160000000012345678,"businessName":"Радња",)"
           R"("address":"Улица 1","city":"Београд","paymentCode":"221","paymentPurpose":"Плаћање",)"
           R"("referenceNumber":"97 12345"}})";
    // Payment and items are the two keys a bill can't do without; the kinds left out here become
    // Normal and Sale.
    QTest::newRow("invoice with only its lists writes 14 keys, 10 of them null")
        << "Invoice" << R"({"payment":[],"items":[]})" << kEmptyBill;
    // A null invoiceType takes the default as well, so it is written as Normal and not as null.
    QTest::newRow("invoice with nulls reads like absent")
        << "Invoice"
        << R"({"payment":[],"items":[],"options":null,"cashier":null,"invoiceType":null,"referentDocumentDT":null})"
        << kEmptyBill;

    // An unknown payment type is no error but falls back to Cash, so a misspelt type changes the
    // kind of payment without any failure.
    QTest::newRow("payment: integer amount, unknown type") << "Payment"
        << R"({"amount":100,"paymentType":"Bitcoin"})" << R"({"amount":100.0,"paymentType":"Cash"})";
    // Only the exact spelling MobileMoney counts, unlike invoice types, which are matched without
    // regard to case.
    QTest::newRow("payment: type matched with case") << "Payment"
        << R"({"amount":5.5,"paymentType":"mobilemoney"})" << R"({"amount":5.5,"paymentType":"Cash"})";
    QTest::newRow("payment: instant payment") << "Payment"
        << R"({"paymentType":"MobileMoney","amount":0.1})" << R"({"amount":0.1,"paymentType":"MobileMoney"})";

    // Options read from an empty object stay unset and are written as null; the values 1 and 0
    // come from Invoice::newBill, not from the reader.
    QTest::newRow("options: empty") << "Options" << "{}"
        << R"({"omitQRCodeGen":null,"omitTextualRepresentation":null})";

    // The digits have to go straight into a 64-bit integer. Doubles of this size are 32 apart, so
    // a detour through one would turn the ending 678 into 664.
    QTest::newRow("QR data: account of 18 digits as text") << "NbsIpsQrCodeData"
        << R"({"accountNumber":"160000000012345678","city":"Ниш"})"
        << R"({"accountNumber":160000000012345678,"businessName":null,"address":null,"city":"Ниш",)"
           R"("paymentCode":null,"paymentPurpose":null,"referenceNumber":null})";
    // Text that holds no plain number gives no account instead of an error, in contrast to the
    // JSON values 1.5 and true, which fail in the table of bad reads.
    QTest::newRow("QR data: empty account text") << "NbsIpsQrCodeData" << R"({"accountNumber":""})"
        << R"({"accountNumber":null,"businessName":null,"address":null,"city":null,)"
           R"("paymentCode":null,"paymentPurpose":null,"referenceNumber":null})";
    QTest::newRow("QR data: account text with dashes") << "NbsIpsQrCodeData"
        << R"({"accountNumber":"160-0000000123456-78"})"
        << R"({"accountNumber":null,"businessName":null,"address":null,"city":null,)"
           R"("paymentCode":null,"paymentPurpose":null,"referenceNumber":null})";

    QTest::newRow("advance payment") << "AdvancePayment" << R"({"amount":500,"label":"Ђ"})"
                                     << R"({"label":"Ђ","amount":500.0})";

    // Quantity is rounded on writing, 1.23456 to 1.235, but the total stays at the 123.46 that was
    // read; it is not worked out again from the rounded quantity. Empty gtin and plu become null,
    // so after a round trip an empty code can't be told from a missing one.
    QTest::newRow("line: unwritten keys dropped, empty codes written as null") << "Item"
        << R"({"sellable":false,"priceLocked":"1","uom":"kg","taxReason":"R","taxCategory":"S",)"
           R"("promotion":null,"workOrderPrinter":"KITCHEN","discountAmount":5,"discount":0,"externalId":null,)"
           R"("articleUuid":"a-9","plu":"","gtin":"","totalAmount":123.46,"labels":["А","Ђ"],)"
           R"("unitPrice":100,"quantity":1.23456,"name":"Сир /kg"})"
        << R"({"name":"Сир /kg","quantity":1.235,"unitPrice":100.0,"labels":["А","Ђ"],"totalAmount":123.46,)"
           R"("gtin":null,"plu":null,"articleUuid":"a-9","externalId":null,"discount":0.0,)"
           R"("discountAmount":5.0,"workOrderPrinter":"KITCHEN","promotion":null})";
    // Missing discounts are written as 0.0 while missing texts are written as null, so a reader of
    // stored lines finds a number in both discount keys.
    QTest::newRow("line: only required keys") << "Item" << QString::fromUtf8(line())
        << R"({"name":"x","quantity":1.0,"unitPrice":1.0,"labels":[],"totalAmount":1.0,"gtin":null,)"
           R"("plu":null,"articleUuid":null,"externalId":null,"discount":0.0,"discountAmount":0.0,)"
           R"("workOrderPrinter":null,"promotion":null})";

    // Apart from the uuid, missing fields of a promotion become empty text or zero, not null as
    // the optional texts of a line do.
    QTest::newRow("line promotion: only uuid") << "ItemPromotion" << R"({"uuid":"p"})"
        << R"({"uuid":"p","name":"","discountType":"","discountValue":0.0})";
    // The line keeps only what identifies and describes the promotion; validity, target price and
    // the computed discounts stay behind with the article.
    QTest::newRow("article promotion to line promotion") << "ArticlePromotion"
        << R"({"valid":true,"targetPrice":90,"discountAmount":10,"discountPercent":10,)"
           R"("discountValue":10,"discountType":"AMOUNT","name":"Акција","uuid":"pr-2"})"
        << R"({"uuid":"pr-2","name":"Акција","discountType":"AMOUNT","discountValue":10.0})";
}

void TestInvoiceRecords::roundTripWritesKeysInOrder()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    QFETCH(QString, expected);
    // Compared as text and not as parsed JSON, since parsing would hide a changed key order and
    // the difference between 270 and 270.0.
    QCOMPARE(roundTrip(record, json), expected);
}

// Each row must end in a JsonReadError. Together the rows mark where reading is strict: a missing
// required key or a value of the wrong JSON type is refused, not replaced by a default.
void TestInvoiceRecords::badReadsFail_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");

    // Broken syntax has to surface as the same exception type as a wrong field, so callers need to
    // catch only one.
    QTest::newRow("not JSON") << "Invoice" << "{";
    QTest::newRow("top level an array") << "Invoice" << "[]";
    QTest::newRow("no payment") << "Invoice" << R"({"items":[]})";
    QTest::newRow("no items") << "Invoice" << R"({"payment":[]})";
    // Null counts as absent for optional keys, but a required list may not be null; an empty bill
    // has to say [].
    QTest::newRow("payment null") << "Invoice" << R"({"payment":null,"items":[]})";
    QTest::newRow("payment not an array") << "Invoice" << R"({"payment":{},"items":[]})";
    QTest::newRow("payment element not an object") << "Invoice" << R"({"payment":[1],"items":[]})";
    QTest::newRow("payment without amount") << "Invoice"
        << R"({"payment":[{"paymentType":"Cash"}],"items":[]})";
    QTest::newRow("line element not an object") << "Invoice" << R"({"payment":[],"items":["x"]})";
    QTest::newRow("line without labels") << "Invoice"
        << R"({"payment":[],"items":[{"name":"x","quantity":1,"unitPrice":1,"totalAmount":1}]})";
    // Numbers are not turned into text for the reader's convenience.
    QTest::newRow("cashier a number") << "Invoice" << R"({"payment":[],"items":[],"cashier":5})";
    QTest::newRow("issue date not ISO") << "Invoice"
        << R"({"payment":[],"items":[],"dateAndTimeOfIssue":"01.03.2024"})";
    // Seconds since the epoch are accepted for the referent document's date but not for the issue
    // date.
    QTest::newRow("issue date as seconds") << "Invoice"
        << R"({"payment":[],"items":[],"dateAndTimeOfIssue":3600})";
    // Seconds must be a JSON integer: 3600 is read, as referentDateAsSecondsIsWrittenAsLocalIso
    // shows, and 3600.5 is not.
    QTest::newRow("referent date as real seconds") << "Invoice"
        << R"({"payment":[],"items":[],"referentDocumentDT":3600.5})";
    QTest::newRow("options not an object") << "Invoice" << R"({"payment":[],"items":[],"options":[1]})";

    QTest::newRow("payment amount as text") << "Payment" << R"({"amount":"1"})";
    // The flags take JSON integers only, so even 1.0 is refused; amounts are freer and accept both
    // 100 and 5.5.
    QTest::newRow("options flag with fraction") << "Options" << R"({"omitQRCodeGen":1.0})";
    QTest::newRow("account number real") << "NbsIpsQrCodeData" << R"({"accountNumber":1.5})";
    QTest::newRow("account number truth value") << "NbsIpsQrCodeData" << R"({"accountNumber":true})";
    QTest::newRow("payee name a number") << "NbsIpsQrCodeData" << R"({"businessName":1})";
    QTest::newRow("advance without label") << "AdvancePayment" << R"({"amount":1})";
    QTest::newRow("advance without amount") << "AdvancePayment" << R"({"label":"Ђ"})";
    QTest::newRow("advance amount as text") << "AdvancePayment" << R"({"label":"Ђ","amount":"1"})";

    QTest::newRow("line without name")
        << "Item" << R"({"quantity":1,"unitPrice":1,"totalAmount":1,"labels":[]})";
    QTest::newRow("line without quantity")
        << "Item" << R"({"name":"x","unitPrice":1,"totalAmount":1,"labels":[]})";
    QTest::newRow("line without total")
        << "Item" << R"({"name":"x","quantity":1,"unitPrice":1,"labels":[]})";
    QTest::newRow("line quantity as text")
        << "Item" << R"({"name":"x","quantity":"1","unitPrice":1,"totalAmount":1,"labels":[]})";
    // One wrong element fails the whole line; the good label before it is not kept.
    QTest::newRow("line label not a text")
        << "Item" << R"({"name":"x","quantity":1,"unitPrice":1,"totalAmount":1,"labels":["A",1]})";
    // A list packed into a text, as a database column might hold it, is not unpacked.
    QTest::newRow("line labels as JSON text")
        << "Item" << R"({"name":"x","quantity":1,"unitPrice":1,"totalAmount":1,"labels":"[\"A\"]"})";
    QTest::newRow("line gtin a number") << "Item" << QString::fromUtf8(line(R"("gtin":86))"));
    // The fallback key is held to the same type as the camelCase one, so using the other spelling
    // does not get round the check.
    QTest::newRow("line snake_case tax category a number")
        << "Item" << QString::fromUtf8(line(R"("tax_category":1)"));
    QTest::newRow("line discount as text") << "Item" << QString::fromUtf8(line(R"("discount":"10")"));
    // The nested promotion needs its uuid just as a promotion read on its own does, and its
    // failure fails the line.
    QTest::newRow("line promotion without uuid")
        << "Item" << QString::fromUtf8(line(R"("promotion":{"name":"p"})"));
    QTest::newRow("line promotion not an object") << "Item" << QString::fromUtf8(line(R"("promotion":"p")"));

    QTest::newRow("line promotion uuid a number") << "ItemPromotion" << R"({"uuid":1})";
    QTest::newRow("line promotion value as text") << "ItemPromotion" << R"({"uuid":"p","discountValue":"1"})";
    QTest::newRow("article promotion without uuid") << "ArticlePromotion" << R"({"valid":true})";
    QTest::newRow("article promotion name a number") << "ArticlePromotion" << R"({"uuid":"p","name":1})";
    // targetPrice is checked even though it is dropped when the promotion is turned into a line's.
    QTest::newRow("article promotion price as text")
        << "ArticlePromotion" << R"({"uuid":"p","targetPrice":"90"})";
}

void TestInvoiceRecords::badReadsFail()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    // The macro also fails the row when another exception type comes out, so the reader has to
    // turn the errors of the JSON library into its own.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, roundTrip(record, json));
}

// The first two columns are pieces of JSON with their quotes included, which lets a row put a bare
// number where a name is expected.
void TestInvoiceRecords::invoiceTypeIgnoresCaseTransactionTypeDoesNot_data()
{
    QTest::addColumn<QString>("invoiceType");     // JSON value
    QTest::addColumn<QString>("transactionType"); // JSON value
    QTest::addColumn<InvoiceType>("expectedInvoice");
    QTest::addColumn<TransactionType>("expectedTransaction");

    // The same spelling is treated in two ways: "proforma" is found, while "refund" is not and
    // becomes Sale. A refund in small letters is therefore read as a sale.
    QTest::newRow("small letters") << "\"proforma\"" << "\"refund\"" << InvoiceType::Proforma
                                   << TransactionType::Sale;
    QTest::newRow("capitals") << "\"TRAINING\"" << "\"REFUND\"" << InvoiceType::Training
                              << TransactionType::Sale;
    QTest::newRow("member names") << "\"Copy\"" << "\"Refund\"" << InvoiceType::Copy
                                  << TransactionType::Refund;
    // A number here falls back to the default without an error, although a number for the cashier
    // is refused.
    QTest::newRow("numbers are not names") << "4" << "1" << InvoiceType::Normal << TransactionType::Sale;
    QTest::newRow("unknown names") << "\"Invoice\"" << "\"Return\"" << InvoiceType::Normal
                                   << TransactionType::Sale;
}

void TestInvoiceRecords::invoiceTypeIgnoresCaseTransactionTypeDoesNot()
{
    QFETCH(QString, invoiceType);
    QFETCH(QString, transactionType);
    QFETCH(InvoiceType, expectedInvoice);
    QFETCH(TransactionType, expectedTransaction);
    const QString json = QStringLiteral("{\"payment\":[],\"items\":[],\"invoiceType\":") + invoiceType
        + QStringLiteral(",\"transactionType\":") + transactionType + u'}';
    const Invoice invoice = invoiceFromJson(json.toUtf8());
    QCOMPARE(invoice.invoiceType, expectedInvoice);
    QCOMPARE(invoice.transactionType, expectedTransaction);
}

// A date given as seconds is held as local time, so it is written without Z, while a date read
// with Z keeps it.
void TestInvoiceRecords::referentDateAsSecondsIsWrittenAsLocalIso()
{
    const Invoice invoice
        = invoiceFromJson(R"({"payment":[],"items":[],"referentDocumentDT":3600})");
    QVERIFY(invoice.referentDocumentDT);
    QVERIFY(!invoice.referentDocumentDT->isUtc());
    // The instant itself must not shift: 3600 seconds are 3,600,000,000 microseconds in every time
    // zone.
    QCOMPARE(invoice.referentDocumentDT->toMicrosecondsSinceEpoch(), qint64(3600) * 1000 * 1000);

    // The expected text is worked out in the zone of the machine, so the test holds anywhere; at
    // one hour ahead of UTC it is 1970-01-01T02:00:00.000.
    const QString expected = QDateTime::fromSecsSinceEpoch(3600, Qt::LocalTime)
                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const Json written = rec::parse(invoiceToJson(invoice));
    QCOMPARE(QString::fromStdString(written["referentDocumentDT"].get<std::string>()), expected);
}

// A new bill differs from the empty one only in its options. If the text replaced here no longer
// occurs in kEmptyBill, replace() changes nothing and the comparison fails.
void TestInvoiceRecords::newBillIsNormalSaleWithOptionsOneAndZero()
{
    QString expected = QString::fromUtf8(kEmptyBill);
    expected.replace(QStringLiteral("\"options\":null"),
                     QStringLiteral("\"options\":{\"omitQRCodeGen\":1,\"omitTextualRepresentation\":0}"));
    QCOMPARE(QString::fromUtf8(invoiceToJson(Invoice::newBill())), expected);
}

// Follows the account along its whole way: text in the settings, a 64-bit integer in the record, a
// JSON number in the stored bill and the same integer after reading.
void TestInvoiceRecords::instantPaymentAccountSurvivesStoredBill()
{
    // The settings keep every value as text; the stored bill carries the account as a number.
    const Json settings = rec::parseObject(
        R"({"accountNumber":"160000000012345678","businessName":"Радња","referenceNumber":"97"})");
    Invoice bill = Invoice::newBill();
    bill.invoiceType = InvoiceType::Proforma;
    bill.nbsIpsQrCodeData = NbsIpsQrCodeData::fromJson(settings);

    const Invoice stored = invoiceFromJson(invoiceToJson(bill));
    QVERIFY(stored.nbsIpsQrCodeData);
    QCOMPARE(stored.nbsIpsQrCodeData->accountNumber, std::optional<qint64>(160000000012345678));
    QCOMPARE(stored.nbsIpsQrCodeData->businessName, OptText(u"Радња"_qs));
    QCOMPARE(stored.invoiceType, InvoiceType::Proforma);
}

// Rounding goes by the binary value and not by the decimal digits in the source. 1.2345 is held as
// slightly less than it looks, so it becomes 1.234 and not 1.235. Trailing zeros are dropped down
// to one decimal: 2.0004 is written as 2.0.
void TestInvoiceRecords::quantityIsWrittenToThreeDecimals_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("written");
    QTest::newRow("1.23456") << 1.23456 << "1.235";
    QTest::newRow("2.0004") << 2.0004 << "2.0";
    QTest::newRow("0.0005 rounds up") << 0.0005 << "0.001";
    QTest::newRow("1.2345 lies below the half") << 1.2345 << "1.234";
    QTest::newRow("-1.0005") << -1.0005 << "-1.0"; // binary value lies below the half
    QTest::newRow("-0.0015 rounds away from zero") << -0.0015 << "-0.002";
}

void TestInvoiceRecords::quantityIsWrittenToThreeDecimals()
{
    QFETCH(double, quantity);
    QFETCH(QString, written);
    Item item = Item::blank();
    item.quantity = quantity;
    // Only the quantity is taken from the written object, so a change to other keys does not
    // disturb this test.
    QCOMPARE(rec::dumpText(item.toJson()["quantity"]), written);
    // Rounding belongs to writing. Sums made from the record after saving still use the full
    // quantity, and only a bill that was stored and read back has the short one.
    QCOMPARE(num(item.quantity), num(quantity)); // the held value is not touched
}

// The extra column is spliced into a complete line by the line helper, so each row varies just the
// keys it names.
void TestInvoiceRecords::lineReadsTaxDataAndPriceLockLeniently_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<OptText>("taxCategory");
    QTest::addColumn<OptText>("taxReason");
    QTest::addColumn<bool>("priceLocked");

    QTest::newRow("snake_case when camelCase absent")
        << QByteArray(R"("tax_category":"S","tax_reason":"R")") << OptText(u"S"_qs) << OptText(u"R"_qs)
        << false;
    // With both spellings present the camelCase value is used, whatever the snake_case one says.
    QTest::newRow("camelCase wins")
        << QByteArray(R"("taxCategory":"E","tax_category":"S","taxReason":"K","tax_reason":"R")")
        << OptText(u"E"_qs) << OptText(u"K"_qs) << false;
    // A camelCase key set to null counts as absent, so it does not block the older spelling;
    // taxReason has neither key here and stays unset.
    QTest::newRow("camelCase null falls back")
        << QByteArray(R"("taxCategory":null,"tax_category":"S")") << OptText(u"S"_qs) << OptText() << false;
    // Exactly three JSON values lock the price: true, the integer 1 and the text "1". The text
    // "true", the real 1.0 and the integer 2 leave it unlocked, and none of them raises an error.
    QTest::newRow("price lock true") << QByteArray(R"("priceLocked":true)") << OptText() << OptText() << true;
    QTest::newRow("price lock 1") << QByteArray(R"("priceLocked":1)") << OptText() << OptText() << true;
    QTest::newRow("price lock text 1") << QByteArray(R"("priceLocked":"1")") << OptText() << OptText() << true;
    QTest::newRow("price lock text true")
        << QByteArray(R"("priceLocked":"true")") << OptText() << OptText() << false;
    QTest::newRow("price lock 1.0") << QByteArray(R"("priceLocked":1.0)") << OptText() << OptText() << false;
    QTest::newRow("price lock 2") << QByteArray(R"("priceLocked":2)") << OptText() << OptText() << false;
    // The key is ignored when a line is read, and the check after the table expects true for this
    // row as well.
    QTest::newRow("not sellable in JSON") << QByteArray(R"("sellable":false)") << OptText() << OptText()
                                          << false;
}

void TestInvoiceRecords::lineReadsTaxDataAndPriceLockLeniently()
{
    QFETCH(QByteArray, extra);
    QFETCH(OptText, taxCategory);
    QFETCH(OptText, taxReason);
    QFETCH(bool, priceLocked);
    const Item item = Item::fromJson(rec::parseObject(line(extra)));
    QCOMPARE(item.taxCategory, taxCategory);
    QCOMPARE(item.taxReason, taxReason);
    // An unset lock and a lock set to false count as the same here; the test does not tell them
    // apart.
    QCOMPARE(item.priceLocked.value_or(false), priceLocked);
    QVERIFY(item.sellable); // a line read from JSON is always sellable
}

// An unset unitPrice or discount stands for an argument not given: the price then comes from the
// article, 100, and the discount is 0. The total is unit price × (1 − discount / 100) × quantity,
// where the factor differs from 1 only for a discount above zero.
void TestInvoiceRecords::fromArticleNameTotalAndDiscount_data()
{
    QTest::addColumn<QByteArray>("extra"); // article keys
    QTest::addColumn<double>("quantity");
    QTest::addColumn<OptReal>("unitPrice");
    QTest::addColumn<OptReal>("discount");
    QTest::addColumn<QString>("name");
    QTest::addColumn<OptText>("uom");
    QTest::addColumn<double>("expectedUnitPrice");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("expectedDiscount");

    // The default unit goes into the name alone; uom stays unset, so the record still shows that
    // the article had none.
    QTest::newRow("no unit of measure: ком")
        << QByteArray() << 3.0 << OptReal() << OptReal() << "Кафа /ком" << OptText() << 100.0 << 300.0 << 0.0;
    QTest::newRow("unit of measure")
        << QByteArray(R"("uom":"kg")") << 3.0 << OptReal() << OptReal() << "Кафа /kg" << OptText(u"kg"_qs)
        << 100.0 << 300.0 << 0.0;
    // 100 × (1 − 10 / 100) × 3 = 270. The unit price stays at 100, so the line holds the price
    // before discount and the total after it.
    QTest::newRow("discount 10: 100 × 3 is 270")
        << QByteArray() << 3.0 << OptReal() << OptReal(10) << "Кафа /ком" << OptText() << 100.0 << 270.0
        << 10.0;
    QTest::newRow("discount 0: factor 1")
        << QByteArray() << 3.0 << OptReal() << OptReal(0) << "Кафа /ком" << OptText() << 100.0 << 300.0 << 0.0;
    // The total ignores the −5 but the field keeps it, so code that reads discount has to allow
    // for negative values.
    QTest::newRow("negative discount: factor 1, kept")
        << QByteArray() << 3.0 << OptReal() << OptReal(-5) << "Кафа /ком" << OptText() << 100.0 << 300.0
        << -5.0;
    QTest::newRow("given unit price")
        << QByteArray() << 2.0 << OptReal(50) << OptReal() << "Кафа /ком" << OptText() << 50.0 << 100.0 << 0.0;
    // About 0.255, kept with all its digits. The expected value multiplies in the same order as
    // the formula, because another order may differ in the last bit and the comparison is exact.
    QTest::newRow("total is not rounded")
        << QByteArray() << 3.0 << OptReal(0.1) << OptReal(15) << "Кафа /ком" << OptText() << 0.1
        << (0.1 * (1 - 15.0 / 100)) * 3.0 << 15.0;
}

void TestInvoiceRecords::fromArticleNameTotalAndDiscount()
{
    QFETCH(QByteArray, extra);
    QFETCH(double, quantity);
    QFETCH(OptReal, unitPrice);
    QFETCH(OptReal, discount);
    QFETCH(QString, name);
    QFETCH(OptText, uom);
    QFETCH(double, expectedUnitPrice);
    QFETCH(double, total);
    QFETCH(double, expectedDiscount);

    const Item item = Item::fromArticle(article(extra), quantity, unitPrice, discount);
    QCOMPARE(item.name, name);
    QCOMPARE(item.uom, uom);
    QCOMPARE(num(item.quantity), num(quantity));
    QCOMPARE(num(item.unitPrice), num(expectedUnitPrice));
    QCOMPARE(num(item.totalAmount), num(total));
    QCOMPARE(num(item.discount), num(expectedDiscount));
    // The percentage is not translated into an amount, and the line starts without a promotion;
    // fromArticle leaves both for others to set.
    QCOMPARE(item.discountAmount, 0.0);
    QVERIFY(!item.promotion);
}

// Goes through the fields that a line takes over from its article, some under another name:
// articleId becomes plu as text, and taxGroups become labels.
void TestInvoiceRecords::fromArticleCarriesArticleFields()
{
    const Article a = article(R"("gtin":"","taxCategory":"S","taxReason":"R","priceLocked":true,)"
                              R"("externalId":"e-1","sellable":false,"workOrderPrinter":"KITCHEN","taxGroups":["А","Ђ"])");
    Item item = Item::fromArticle(a, 1);
    QCOMPARE(item.gtin, OptText()); // the empty barcode is no barcode
    QCOMPARE(item.plu, OptText(u"17"_qs));
    QCOMPARE(item.labels, QStringList({u"А"_qs, u"Ђ"_qs}));
    QCOMPARE(item.taxCategory, OptText(u"S"_qs));
    QCOMPARE(item.taxReason, OptText(u"R"_qs));
    QCOMPARE(item.priceLocked, std::optional<bool>(true));
    QCOMPARE(item.articleUuid, OptText(u"a-1"_qs));
    QCOMPARE(item.externalId, OptText(u"e-1"_qs));
    QCOMPARE(item.workOrderPrinter, OptText(u"KITCHEN"_qs));
    QVERIFY(!item.sellable);

    // The line owns its labels.
    item.labels.append(u"Е"_qs);
    QCOMPARE(a.taxGroups.size(), 2);

    // The number is removed after reading because the article helper puts 17 into each article;
    // without one the line has no plu, not the text "0".
    Article noNumber = article(R"("gtin":"8600000000017")");
    noNumber.articleId.reset();
    const Item other = Item::fromArticle(noNumber, 1);
    QCOMPARE(other.plu, OptText());
    QCOMPARE(other.gtin, OptText(u"8600000000017"_qs));
}

// The map is a loose JSON object with article keys in which only the name is given in every row.
// All rows are priced at 100 × 3.
void TestInvoiceRecords::fromMap_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QString>("name");
    QTest::addColumn<OptText>("plu");
    QTest::addColumn<OptText>("gtin");
    QTest::addColumn<OptText>("taxCategory");
    QTest::addColumn<bool>("sellable");
    QTest::addColumn<bool>("priceLocked");
    QTest::addColumn<double>("discount");

    QTest::newRow("bare map: ком, sellable, no codes")
        << QByteArray(R"({"name":"Кафа"})") << "Кафа /ком" << OptText() << OptText() << OptText() << true
        << false << 0.0;
    // articleId may be a number, and 17 becomes the text "17".
    QTest::newRow("codes, unit of measure, price lock")
        << QByteArray(R"({"name":"Сир","uom":"kg","articleId":17,"gtin":"86","priceLocked":1})") << "Сир /kg"
        << OptText(u"17"_qs) << OptText(u"86"_qs) << OptText() << true << true << 0.0;
    QTest::newRow("empty codes are no codes")
        << QByteArray(R"({"name":"x","articleId":"","gtin":""})") << "x /ком" << OptText() << OptText()
        << OptText() << true << false << 0.0;
    // A number given as text is taken over unchanged; going through an integer would lose the
    // leading zeros of 0042.
    QTest::newRow("number as text")
        << QByteArray(R"({"name":"x","articleId":"0042"})") << "x /ком" << OptText(u"0042"_qs) << OptText()
        << OptText() << true << false << 0.0;
    QTest::newRow("snake_case tax category")
        << QByteArray(R"({"name":"x","tax_category":"S"})") << "x /ком" << OptText() << OptText()
        << OptText(u"S"_qs) << true << false << 0.0;
    // A missing key means sellable, but a key that is present must be true, 1 or "1" in the way of
    // the price lock, so the text "true" makes the article unsellable.
    QTest::newRow("sellable false") << QByteArray(R"({"name":"x","sellable":false})") << "x /ком" << OptText()
                                    << OptText() << OptText() << false << false << 0.0;
    QTest::newRow("sellable text 1") << QByteArray(R"({"name":"x","sellable":"1"})") << "x /ком" << OptText()
                                     << OptText() << OptText() << true << false << 0.0;
    QTest::newRow("sellable text true") << QByteArray(R"({"name":"x","sellable":"true"})") << "x /ком"
                                        << OptText() << OptText() << OptText() << false << false << 0.0;
    // The discount reaches the line, yet the total stays at 300, where fromArticle with the same
    // discount gives 270. Whoever builds a discounted line from a map has to work out the total
    // separately.
    QTest::newRow("discount carried, not applied")
        << QByteArray(R"({"name":"x","discount":10,"discountAmount":5})") << "x /ком" << OptText()
        << OptText() << OptText() << true << false << 10.0;
}

void TestInvoiceRecords::fromMap()
{
    QFETCH(QByteArray, map);
    QFETCH(QString, name);
    QFETCH(OptText, plu);
    QFETCH(OptText, gtin);
    QFETCH(OptText, taxCategory);
    QFETCH(bool, sellable);
    QFETCH(bool, priceLocked);
    QFETCH(double, discount);

    // Here the price comes before the quantity; fromArticle takes the quantity first. Swapped
    // arguments would still compile, and the total of 300 would not show it, so price and quantity
    // are checked separately.
    const Item item = Item::fromMap(rec::parseObject(map), 100, 3);
    QCOMPARE(item.name, name);
    QCOMPARE(item.plu, plu);
    QCOMPARE(item.gtin, gtin);
    QCOMPARE(item.taxCategory, taxCategory);
    QCOMPARE(item.sellable, sellable);
    QCOMPARE(item.priceLocked.value_or(false), priceLocked);
    QCOMPARE(item.discount, discount);
    QCOMPARE(item.unitPrice, 100.0);
    QCOMPARE(item.quantity, 3.0);
    QCOMPARE(item.totalAmount, 300.0);
}

// An article written to JSON and read as a map has to give the same line as the article itself. No
// discount is passed, since the two ways treat it differently.
void TestInvoiceRecords::fromMapOfWrittenArticleMatchesFromArticle()
{
    const Article a = article(R"("uom":"kg","gtin":"86","taxCategory":"S","taxReason":"R","priceLocked":true,)"
                              R"("externalId":"e","sellable":false,"workOrderPrinter":"BAR")");
    const Item fromMap = Item::fromMap(a.toJson(), 12.5, 2);
    const Item fromArticle = Item::fromArticle(a, 2, 12.5);
    QCOMPARE(rec::dumpText(fromMap.toJson()), rec::dumpText(fromArticle.toJson()));
    // These five fields are left out of the written line, so the text comparison above can't see a
    // difference in them.
    QCOMPARE(fromMap.uom, fromArticle.uom);
    QCOMPARE(fromMap.taxCategory, fromArticle.taxCategory);
    QCOMPARE(fromMap.taxReason, fromArticle.taxReason);
    QCOMPARE(fromMap.priceLocked, fromArticle.priceLocked);
    QCOMPARE(fromMap.sellable, fromArticle.sellable);
}

// The arguments of copyWith are quantity, tax category and tax reason; one that is left out or
// empty keeps the old value.
void TestInvoiceRecords::copyWithKeepsWhatIsNotGivenAndCopiesLabelsAndPromotion()
{
    Item original = Item::fromJson(rec::parseObject(
        line(R"("taxCategory":"S","taxReason":"R","promotion":{"uuid":"p","name":"Акција"})")));
    // The line helper gives an empty label list, and a shared list could only be noticed with
    // something in it.
    original.labels = {u"Ђ"_qs};

    Item copy = original.copyWith(2.5);
    QCOMPARE(copy.quantity, 2.5);
    QCOMPARE(copy.taxCategory, OptText(u"S"_qs));
    QCOMPARE(copy.taxReason, OptText(u"R"_qs));
    QCOMPARE(original.quantity, 1.0);

    // The empty first argument skips the quantity, which stays at 1 while the tax data changes.
    const Item retaxed = original.copyWith(std::nullopt, u"E"_qs, u"PDV-RS-24"_qs);
    QCOMPARE(retaxed.quantity, 1.0);
    QCOMPARE(retaxed.taxCategory, OptText(u"E"_qs));
    QCOMPARE(retaxed.taxReason, OptText(u"PDV-RS-24"_qs));

    // Records are values: changing the copy's labels or promotion leaves the old line alone.
    copy.labels.append(u"А"_qs);
    copy.promotion->name = u"друга"_qs;
    QCOMPARE(original.labels, QStringList({u"Ђ"_qs}));
    QCOMPARE(original.promotion->name, u"Акција"_qs);
}

// The reduced price is rounded to 2 decimals for one unit, and the discount value is built on a
// per unit amount as well. For 99.99 less 15 %, 84.9915 becomes 84.99, the difference is 15.00,
// and two units give 30.0.
void TestInvoiceRecords::discountedPriceAndDiscountValue_data()
{
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("minusDiscount");
    QTest::addColumn<double>("discountValue");

    QTest::newRow("99.99 less 15 % is 84.99") << 99.99 << 15.0 << 2.0 << 84.99 << 30.0;
    QTest::newRow("100 less 10 % × 3") << 100.0 << 10.0 << 3.0 << 90.0 << 30.0;
    QTest::newRow("no discount") << 100.0 << 0.0 << 1.0 << 100.0 << 0.0;
    // As in fromArticle, a discount below zero neither raises the price nor gives a negative
    // discount value.
    QTest::newRow("negative discount is none") << 100.0 << -10.0 << 1.0 << 100.0 << 0.0;
    // 2.675 is held as slightly less than it looks, so it goes down to 2.67. The discount value
    // stays 0.0 and does not pick up the half cent lost in rounding.
    QTest::newRow("undiscounted price is brought to 2 decimals") << 2.675 << 0.0 << 1.0 << 2.67 << 0.0;
    // Shows why the order of rounding matters: 10 less 33.333 % is 6.67, so one unit saves 3.33
    // and three save 9.99. Multiplying before rounding would give 10.00.
    QTest::newRow("a third off") << 10.0 << 33.333 << 3.0 << 6.67 << 9.99;
}

// Starts from a blank line and sets just the three inputs, so neither result can lean on the
// stored total.
void TestInvoiceRecords::discountedPriceAndDiscountValue()
{
    QFETCH(double, unitPrice);
    QFETCH(double, discount);
    QFETCH(double, quantity);
    QFETCH(double, minusDiscount);
    QFETCH(double, discountValue);
    Item item = Item::blank();
    item.unitPrice = unitPrice;
    item.discount = discount;
    item.quantity = quantity;
    QCOMPARE(num(item.unitPriceMinusDiscount()), num(minusDiscount));
    QCOMPARE(num(item.discountValue()), num(discountValue));
}

// The id joins gtin, plu, name, labels and uom without separators, and a missing part adds
// nothing. Lines that differ only in quantity, price or discount therefore share an id.
void TestInvoiceRecords::uniqueIdIgnoresQuantityPriceAndDiscount()
{
    Item a = Item::fromJson(rec::parseObject(
        R"({"name":"Кафа /ком","quantity":1,"unitPrice":100,"totalAmount":100,"labels":["А","Ђ"],"plu":"17"})"));
    QCOMPARE(a.uniqueId(), u"17Кафа /комАЂ"_qs);

    Item b = a;
    b.quantity = 4;
    b.unitPrice = 80;
    b.discount = 10;
    b.totalAmount = 288;
    QCOMPARE(b.uniqueId(), a.uniqueId());

    b.gtin = u"86"_qs;
    b.uom = u"ком"_qs;
    // "86", "17", the name, "А" and "Ђ", then "ком", in this order; another order would change the
    // ids of all lines.
    QCOMPARE(b.uniqueId(), u"8617Кафа /комАЂком"_qs);

    // The same article under other tax labels has to count as a different line.
    Item c = a;
    c.labels = {u"Ђ"_qs};
    QVERIFY(c.uniqueId() != a.uniqueId());
}

// Validity is read more strictly than the price lock: only JSON true counts, while 1 and "true"
// give false without an error. The kind is an amount only for the exact text AMOUNT.
void TestInvoiceRecords::articlePromotionValidityAndKind_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("isAmount");
    QTest::newRow("only uuid") << QByteArray(R"({"uuid":"p"})") << false << false;
    QTest::newRow("valid amount") << QByteArray(R"({"uuid":"p","valid":true,"discountType":"AMOUNT"})")
                                  << true << true;
    // Any other spelling is taken as a percentage, so a discount of 10 meant as money would be
    // understood as 10 %.
    QTest::newRow("small letters are a percentage")
        << QByteArray(R"({"uuid":"p","valid":false,"discountType":"amount"})") << false << false;
    QTest::newRow("valid only for JSON true")
        << QByteArray(R"({"uuid":"p","valid":"true","discountType":"PERCENT"})") << false << false;
    QTest::newRow("valid 1 is not true") << QByteArray(R"({"uuid":"p","valid":1})") << false << false;
}

void TestInvoiceRecords::articlePromotionValidityAndKind()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(bool, isAmount);
    const ArticlePromotion promotion = ArticlePromotion::fromJson(rec::parseObject(json));
    QCOMPARE(promotion.valid, valid);
    QCOMPARE(promotion.isAmount(), isAmount);
}

// Runs the tests under a core application, so no display is needed. The moc file is included
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestInvoiceRecords)
#include "tst_invoice_records.moc"
