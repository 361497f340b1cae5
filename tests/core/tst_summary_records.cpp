// Cash summary, e-mail log rows and selection options.
#include "core/models/internal/email_log_entry.h"
#include "core/models/internal/select_item.h"
#include "core/models/internal/summary_status.h"
#include "core/models/json_rules.h"
#include "support/test_support.h"

#include <QSet>
#include <QTest>

using testing_support::canonical;

namespace {

// Whole amounts are written as integers on purpose: the round trip shows which fields become
// doubles (1500 turns into 1500.0) and which keep their JSON form (gtin 42). One article has a
// null gtin to cover that case.
const char kSummary[]
    = R"({"startOfPeriod":"2024-03-01T08:00:00.000","total":1500,)"
      R"("totalByArticle":[{"amount":120,"articleName":"Хлеб","gtin":42,"quantity":2,"taxLabel":"Ђ"},)"
      R"({"amount":3.5,"articleName":"Со","gtin":null,"quantity":1.5,"taxLabel":"Е"}],)"
      R"("totalByCashier":[{"amount":1500,"name":"Ана"}],)"
      R"("totalByPaymentType":[{"amount":1500,"paymentType":"Cash"}],)"
      R"("totalByTax":[{"amount":250,"category":"ECAL","label":"Ђ","rate":20}],"totalCash":900.25})";

// Breaks one key of the valid sample and leaves the rest readable, so a failing read can only come
// from that key. A discarded value means "remove the key"; nullptr could not serve as that marker,
// since it has to write a real JSON null.
QByteArray summaryWith(const char *key, const Json &value)
{
    Json json = rec::parse(std::string_view(kSummary));
    if (value.is_discarded())
        json.erase(key);
    else
        json[key] = value;
    return rec::dumpBytes(json);
}

} // namespace

// The read tests work in pairs: a _data function lists damaged texts, and the function of the same
// name runs once per row and expects JsonReadError.
class TstSummaryRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryRoundTripKeepsOrderAndNumbers()
    {
        const SummaryStatus summary = summaryStatusFromJson(kSummary);
        QCOMPARE(summary.total, 1500.0);
        QCOMPARE(summary.totalByArticle.size(), 2);
        // gtin is compared as Json, so a number and a null both come through as they were read.
        QCOMPARE(summary.totalByArticle[0].gtin, Json(42));
        QVERIFY(summary.totalByArticle[1].gtin.is_null());
        QCOMPARE(summary.totalCash, 900.25);
        const QString written = testing_support::roundTrip(
            [](const QByteArray &text) { return rec::dumpText(summaryStatusFromJson(text).toJson()); },
            QString::fromUtf8(kSummary));
        // The doubles gain a ".0" on the way out, so total 1500 becomes 1500.0 and rate 20 becomes
        // 20.0, while gtin stays 42 and the key order is that of the sample.
        QCOMPARE(
            written,
            canonical(QStringLiteral(
                R"({"startOfPeriod":"2024-03-01T08:00:00.000","total":1500.0,)"
                R"("totalByArticle":[{"amount":120.0,"articleName":"Хлеб","gtin":42,"quantity":2.0,"taxLabel":"Ђ"},)"
                R"({"amount":3.5,"articleName":"Со","gtin":null,"quantity":1.5,"taxLabel":"Е"}],)"
                R"("totalByCashier":[{"amount":1500.0,"name":"Ана"}],)"
                R"("totalByPaymentType":[{"amount":1500.0,"paymentType":"Cash"}],)"
                R"("totalByTax":[{"amount":250.0,"category":"ECAL","label":"Ђ","rate":20.0}],"totalCash":900.25})")));
    }

    void summaryReadFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        const Json gone = Json(Json::value_t::discarded);
        QTest::newRow("no totalByTax") << summaryWith("totalByTax", gone);
        QTest::newRow("null total") << summaryWith("total", nullptr);
        QTest::newRow("total as text") << summaryWith("total", "1500");
        QTest::newRow("no start") << summaryWith("startOfPeriod", gone);
        QTest::newRow("start not a date") << summaryWith("startOfPeriod", "yesterday");
        // The braces nest as array, object, key and value, which gives [{"amount":1}]: the list
        // itself is valid and only the name inside its row is absent.
        QTest::newRow("row without name")
            << summaryWith("totalByCashier", Json::array({{{"amount", 1}}}));
        // Valid JSON with the wrong root type, so it bypasses summaryWith, which can only alter
        // keys.
        QTest::newRow("not an object") << QByteArray("[]");
    }
    void summaryReadFailures()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, summaryStatusFromJson(text));
    }

    void emptyTotalsReadAsEmptyLists()
    {
        // An empty list is a legal value, unlike the removed totalByTax key, which throws in the
        // rows above.
        const SummaryStatus summary
            = summaryStatusFromJson(summaryWith("totalByTax", Json::array()));
        QVERIFY(summary.totalByTax.isEmpty());
    }

    void emailLogRows()
    {
        // Three rows: a full one, one with only a status, and an empty object. Absent keys are
        // accepted, and sentAt stays plain text, so a value that is no date does not fail the
        // read.
        const QList<EmailLogEntry> rows = emailLogEntriesFromJson(
            R"([{"id":7,"type":"EINVOICE","documentNumber":"AB-1","documentId":55,)"
            R"("recipient":"a+b@x.rs","format":"Pdf","status":"FAILED","error":"smtp",)"
            R"("sentAt":"not a date"},{"status":"failed"},{}])");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].type, QStringLiteral("EINVOICE"));
        QCOMPARE(rows[0].documentId, qint64(55));
        QCOMPARE(rows[0].recipient, QStringLiteral("a+b@x.rs"));
        QCOMPARE(rows[0].sentAt, QStringLiteral("not a date"));
        QVERIFY(rows[0].failed());
        QVERIFY(!rows[1].failed()); // the comparison is exact
        QVERIFY(!rows[2].failed());
        QVERIFY(!rows[2].documentNumber);
    }

    void emailLogReadFailures_data()
    {
        // The counterpart of emailLogRows: a key may be absent, but a present one must have the
        // right JSON type. Numbers in quotes are not converted.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("object instead of array") << QByteArray(R"({"id":1})");
        QTest::newRow("id as text") << QByteArray(R"([{"id":"1"}])");
        QTest::newRow("format as number") << QByteArray(R"([{"format":3}])");
        QTest::newRow("documentId as text") << QByteArray(R"([{"documentId":"5"}])");
        QTest::newRow("element not an object") << QByteArray(R"([1])");
    }
    void emailLogReadFailures()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, emailLogEntriesFromJson(text));
    }

    void selectItemsAreEqualByKey()
    {
        // b shares only the key with a, while c shares everything except the key, so each
        // comparison isolates what equality looks at.
        const SelectItem a{QStringLiteral("A (20.0%)"), QStringLiteral("ПДВ"), QStringLiteral("А")};
        const SelectItem b{QStringLiteral("A (20.0%)"), std::nullopt, QStringLiteral("other")};
        const SelectItem c{QStringLiteral("B"), QStringLiteral("ПДВ"), QStringLiteral("А")};
        QVERIFY(a == b);
        QVERIFY(!(a == c));
        // QSet looks up by hash before it compares, so equal items must hash alike; a and b then
        // collapse into one entry and the set of three holds 2.
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(QSet<SelectItem>({a, b, c}).size(), 2);
        QCOMPARE(b.toString(), QStringLiteral("A (20.0%) null"));
        // The x in the raw string delimiter is needed: the text contains a closing bracket
        // followed by a quote, after "20.0%", which would end a plain raw string early.
        QCOMPARE(rec::dumpText(b.toJson()),
                 QStringLiteral(R"x({"Key":"A (20.0%)","Text":null,"HiddenText":"other"})x"));
    }
};

QTEST_GUILESS_MAIN(TstSummaryRecords)
#include "tst_summary_records.moc"
