/*
 * Pins down how the fiscal status records are read from JSON and written back, including key
 * order, number types and the treatment of missing or null values. The table tests name a record
 * as text, and one dispatcher turns that name into a read followed by a write, so good and bad
 * input take the same path. Good rows compare the written text with an expected one, while bad
 * rows must end in JsonReadError. The remaining tests look at the C++ values directly, because
 * written text cannot show whether a list was absent or merely empty.
 */
#include "core/models/json_rules.h"
#include "core/models/lpfr/internal_status.h"
#include "core/models/lpfr/status.h"
#include "support/test_support.h"

#include <QTest>

using testing_support::canonical;

namespace {

// Reads the text as the named record and writes it straight back. Some records are read from the
// raw bytes by a free function, the others go through rec::parseObject first. A new record needs a
// branch here before a table row can name it.
QString readAndWrite(const QString &record, const QByteArray &text)
{
    if (record == u"Status")
        return rec::dumpText(statusFromJson(text).toJson());
    if (record == u"TaxRateGroup")
        return rec::dumpText(TaxRateGroup::fromJson(rec::parseObject(text)).toJson());
    if (record == u"TaxCategory")
        return rec::dumpText(TaxCategory::fromJson(rec::parseObject(text)).toJson());
    if (record == u"TaxRate")
        return rec::dumpText(TaxRate::fromJson(rec::parseObject(text)).toJson());
    if (record == u"VerifyPinResponse")
        return rec::dumpText(verifyPinResponseFromJson(text).toJson());
    if (record == u"InternalStatus")
        return rec::dumpText(internalStatusFromJson(text).toJson());
    if (record == u"LogFile")
        return rec::dumpText(LogFile::fromJson(rec::parseObject(text)).toJson());
    // Reached only when a row misspells a record name. qFatal ends the whole test program, so such
    // a slip cannot pass for a read error in badReadsFail.
    qFatal("unknown record");
}

// Binds the record name into the one-argument callback that the shared helper takes. The call
// below must stay qualified, since a plain roundTrip would find this function instead.
QString roundTrip(const QString &record, const QByteArray &text)
{
    return testing_support::roundTrip(
        [&](const QByteArray &bytes) { return readAndWrite(record, bytes); },
        QString::fromUtf8(text));
}

// A status as a fiscal processor in a test environment reports it.
const char kStatus[] =
    R"({"isPinRequired":false,"auditRequired":false,"sdcDateTime":"2024-03-01T14:05:09.123+01:00",)"
    R"("lastInvoiceNumber":"AB12CD34-AB12CD34-1057","protocolVersion":"2.0","secureElementVersion":"1.2",)"
    R"("hardwareVersion":"1.0","softwareVersion":"3.1.4","deviceSerialNumber":"01-0001-ABC",)"
    R"("make":"Dunex","model":"LPFR","mssc":[1,"x",null],"gsc":["0000","0210"],)"
    R"("supportedLanguages":["sr-Cyrl-RS","en-US"],"uid":"AB12CD34","taxCoreApi":"https://api.sandbox/",)"
    R"("currentTaxRates":{"validFrom":"2024-01-01T00:00:00.000","groupId":6,"taxCategories":[)"
    R"({"name":"ECAL","categoryType":0,"taxRates":[{"rate":20,"label":"Ђ"},{"rate":10.0,"label":"Е"}],"orderId":1},)"
    R"({"name":"N-TAX","categoryType":"2","taxRates":[{"rate":0,"label":"Г"}],"orderId":2}]},)"
    R"("allTaxRates":[{"validFrom":"2023-01-01T00:00:00.000","groupId":5,"taxCategories":[]}]})";

// What kStatus turns into. The date moves to UTC, so 14:05:09.123+01:00 becomes 13:05:09.123Z,
// whereas the validFrom dates carry no offset and stay as they are. The integer categoryType 0
// becomes the text "0", and the rates 20 and 0 become 20.0 and 0.0.
const char kStatusWritten[] =
    R"({"isPinRequired":false,"auditRequired":false,"sdcDateTime":"2024-03-01T13:05:09.123Z",)"
    R"("lastInvoiceNumber":"AB12CD34-AB12CD34-1057","protocolVersion":"2.0","secureElementVersion":"1.2",)"
    R"("hardwareVersion":"1.0","softwareVersion":"3.1.4","deviceSerialNumber":"01-0001-ABC",)"
    R"("make":"Dunex","model":"LPFR","mssc":[1,"x",null],"gsc":["0000","0210"],)"
    R"("supportedLanguages":["sr-Cyrl-RS","en-US"],"uid":"AB12CD34","taxCoreApi":"https://api.sandbox/",)"
    R"("currentTaxRates":{"validFrom":"2024-01-01T00:00:00.000","groupId":6,"taxCategories":[)"
    R"({"name":"ECAL","categoryType":"0","taxRates":[{"rate":20.0,"label":"Ђ"},{"rate":10.0,"label":"Е"}],"orderId":1},)"
    R"({"name":"N-TAX","categoryType":"2","taxRates":[{"rate":0.0,"label":"Г"}],"orderId":2}]},)"
    R"("allTaxRates":[{"validFrom":"2023-01-01T00:00:00.000","groupId":5,"taxCategories":[]}]})";

// The output for a status that holds nothing but its date. Single values and currentTaxRates are
// written as null, but the four lists as []. The date had no offset, so it gains milliseconds and
// no Z.
const char kMinimalStatusWritten[] =
    R"({"isPinRequired":null,"auditRequired":null,"sdcDateTime":"2024-03-01T14:05:09.000",)"
    R"("lastInvoiceNumber":null,"protocolVersion":null,"secureElementVersion":null,)"
    R"("hardwareVersion":null,"softwareVersion":null,"deviceSerialNumber":null,"make":null,)"
    R"("model":null,"mssc":[],"gsc":[],"supportedLanguages":[],"uid":null,"taxCoreApi":null,)"
    R"("currentTaxRates":null,"allTaxRates":[]})";

// The output for an internal status read from {}. Here logFiles alone becomes [], while warnings,
// criticals and the two package lists stay null, unlike the lists of a Status.
const char kEmptyInternalStatus[] =
    R"({"address":null,"businessName":null,"canChangeExternalStoragePath":null,)"
    R"("canChangeSerialNumber":null,"certificateNotValidAfter":null,"certificateNotValidBefore":null,)"
    R"("city":null,"country":null,"criticals":null,"currentDateTime":null,"deviceSerialNumber":null,)"
    R"("deviceSerialNumberDisplay":null,"environment":null,"fileCommunicationState":null,)"
    R"("hardwareVersion":null,"ipAddress":null,"isCertificateValid":null,"isInternetAvailable":null,)"
    R"("language":null,"logFiles":[],"lpfrState":null,"make":null,"memoryAvailable":null,)"
    R"("memoryMax":null,"memoryTotal":null,"model":null,"mrc":null,"platform":null,)"
    R"("secureElementAmountLimit":null,"secureElementAmountSum":null,"secureElementAtr":null,)"
    R"("secureElementState":null,"serialNumber":null,"shopName":null,"smartCardState":null,)"
    R"("softwareVersion":null,"started":null,"storageAvailable":null,"storageTotal":null,)"
    R"("storageUsable":null,"taxCoreApiState":null,"tcpPort":null,"tin":null,"warnings":null,)"
    R"("versionCode":null,"branch":null,"pinAttemptsLeft":null,"appletVersion":null,)"
    R"("outgoingPackages":null,"failedPackages":null})";

// Every key of the internal status with a value, in write order.
const char kFullInternalStatus[] =
    R"({"address":"Кнеза Милоша 1","businessName":"Продавница д.о.о.","canChangeExternalStoragePath":true,)"
    R"("canChangeSerialNumber":false,"certificateNotValidAfter":"2026-01-01T00:00:00.000Z",)"
    R"("certificateNotValidBefore":"2021-01-01T00:00:00.000Z","city":"Београд","country":"RS",)"
    R"("criticals":["c1"],"currentDateTime":"2024-03-01T14:05:09.000","deviceSerialNumber":"SN1",)"
    R"("deviceSerialNumberDisplay":"SN-1","environment":"sandbox","fileCommunicationState":"Idle",)"
    R"("hardwareVersion":"1.0","ipAddress":"127.0.0.1","isCertificateValid":true,"isInternetAvailable":false,)"
    R"("language":"sr-Cyrl-RS","logFiles":[{"lastModified":"2024-03-01T10:00:00.000","name":"a.log","size":10},)"
    R"({"lastModified":null,"name":"b.log","size":null}],"lpfrState":"Ready","make":"Dunex",)"
    R"("memoryAvailable":1024,"memoryMax":4096,"memoryTotal":2048,"model":"L","mrc":"01-0001-X",)"
    R"("platform":"linux","secureElementAmountLimit":1000000.5,"secureElementAmountSum":100.0,)"
    R"("secureElementAtr":"3B","secureElementState":"Ok","serialNumber":"S","shopName":"Радња 1",)"
    R"("smartCardState":"Present","softwareVersion":"3.1","started":"2024-03-01T08:00:00.000",)"
    R"("storageAvailable":1,"storageTotal":3,"storageUsable":2,"taxCoreApiState":"Online","tcpPort":8888,)"
    R"("tin":"123456789","warnings":["w1","w2"],"versionCode":42,"branch":"Rel0042","pinAttemptsLeft":5,)"
    R"("appletVersion":"3.3","outgoingPackages":[{"id":1},2],"failedPackages":[]})";

} // namespace

class TestLpfrRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripWritesKeysInOrder_data();
    void roundTripWritesKeysInOrder();
    void badReadsFail_data();
    void badReadsFail();
    void labelAndPercentage_data();
    void labelAndPercentage();
    void taxRatesAreEqualByLabel();
    void statusReadsWhatTheProgramUses();
    void internalStatusReadsNumbersAndDropsInformations();
};

// Each row gives a record name, the text to read and the text expected back. The inputs often have
// their keys in another order than the output, which shows that the write order is the record's
// own and not the sender's.
void TestLpfrRecords::roundTripWritesKeysInOrder_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    QTest::newRow("full status") << "Status" << kStatus << kStatusWritten;
    QTest::newRow("status with only its date")
        << "Status" << R"({"sdcDateTime":"2024-03-01T14:05:09"})" << kMinimalStatusWritten;
    // An explicit null reads the same as a missing key, so this row shares its expected text with
    // the row above.
    QTest::newRow("status lists given as null")
        << "Status"
        << R"({"sdcDateTime":"2024-03-01T14:05:09","mssc":null,"gsc":null,"supportedLanguages":null,)"
           R"("allTaxRates":null,"currentTaxRates":null})"
        << kMinimalStatusWritten;
    QTest::newRow("category type integer 1")
        << "TaxCategory" << R"({"orderId":3,"taxRates":[],"categoryType":1,"name":"X"})"
        << R"({"name":"X","categoryType":"1","taxRates":[],"orderId":3})";
    // A missing type is written as the four-letter text "null" in quotes, not as a JSON null. The
    // next row shows the same for an explicit null.
    QTest::newRow("category without type")
        << "TaxCategory" << R"({"name":"X","taxRates":[],"orderId":3})"
        << R"({"name":"X","categoryType":"null","taxRates":[],"orderId":3})";
    QTest::newRow("category type null")
        << "TaxCategory" << R"({"name":"X","categoryType":null,"taxRates":[],"orderId":3})"
        << R"({"name":"X","categoryType":"null","taxRates":[],"orderId":3})";
    // A rate is held as a double, so 20 comes back as 20.0 and keeps its decimal point.
    QTest::newRow("tax rate integer becomes real")
        << "TaxRate" << R"({"label":"A","rate":20})" << R"({"rate":20.0,"label":"A"})";
    QTest::newRow("tax rate fraction") << "TaxRate" << R"({"rate":8.5,"label":"B"})"
                                       << R"({"rate":8.5,"label":"B"})";
    QTest::newRow("pin accepted")
        << "VerifyPinResponse" << R"({"attemptsLeft":5,"statusCode":"0100"})"
        << R"({"statusCode":"0100","secureElementStatusCode":null,"attemptsLeft":5})";
    // An internal status has no required key, whereas a Status without sdcDateTime is refused in
    // badReadsFail.
    QTest::newRow("empty internal status") << "InternalStatus" << "{}" << kEmptyInternalStatus;
    // Input and expected text are the same constant, so this text must survive unchanged. A key
    // added to the write order has to be added to both internal status constants.
    QTest::newRow("full internal status")
        << "InternalStatus" << kFullInternalStatus << kFullInternalStatus;
    // The expected text is the empty one with two values patched in. The opening quote in the
    // search text matters: it keeps "ipAddress":null from matching "address":null. The
    // informations key is accepted on reading but does not appear in the output.
    QTest::newRow("internal status keys reordered")
        << "InternalStatus" << R"({"warnings":["w"],"address":"a","informations":["i"]})"
        << QString(kEmptyInternalStatus)
               .replace(R"("address":null)", R"("address":"a")")
               .replace(R"("warnings":null)", R"("warnings":["w"])");
    QTest::newRow("log file, no date")
        << "LogFile" << R"({"size":3,"name":"x.log"})"
        << R"({"lastModified":null,"name":"x.log","size":3})";
}

void TestLpfrRecords::roundTripWritesKeysInOrder()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(roundTrip(record, json.toUtf8()), canonical(expected));
}

// Rows for input that must be refused, not repaired: wrong JSON types, missing required keys and
// text that is not JSON at all. Where a row is meant to prove one fault, the rest of its JSON has
// to stay valid, or the row would pass for another reason.
void TestLpfrRecords::badReadsFail_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");

    QTest::newRow("status not an object") << "Status" << "[]";
    QTest::newRow("status not JSON") << "Status" << "Error: offline";
    QTest::newRow("status without date") << "Status" << R"({"uid":"X"})";
    QTest::newRow("status date not a date") << "Status" << R"({"sdcDateTime":"yesterday"})";
    QTest::newRow("status date a number") << "Status" << R"({"sdcDateTime":1709298309})";
    // One wrong element spoils the whole list; the good "1500" before it does not rescue the read.
    QTest::newRow("gsc holds a number")
        << "Status" << R"({"sdcDateTime":"2024-03-01T14:05:09","gsc":["1500",1500]})";
    QTest::newRow("supported languages not texts")
        << "Status" << R"({"sdcDateTime":"2024-03-01T14:05:09","supportedLanguages":[1]})";
    // The elements of mssc may be of mixed types, as [1,"x",null] in kStatus shows, but the value
    // itself has to be an array or null.
    QTest::newRow("mssc not an array")
        << "Status" << R"({"sdcDateTime":"2024-03-01T14:05:09","mssc":"1"})";
    QTest::newRow("pin required as text")
        << "Status" << R"({"sdcDateTime":"2024-03-01T14:05:09","isPinRequired":"true"})";
    QTest::newRow("current rates an array")
        << "Status" << R"({"sdcDateTime":"2024-03-01T14:05:09","currentTaxRates":[]})";
    // The error must travel from a rate through its category and group up to the status, instead
    // of dropping the bad entry. Only the text "20" is wrong here, as a category may lack its
    // type.
    QTest::newRow("bad rate deep inside")
        << "Status"
        << R"({"sdcDateTime":"2024-03-01T14:05:09","allTaxRates":[{"validFrom":"2024-01-01T00:00:00",)"
           R"("groupId":1,"taxCategories":[{"name":"x","taxRates":[{"rate":"20","label":"A"}],"orderId":1}]}]})";
    QTest::newRow("rate as text") << "TaxRate" << R"({"rate":"20","label":"A"})";
    QTest::newRow("rate missing") << "TaxRate" << R"({"label":"A"})";
    QTest::newRow("label missing") << "TaxRate" << R"({"rate":20})";
    QTest::newRow("group id real")
        << "TaxRateGroup" << R"({"validFrom":"2024-01-01T00:00:00","groupId":1.5,"taxCategories":[]})";
    QTest::newRow("group id null")
        << "TaxRateGroup" << R"({"validFrom":"2024-01-01T00:00:00","groupId":null,"taxCategories":[]})";
    // The lists inside a group or category are required, so leaving one out is an error, while a
    // status may omit its own lists.
    QTest::newRow("group without categories")
        << "TaxRateGroup" << R"({"validFrom":"2024-01-01T00:00:00","groupId":1})";
    QTest::newRow("group without date") << "TaxRateGroup" << R"({"groupId":1,"taxCategories":[]})";
    QTest::newRow("category without rates") << "TaxCategory" << R"({"name":"x","orderId":1})";
    // 1.0 is refused though it equals a whole number: the JSON number must be written as an
    // integer. The opposite direction is allowed, since a rate accepts 20.
    QTest::newRow("category order id real")
        << "TaxCategory" << R"({"name":"x","taxRates":[],"orderId":1.0})";
    QTest::newRow("category without name") << "TaxCategory" << R"({"taxRates":[],"orderId":1})";
    QTest::newRow("attempts left as text") << "VerifyPinResponse" << R"({"attemptsLeft":"5"})";
    // The raw string includes the quotes, so this is valid JSON holding a text, and it fails for
    // not being an object.
    QTest::newRow("pin reply not an object") << "VerifyPinResponse" << R"("0100")";
    QTest::newRow("memory total real") << "InternalStatus" << R"({"memoryTotal":1.5})";
    QTest::newRow("started not a date") << "InternalStatus" << R"({"started":"soon"})";
    QTest::newRow("warning not a text") << "InternalStatus" << R"({"warnings":["w",1]})";
    // Booleans are not taken from numbers, so 1 does not count as true.
    QTest::newRow("internet as 1") << "InternalStatus" << R"({"isInternetAvailable":1})";
    QTest::newRow("amount sum as text") << "InternalStatus" << R"({"secureElementAmountSum":"100"})";
    QTest::newRow("log file not an object") << "InternalStatus" << R"({"logFiles":["a.log"]})";
    QTest::newRow("packages not an array") << "InternalStatus" << R"({"failedPackages":{}})";
    QTest::newRow("internal status an array") << "InternalStatus" << "[{}]";
    QTest::newRow("log file size real") << "LogFile" << R"({"size":1.5})";
}

// The macro passes only if JsonReadError, or a type derived from it, is thrown. Another exception
// type or a normal return fails the row.
void TestLpfrRecords::badReadsFail()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, roundTrip(record, json.toUtf8()));
}

// The rate is shown with at least one decimal and otherwise in its shortest form, so 20.0 gives
// 20.0% and 0.1 gives 0.1%, without the digits of the stored binary value.
void TestLpfrRecords::labelAndPercentage_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 20.0 << "А" << "А (20.0%)";
    QTest::newRow("fraction") << 8.5 << "B" << "B (8.5%)";
    QTest::newRow("zero") << 0.0 << "Г" << "Г (0.0%)";
    QTest::newRow("shortest form") << 0.1 << "Е" << "Е (0.1%)";
}

void TestLpfrRecords::labelAndPercentage()
{
    QFETCH(double, rate);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    const TaxRate taxRate{rate, label};
    QCOMPARE(taxRate.labelAndPercentage(), expected);
}

// Equality looks at the label and ignores the rate, so two rates with the same label count as one
// tax rate even when the percentages differ.
void TestLpfrRecords::taxRatesAreEqualByLabel()
{
    const TaxRate general{20.0, "Ђ"};
    // The extra parentheses are needed because the preprocessor would take the comma inside the
    // braces as a separator between macro arguments.
    QVERIFY((general == TaxRate{10.0, "Ђ"}));
    QVERIFY(!(general == TaxRate{20.0, "Е"}));
    const QList<TaxRate> rates{general, {10.0, "Е"}};
    // The list holds "Е" at 10.0 and is asked for it at 0.0, so it is found by label alone.
    QVERIFY(rates.contains(TaxRate{0.0, "Е"}));
}

void TestLpfrRecords::statusReadsWhatTheProgramUses()
{
    const Status status = statusFromJson(kStatus);
    QCOMPARE(status.isPinRequired, false);
    QCOMPARE(status.make, QStringLiteral("Dunex"));
    QCOMPARE(status.uid, QStringLiteral("AB12CD34"));
    QVERIFY(status.hasGeneralCode("0210"));
    QVERIFY(!status.hasGeneralCode("1500"));
    // QVERIFY leaves the test when the rates are absent, so the dereference on the next line is
    // not reached without them.
    QVERIFY(status.currentTaxRates);
    const TaxCategory &general = status.currentTaxRates->taxCategories.at(0);
    // The JSON held the integer 0, and the field already holds the text "0", so the conversion
    // happens on reading and not on writing.
    QCOMPARE(general.categoryType, QStringLiteral("0"));
    QCOMPARE(general.taxRates.at(0).rate, 20.0);
    QCOMPARE(general.taxRates.at(0).label, QStringLiteral("Ђ"));
    QCOMPARE(status.sdcDateTime.toIso(), QStringLiteral("2024-03-01T13:05:09.123Z"));

    const Status bare = statusFromJson(R"({"sdcDateTime":"2024-03-01T14:05:09"})");
    // Here gsc, mssc and allTaxRates are absent and not just empty, a difference lost in the
    // written text, where they become []. Asking for a code when gsc is absent gives false instead
    // of failing.
    QVERIFY(!bare.gsc);
    QVERIFY(!bare.hasGeneralCode("1500"));
    QVERIFY(bare.supportedLanguages.isEmpty());
    QVERIFY(!bare.mssc && !bare.allTaxRates && !bare.currentTaxRates);

    const Status pin =
        statusFromJson(R"({"sdcDateTime":"2024-03-01T14:05:09","gsc":["1300","1500"]})");
    QVERIFY(pin.hasGeneralCode("1500"));
}

void TestLpfrRecords::internalStatusReadsNumbersAndDropsInformations()
{
    const InternalStatus s = internalStatusFromJson(
        R"({"secureElementAmountSum":100,"memoryTotal":2048,"warnings":["w"],"informations":["i"]})");
    // The JSON integer 100 lands in a double. Once written it must still be a floating-point
    // number, which is checked below on the JSON value itself.
    QCOMPARE(s.secureElementAmountSum, 100.0);
    QCOMPARE(s.memoryTotal, qint64(2048));
    QCOMPARE(s.warnings, QStringList({"w"}));
    const Json written = s.toJson();
    QVERIFY(!written.contains("informations"));
    QVERIFY(written["secureElementAmountSum"].is_number_float());

    // A default-built record must write the same text as one read from {}, so the member defaults
    // and the reader have to agree on what stands for a missing value.
    const InternalStatus empty;
    QCOMPARE(rec::dumpText(empty.toJson()), canonical(kEmptyInternalStatus));
}

QTEST_GUILESS_MAIN(TestLpfrRecords)
#include "tst_lpfr_records.moc"
