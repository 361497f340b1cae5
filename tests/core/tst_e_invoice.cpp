/*
 * Checks how an e-invoice and its parts are read from JSON and written back, and what the read
 * invoice then answers for its comment and title. The round trips compare whole texts, so they pin
 * down key order, number form, date form and which keys are left out when unset. Most invoice rows
 * start from minimal(), which holds just the required keys, and minimalWritten() gives the text
 * such an invoice is written as. A row adds or removes one thing, so a difference in the result
 * can be traced to it.
 */
#include "core/models/e_invoice/e_invoice.h"
#include "core/models/e_invoice/stakeholder.h"
#include "support/test_support.h"

#include <QTest>

using testing_support::canonical;

namespace {

// The invoice reader takes the raw bytes. The parts are read from a JSON value, as they are when
// they sit inside an invoice.
QString readAndWrite(const QString &record, const QByteArray &text)
{
    if (record == u"EInvoice")
        return rec::dumpText(eInvoiceFromJson(text).toJson());
    // The value may be of any JSON type here, since an attachment can be a bare text such as
    // "doc-1" and need not be an object.
    const Json value = rec::parse(text);
    if (record == u"Stakeholder")
        return rec::dumpText(Stakeholder::fromJson(value).toJson());
    if (record == u"EItem")
        return rec::dumpText(EItem::fromJson(value).toJson());
    if (record == u"EPrepayment")
        return rec::dumpText(EPrepayment::fromJson(value).toJson());
    if (record == u"ETaxSubtotal")
        return rec::dumpText(ETaxSubtotal::fromJson(value).toJson());
    if (record == u"Attachments")
        return rec::dumpText(Attachments::fromJson(value).toJson());
    qFatal("unknown record");
}

// Binds the record name so that the shared helper sees a function of the text only. A
// JsonReadError must come out through it for badReadsFail.
QString roundTrip(const QString &record, const QString &json)
{
    return testing_support::roundTrip(
        [&](const QByteArray &text) { return readAndWrite(record, text); }, json);
}

// The smallest e-invoice that reads: the required keys only.
QString minimal(const QString &extra = {})
{
    // The extra text is put in just before the closing brace, so it must be empty or start with a
    // comma, as in ,"isRead":1.
    return QStringLiteral(R"({"supplier":{},"customer":{},"invoiceNumber":"F-1","type":"Invoice",)"
                          R"("totalAmount":0,"lastModifiedUtc":"2024-03-01T10:00:00Z")")
        + extra + u'}';
}

// A stakeholder without data still has three texts that are never null: name, registrationId and
// taxId are written as "". The other five keys are null.
const char kNullStakeholder[] =
    R"({"name":"","city":null,"email":null,"registrationId":"","taxId":"","address":null,)"
    R"("phone":null,"bank_account":null})";

// What an invoice read from minimal() is written as. The keys documentType and prepayments are not
// in it because they are written only when set; they come last, so a test can add them through the
// tail.
QString minimalWritten(const QString &tail = {})
{
    // Compared with the input, 0 has become 0.0 and the time stamp has gained .000. A single arg
    // call fills both places marked %1, so supplier and customer get the same empty stakeholder.
    return QStringLiteral(R"({"supplier":%1,"customer":%1,"invoiceNumber":"F-1","type":"Invoice",)"
                          R"("invoiceId":null,"actualDeliveryDate":null,"paymentDueDate":null,)"
                          R"("issueDate":null,"invoicePeriodCode":null,"totalAmount":0.0,)"
                          R"("currency":null,"note":null,"buyerReference":null,"orderReference":null,)"
                          R"("contractDocumentReference":null,"payeeFinancialAccount":null,"items":[],)"
                          R"("status":null,"comment":null,"cancelComment":null,"stornoComment":null,)"
                          R"("lastModifiedUtc":"2024-03-01T10:00:00.000Z","invoicePdfBase64":null,)"
                          R"("isRead":null,"sendToCir":null,"attachments":[],"imported":null)")
               .arg(QLatin1StringView(kNullStakeholder))
        + tail + u'}';
}

} // namespace

class TestEInvoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripWritesKeysInOrder_data();
    void roundTripWritesKeysInOrder();
    void badReadsFail_data();
    void badReadsFail();
    void readOnlyKeysAreReadButNotWritten();
    void issuedEInvoiceWritesNullsForUnsetFields();
    void commentFollowsStatus_data();
    void commentFollowsStatus();
    void titleKeyFromDocumentType_data();
    void titleKeyFromDocumentType();
};

// Expected texts are spelled out in the writer's key order, which the reordered input of the full
// invoice must be brought into.
void TestEInvoice::roundTripWritesKeysInOrder_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    QTest::newRow("minimal e-invoice: empty lists, no optional keys")
        << "EInvoice" << minimal() << minimalWritten();
    // The three invoice dates lose their time on writing and are not rounded:
    // 2024-03-01T23:59:59.999 gives 2024-03-01. The modification stamp keeps its time with
    // milliseconds. Attachments arrive as ids and leave as objects, where even the null element
    // keeps its place with a null id. Whole numbers such as 120 come back as 120.0, but invoiceId
    // stays 987.
    QTest::newRow("full e-invoice, keys reordered")
        << "EInvoice"
        << R"({"prepayments":[{"invoiceNumber":"A-1","issueDate":"2024-02-01T00:00:00",)"
           R"("taxSubtotals":[{"taxAmount":20,"taxableAmount":100,"taxPercent":20,"taxCategory":"S"}]}],)"
           R"("documentType":"FinalInvoice","imported":false,"attachments":["a1",null],"sendToCir":true,)"
           R"("isRead":false,"invoicePdfBase64":"JVBE","lastModifiedUtc":"2024-03-05T08:30:00.250Z",)"
           R"("stornoComment":"s","cancelComment":"c","comment":"k","status":"Sent",)"
           R"("items":[{"externalId":"X9","discountAmount":1.5,"discount":10,"taxExemptionReasonCode":null,)"
           R"("quantity":2,"unitPrice":60,"unitCode":"H87","totalAmount":120,"taxPercent":20,)"
           R"("taxCategory":"S","name":"Кафа"}],)"
           R"("payeeFinancialAccount":"160-1-11","contractDocumentReference":"U-1","orderReference":"N-2",)"
           R"("buyerReference":"B-3","note":"напомена","currency":"RSD","totalAmount":120,)"
           R"("invoicePeriodCode":"35","issueDate":"2024-03-01T14:05:09","paymentDueDate":"2024-03-15",)"
           R"("actualDeliveryDate":"2024-03-01T23:59:59.999","invoiceId":987,"type":"Invoice",)"
           R"("invoiceNumber":"F-7","customer":{"bank_account":"205-2","taxId":"101","name":"Купац"},)"
           R"("supplier":{"phone":"011","address":"Улица 1","taxId":"102","registrationId":"0712",)"
           R"("email":"a@b.rs","city":"Београд","name":"Продавац"}})"
        << R"({"supplier":{"name":"Продавац","city":"Београд","email":"a@b.rs","registrationId":"0712",)"
           R"("taxId":"102","address":"Улица 1","phone":"011","bank_account":null},)"
           R"("customer":{"name":"Купац","city":null,"email":null,"registrationId":"","taxId":"101",)"
           R"("address":null,"phone":null,"bank_account":"205-2"},)"
           R"("invoiceNumber":"F-7","type":"Invoice","invoiceId":987,"actualDeliveryDate":"2024-03-01",)"
           R"("paymentDueDate":"2024-03-15","issueDate":"2024-03-01","invoicePeriodCode":"35",)"
           R"("totalAmount":120.0,"currency":"RSD","note":"напомена","buyerReference":"B-3",)"
           R"("orderReference":"N-2","contractDocumentReference":"U-1","payeeFinancialAccount":"160-1-11",)"
           R"("items":[{"name":"Кафа","taxCategory":"S","taxPercent":20.0,"totalAmount":120.0,)"
           R"("unitCode":"H87","unitPrice":60.0,"quantity":2.0,"taxExemptionReasonCode":null,)"
           R"("discount":10.0,"discountAmount":1.5,"externalId":"X9"}],)"
           R"("status":"Sent","comment":"k","cancelComment":"c","stornoComment":"s",)"
           R"("lastModifiedUtc":"2024-03-05T08:30:00.250Z","invoicePdfBase64":"JVBE","isRead":false,)"
           R"("sendToCir":true,"attachments":[{"id":"a1","data":null},{"id":null,"data":null}],)"
           R"("imported":false,"documentType":"FinalInvoice",)"
           R"("prepayments":[{"invoiceNumber":"A-1","issueDate":"2024-02-01","issuedOutsideSef":false,)"
           R"("taxSubtotals":[{"taxCategory":"S","taxPercent":20.0,"taxableAmount":100.0,"taxAmount":20.0}]}]})";
    // Null and missing are the same on reading, but not the same for each list on writing: items
    // and attachments become [], while prepayments is left out.
    QTest::newRow("null items, attachments and prepayments read like absent")
        << "EInvoice" << minimal(R"(,"items":null,"attachments":null,"prepayments":null)")
        << minimalWritten();
    // A prepayments list that is there but empty differs from a missing one, and the difference
    // has to survive the round trip.
    QTest::newRow("empty prepayments list is written")
        << "EInvoice" << minimal(R"(,"prepayments":[])") << minimalWritten(R"(,"prepayments":[])");
    QTest::newRow("stakeholder from empty object")
        << "Stakeholder" << "{}" << kNullStakeholder;
    // A null for one of these texts is read as "", just as if the key were missing.
    QTest::newRow("stakeholder nulls for the never-absent texts")
        << "Stakeholder" << R"({"name":null,"taxId":null,"registrationId":null})"
        << kNullStakeholder;
    QTest::newRow("line with integer numbers widened")
        << "EItem"
        << R"({"name":"a","taxCategory":"S","taxPercent":20,"totalAmount":3,"unitCode":"KGM",)"
           R"("unitPrice":1.5,"quantity":2,"discount":10})"
        << R"({"name":"a","taxCategory":"S","taxPercent":20.0,"totalAmount":3.0,"unitCode":"KGM",)"
           R"("unitPrice":1.5,"quantity":2.0,"taxExemptionReasonCode":null,"discount":10.0,)"
           R"("discountAmount":null,"externalId":null})";
    // A missing flag is written as false and a missing list as [], never as null. The date again
    // keeps only its day.
    QTest::newRow("prepayment without outside flag writes false and empty subtotals")
        << "EPrepayment" << R"({"issueDate":"2024-02-01T10:00:00Z","invoiceNumber":"A-2"})"
        << R"({"invoiceNumber":"A-2","issueDate":"2024-02-01","issuedOutsideSef":false,"taxSubtotals":[]})";
    QTest::newRow("prepayment issued outside")
        << "EPrepayment"
        << R"({"invoiceNumber":"A-3","issueDate":"2024-02-01","issuedOutsideSef":true,"taxSubtotals":null})"
        << R"({"invoiceNumber":"A-3","issueDate":"2024-02-01","issuedOutsideSef":true,"taxSubtotals":[]})";
    QTest::newRow("tax subtotal")
        << "ETaxSubtotal"
        << R"({"taxAmount":1.1,"taxableAmount":10,"taxPercent":10,"taxCategory":"S"})"
        << R"({"taxCategory":"S","taxPercent":10.0,"taxableAmount":10.0,"taxAmount":1.1})";
    // The bare id becomes an object with null data. The next row reads such an object back, so
    // both forms are accepted.
    QTest::newRow("attachment from a bare id") << "Attachments" << R"("doc-1")"
                                               << R"({"id":"doc-1","data":null})";
    QTest::newRow("attachment as written, with its data")
        << "Attachments" << R"({"id":"doc-1","data":"JVBERi0xLjQ="})"
        << R"({"id":"doc-1","data":"JVBERi0xLjQ="})";
}

void TestEInvoice::roundTripWritesKeysInOrder()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(roundTrip(record, json), canonical(expected));
}

void TestEInvoice::badReadsFail_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");

    // Takes one key out of an invoice that otherwise reads, so the failure can have no other
    // cause. The key is erased from the parsed value, which avoids mending commas in the text.
    const auto without = [](const char *key) {
        Json json = rec::parse(minimal().toUtf8());
        json.erase(key);
        return rec::dumpText(json);
    };
    // These are all the keys that minimal() holds, so this loop shows that none of them could be
    // dropped from it.
    for (const char *key :
         {"supplier", "customer", "invoiceNumber", "type", "totalAmount", "lastModifiedUtc"})
        QTest::addRow("e-invoice without %s", key) << "EInvoice" << without(key);
    // The day-first form used on screen in other places is refused; a date must be in ISO form.
    QTest::newRow("date that is not ISO")
        << "EInvoice" << minimal(R"(,"issueDate":"01.03.2024")");
    // The replacement has to match the text in minimal() exactly. If it no longer does, the
    // invoice stays valid and the row fails because nothing is thrown.
    QTest::newRow("total as text") << "EInvoice"
                                   << minimal().replace(R"("totalAmount":0)", R"("totalAmount":"0")");
    // Values are not bent to fit: 1.5 is not cut to a whole id, and 1 is not taken for true.
    QTest::newRow("invoice id with fraction") << "EInvoice" << minimal(R"(,"invoiceId":1.5)");
    QTest::newRow("read flag as 1") << "EInvoice" << minimal(R"(,"isRead":1)");
    // An attachment element may be a text, a null or an object, but not a number.
    QTest::newRow("attachment id as number") << "EInvoice" << minimal(R"(,"attachments":[5])");
    QTest::newRow("attachments as object") << "EInvoice" << minimal(R"(,"attachments":{})");
    // An error in a part is not swallowed: the line lacks its other required keys, and that fails
    // the whole invoice.
    QTest::newRow("failing line fails the e-invoice")
        << "EInvoice" << minimal(R"(,"items":[{"name":"a"}])");
    // The same two levels down: the prepayment is complete, but its empty subtotal fails it and
    // with it the invoice.
    QTest::newRow("failing subtotal fails the e-invoice")
        << "EInvoice"
        << minimal(R"(,"prepayments":[{"invoiceNumber":"A","issueDate":"2024-01-01","taxSubtotals":[{}]}])");
    QTest::newRow("supplier not an object") << "EInvoice"
                                            << minimal().replace(R"("supplier":{})", R"("supplier":"x")");
    QTest::newRow("top level array") << "EInvoice" << "[]";
    QTest::newRow("line without unit code")
        << "EItem"
        << R"({"name":"a","taxCategory":"S","taxPercent":20,"totalAmount":3,"unitPrice":1,"quantity":2})";
    QTest::newRow("line quantity as text")
        << "EItem"
        << R"({"name":"a","taxCategory":"S","taxPercent":20,"totalAmount":3,"unitCode":"H87","unitPrice":1,"quantity":"2"})";
    QTest::newRow("prepayment without number") << "EPrepayment" << R"({"issueDate":"2024-01-01"})";
    QTest::newRow("prepayment without date") << "EPrepayment" << R"({"invoiceNumber":"A"})";
    QTest::newRow("subtotal without tax amount")
        << "ETaxSubtotal" << R"({"taxCategory":"S","taxPercent":10,"taxableAmount":10})";
    // Null would be read as an empty name, but a number is an error.
    QTest::newRow("stakeholder name as number") << "Stakeholder" << R"({"name":1})";
}

void TestEInvoice::badReadsFail()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, roundTrip(record, json));
}

// The type code and the prepaid amount are taken in because titleKey needs them, yet toJson leaves
// them out. The written text must therefore equal that of an invoice that never had them.
void TestEInvoice::readOnlyKeysAreReadButNotWritten()
{
    const EInvoice e = eInvoiceFromJson(
        minimal(R"(,"documentTypeCode":380,"prepaidAmount":50)").toUtf8());
    QCOMPARE(e.documentTypeCode, std::optional<qint64>(380));
    // The input has the whole number 50, and the field holds it as a double.
    QCOMPARE(e.prepaidAmount, std::optional<double>(50.0));
    QCOMPARE(rec::dumpText(e.toJson()), canonical(minimalWritten()));
}

void TestEInvoice::issuedEInvoiceWritesNullsForUnsetFields()
{
    // What the checkout builds: no total, no modification stamp, no status.
    EInvoice e;
    // Filled in code and not read, so fields that the reader insists on may be empty here. The
    // writer must cope with that and give null instead of a made-up 0 or an empty stamp.
    e.invoiceNumber = QStringLiteral("PR-12-SF");
    e.type = QStringLiteral("Invoice");
    e.documentType = QStringLiteral("PrepaymentInvoice");
    e.paymentDueDate = Timestamp::parseIso(u"2024-04-30T00:00:00");
    const Json json = e.toJson();
    QVERIFY(json["totalAmount"].is_null());
    QVERIFY(json["lastModifiedUtc"].is_null());
    QVERIFY(json["status"].is_null());
    // Midnight was set above, and only the day is written.
    QCOMPARE(json["paymentDueDate"], Json("2024-04-30"));
    QCOMPARE(json["documentType"], Json("PrepaymentInvoice"));
    // An unset prepayments list is the exception among the unset fields checked here: its key is
    // missing and not null.
    QVERIFY(!json.contains("prepayments"));
    // The JSON value keeps keys in the order they were added, so back() is the last one written.
    // With no prepayments that is documentType.
    QCOMPARE(json.back(), Json("PrepaymentInvoice"));
}

void TestEInvoice::commentFollowsStatus_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");
    // All three comments are set, each with its own letter, so the result shows which one the
    // status picked.
    const QString comments = R"(,"comment":"k","cancelComment":"c","stornoComment":"s")";
    QTest::newRow("cancelled") << R"(,"status":"Cancelled")" + comments << "c";
    QTest::newRow("storno") << R"(,"status":"Storno")" + comments << "s";
    QTest::newRow("other status") << R"(,"status":"Approved")" + comments << "k";
    // Only Cancelled and Storno have a comment of their own here; another status or none at all
    // gives the general one.
    QTest::newRow("no status") << comments << "k";
    // A storno without its comment gives an empty text. It does not fall back to "k" or "c", which
    // are both present.
    QTest::newRow("storno without its comment")
        << R"(,"status":"Storno","comment":"k","cancelComment":"c")" << "";
    QTest::newRow("nothing") << "" << "";
}

void TestEInvoice::commentFollowsStatus()
{
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    QCOMPARE(eInvoiceFromJson(minimal(extra).toUtf8()).getComment(), expected);
}

// The title depends on the type code first and, for 380 only, on the prepaid amount.
void TestEInvoice::titleKeyFromDocumentType_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");
    // An amount of 0 is given on purpose: with 386 it has no influence.
    QTest::newRow("386 whatever the amount")
        << R"(,"documentTypeCode":386,"prepaidAmount":0)" << "eInvoice_PrepaymentInvoice";
    QTest::newRow("380 with a prepaid amount")
        << R"(,"documentTypeCode":380,"prepaidAmount":10.5)" << "eInvoice_FinalInvoice";
    // Zero counts like no amount, so it gives the plain invoice title, whereas 10.5 gives the
    // final invoice.
    QTest::newRow("380 with prepaid 0") << R"(,"documentTypeCode":380,"prepaidAmount":0)"
                                        << "eInvoice_Invoice";
    QTest::newRow("380 without amount") << R"(,"documentTypeCode":380)" << "eInvoice_Invoice";
    // An amount alone is not enough: without the code 380 it is ignored.
    QTest::newRow("no code, prepaid amount") << R"(,"prepaidAmount":10)" << "eInvoice_Invoice";
}

void TestEInvoice::titleKeyFromDocumentType()
{
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    QCOMPARE(eInvoiceFromJson(minimal(extra).toUtf8()).titleKey(), expected);
}

QTEST_GUILESS_MAIN(TestEInvoice)
#include "tst_e_invoice.moc"
