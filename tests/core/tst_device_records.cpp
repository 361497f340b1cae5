/*
 * Checks the JSON form of the account, device and cloud file records by reading text into a
 * record, writing it back and comparing the result with an expected text. Table rows give the
 * record as a plain string, and readAndWrite picks the reader and writer for it, so one test body
 * serves all five kinds. Rows that must fail take the same path and have to end in JsonReadError.
 * The other tests work on the structs directly, for what a round trip hides, such as which of two
 * keys supplied a value or whether a date carries a zone.
 */
#include "core/models/auth/auth_data.h"
#include "core/models/internal/device_data.h"
#include "core/models/json_rules.h"
#include "support/test_support.h"

#include <QTest>

using testing_support::canonical;

namespace {

// Reads the JSON text as the named record and writes it back.
QString readAndWrite(const QString &record, const QByteArray &text)
{
    // AuthData and the cloud file list have readers that take the raw bytes, so their rows can
    // also test text that is no JSON or has the wrong top level. The other records are read from
    // an object that rec::parseObject has already produced.
    if (record == u"AuthData")
        return rec::dumpText(authDataFromJson(text).toJson());
    if (record == u"Profile")
        return rec::dumpText(Profile::fromJson(rec::parseObject(text)).toJson());
    if (record == u"DeviceData")
        return rec::dumpText(DeviceData::fromJson(rec::parseObject(text)).toJson());
    if (record == u"CloudFileInfo")
        return rec::dumpText(CloudFileInfo::fromJson(rec::parseObject(text)).toJson());
    // The list is a plain QList without a toJson of its own, so rec::out makes the JSON value to
    // dump.
    if (record == u"CloudFiles")
        return rec::dumpText(rec::out(cloudFilesInfoListFromJson(text)));
    // A mistyped record name in a row aborts the whole run here, so it cannot pass for an expected
    // read failure in badReadsFail.
    qFatal("unknown record");
}

// The shared helper takes a function of the text alone, so the lambda carries the record name
// along. badReadsFail relies on a reader's exception coming out through this call.
QString roundTrip(const QString &record, const QString &json)
{
    return testing_support::roundTrip(
        [&](const QByteArray &text) { return readAndWrite(record, text); }, json);
}

// Expected both from reading {} and from a default-built DeviceData, so a key added to what toJson
// writes has to be added here too.
const char kNullDeviceData[] =
    R"({"deviceName":null,"deviceModel":null,"companyName":null,"receiptHeaderImage":null,)"
    R"("receiptHeaderTextLines":null,"receiptFooterImage":null,"receiptFooterTextLines":null,)"
    R"("receiptDiscountText":null,"memoImage":null})";

} // namespace

class TestDeviceRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test fills the table from the slot with the _data suffix and then runs the slot of the
    // same name once per row, so the two names of a pair must change together.
    void roundTripWritesKeysInOrder_data();
    void roundTripWritesKeysInOrder();
    void badReadsFail_data();
    void badReadsFail();
    void deviceDataShortKeyWinsUnlessNull_data();
    void deviceDataShortKeyWinsUnlessNull();
    void emptyDeviceDataWritesNineNulls();
    void cloudFilesKeepOrderAndDates();
};

void TestDeviceRecords::roundTripWritesKeysInOrder_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    // The unknown key "extra" is dropped, and the profile keys come back in the writer's order,
    // starting with baseUrl.
    QTest::newRow("auth data, keys reordered")
        << "AuthData"
        << R"({"profile":{"deviceModel":"X1","deviceName":"Kasa 1","companyName":"Радња","baseUrl":"https://c/"},"extra":1})"
        << R"({"profile":{"baseUrl":"https://c/","companyName":"Радња","deviceName":"Kasa 1","deviceModel":"X1"}})";
    // The explicit null and the two missing keys end up the same: each is written as null. Only
    // baseUrl has to be there.
    QTest::newRow("profile with only base url writes nulls")
        << "Profile" << R"({"baseUrl":"u","deviceName":null})"
        << R"({"baseUrl":"u","companyName":null,"deviceName":null,"deviceModel":null})";
    QTest::newRow("device data from settings keys")
        << "DeviceData"
        << R"({"memoImage":"TQ==","receiptFooterTextLines":"a\nb","receiptHeaderImage":"SA==",)"
           R"("receiptDiscountText":"Popust","deviceName":"D","receiptHeaderTextLines":"h1\nh2",)"
           R"("receiptFooterImage":"Rg==","companyName":"C","deviceModel":"M"})"
        << R"({"deviceName":"D","deviceModel":"M","companyName":"C","receiptHeaderImage":"SA==",)"
           R"("receiptHeaderTextLines":"h1\nh2","receiptFooterImage":"Rg==","receiptFooterTextLines":"a\nb",)"
           R"("receiptDiscountText":"Popust","memoImage":"TQ=="})";
    // The short keys are accepted on reading only: "headerText":"h" comes back as
    // "receiptHeaderTextLines":"h".
    QTest::newRow("device data from short keys writes long keys")
        << "DeviceData"
        << R"({"headerImage":"SA==","headerText":"h","footerImage":"Rg==","footerText":"f"})"
        << R"({"deviceName":null,"deviceModel":null,"companyName":null,"receiptHeaderImage":"SA==",)"
           R"("receiptHeaderTextLines":"h","receiptFooterImage":"Rg==","receiptFooterTextLines":"f",)"
           R"("receiptDiscountText":null,"memoImage":null})";
    QTest::newRow("empty device data") << "DeviceData" << "{}" << kNullDeviceData;
    // The date gains milliseconds on writing, so 10:00:00Z becomes 10:00:00.000Z.
    QTest::newRow("cloud file, all keys")
        << "CloudFileInfo" << R"({"createdAt":"2024-03-01T10:00:00Z","size":2048,"name":"b.zip"})"
        << R"({"name":"b.zip","size":2048,"createdAt":"2024-03-01T10:00:00.000Z"})";
    // A missing size is written as null, which keeps it apart from a file of 0 bytes.
    QTest::newRow("cloud file, only name")
        << "CloudFileInfo" << R"({"name":"b.zip"})"
        << R"({"name":"b.zip","size":null,"createdAt":null})";
    QTest::newRow("empty cloud list") << "CloudFiles" << "[]" << "[]";
}

void TestDeviceRecords::roundTripWritesKeysInOrder()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(roundTrip(record, json), canonical(expected));
}

void TestDeviceRecords::badReadsFail_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    // The profile is required, so a missing key, a null and a text in its place all fail, as does
    // a profile that fails itself for want of its base url.
    QTest::newRow("token reply without profile") << "AuthData" << R"({"token":"x"})";
    QTest::newRow("profile null") << "AuthData" << R"({"profile":null})";
    QTest::newRow("profile not an object") << "AuthData" << R"({"profile":"p"})";
    QTest::newRow("profile without base url")
        << "AuthData" << R"({"profile":{"companyName":"C"}})";
    QTest::newRow("base url null") << "Profile" << R"({"baseUrl":null})";
    // An optional text may be missing or null, but a value of another type is an error and is not
    // read as null.
    QTest::newRow("device name a number") << "Profile" << R"({"baseUrl":"u","deviceName":7})";
    QTest::newRow("token reply not an object") << "AuthData" << "[]";
    QTest::newRow("token reply not JSON") << "AuthData" << "<html>";
    // The header lines are one text with \n between them, as in "h1\nh2", so an array is refused.
    QTest::newRow("header lines as array")
        << "DeviceData" << R"({"receiptHeaderTextLines":["a","b"]})";
    QTest::newRow("short header text a number") << "DeviceData" << R"({"headerText":1})";
    QTest::newRow("memo image an object") << "DeviceData" << R"({"memoImage":{}})";
    // A size must be a whole number: 12.5 is not cut to 12, and "12" is not converted.
    QTest::newRow("size with fraction") << "CloudFileInfo" << R"({"size":12.5})";
    QTest::newRow("size as text") << "CloudFileInfo" << R"({"size":"12"})";
    QTest::newRow("date that is not one") << "CloudFileInfo" << R"({"createdAt":"gestern"})";
    QTest::newRow("date as epoch seconds") << "CloudFileInfo" << R"({"createdAt":1700000000})";
    QTest::newRow("cloud list top level object") << "CloudFiles" << R"({"name":"a"})";
    // One bad element fails the whole list; the good element before it is not returned.
    QTest::newRow("cloud list element not object") << "CloudFiles" << R"([{"name":"a"},"b"])";
}

void TestDeviceRecords::badReadsFail()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    // The exception type counts: a read that throws something other than JsonReadError fails the
    // row too.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, roundTrip(record, json));
}

void TestDeviceRecords::deviceDataShortKeyWinsUnlessNull_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("headerText");
    QTest::addColumn<QString>("footerImage");
    QTest::newRow("both present")
        << R"({"headerText":"short","receiptHeaderTextLines":"long",)"
           R"("footerImage":"S","receiptFooterImage":"L"})"
        << "short" << "S";
    // Null in the short key counts as no value, so the long key supplies it.
    QTest::newRow("short null")
        << R"({"headerText":null,"receiptHeaderTextLines":"long",)"
           R"("footerImage":null,"receiptFooterImage":"L"})"
        << "long" << "L";
    // An empty text is a value, so "" beats "long". No footer key is given, and the null QString
    // in the last column stands for that.
    QTest::newRow("short empty still wins")
        << R"({"headerText":"","receiptHeaderTextLines":"long"})" << "" << QString();
}

void TestDeviceRecords::deviceDataShortKeyWinsUnlessNull()
{
    QFETCH(QString, json);
    QFETCH(QString, headerText);
    QFETCH(QString, footerImage);
    const DeviceData d = DeviceData::fromJson(rec::parseObject(json.toUtf8()));
    QCOMPARE(d.headerText, std::optional<QString>(headerText));
    // A QString column cannot hold an optional, so isNull separates the cases: "S" becomes an
    // optional with "S", QString() becomes nullopt.
    QCOMPARE(d.footerImage, footerImage.isNull() ? std::nullopt : std::optional(footerImage));
    // Only the settings keys are written.
    const Json written = d.toJson();
    QVERIFY(!written.contains("headerText"));
    // For the row with the empty short text this must be "" and not null, since get<std::string>
    // throws on a null value.
    QCOMPARE(QString::fromStdString(written["receiptHeaderTextLines"].get<std::string>()),
             headerText);
}

void TestDeviceRecords::emptyDeviceDataWritesNineNulls()
{
    QCOMPARE(rec::dumpText(DeviceData{}.toJson()), canonical(kNullDeviceData));
}

void TestDeviceRecords::cloudFilesKeepOrderAndDates()
{
    // The first date has no zone and the names are not in alphabetical order, so both a zone shift
    // and a sort would show up below.
    const QList<CloudFileInfo> files = cloudFilesInfoListFromJson(
        R"([{"name":"b","createdAt":"2024-03-01T14:05:09"},{"name":"a","size":1}])");
    QCOMPARE(files.size(), 2);
    QCOMPARE(files[0].name, std::optional<QString>(QStringLiteral("b")));
    QVERIFY(files[0].createdAt);
    QVERIFY(!files[0].createdAt->isUtc());
    // A QDateTime built from date and time alone is local time, so 14:05:09 must stay 14:05:09 on
    // the local clock in whatever zone the test runs.
    QCOMPARE(files[0].createdAt->dateTime(), QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9)));
    QVERIFY(!files[0].size);
    QCOMPARE(files[1].name, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(files[1].size, std::optional<qint64>(1));
    QVERIFY(!files[1].createdAt);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeviceRecords)
#include "tst_device_records.moc"
