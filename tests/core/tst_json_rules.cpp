/*
 * Pins down how JSON text becomes typed values and how values become text again, along with the
 * rounding of amounts and the numbers and names of the fiscal enumerations. Text enters through
 * rec::parse, typed readers take single members out of the resulting object, and the dump
 * functions write it back. A value of the wrong kind raises JsonReadError, while text that is too
 * deep, too large or too full of keys raises JsonLimitError. The decoder is also run side by side
 * with nlohmann's own parser, which serves as the reference. The slots share no state, so they can
 * run alone or in any order.
 */
#include "core/models/invoice/fiscal_enums.h"
#include "core/models/json_rules.h"
#include "core/text/money.h"
#include "support/same_json.h"

#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(std::string)

class TestJsonRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isTrueAcceptsOnlyTrueOneAndTextOne_data();
    void isTrueAcceptsOnlyTrueOneAndTextOne();
    void enumerationNumbersAndNames();
    void paymentTypeFromStoredNumber_data();
    void paymentTypeFromStoredNumber();
    void numbersWriteShortestWithFraction_data();
    void numbersWriteShortestWithFraction();
    void numberWriterRoundTrips();
    void bringToDecimalsRoundsExactBinaryValue_data();
    void bringToDecimalsRoundsExactBinaryValue();
    void readersCheckTypes_data();
    void readersCheckTypes();
    void absentAndNullReadTheSame();
    void truthValueReadings_data();
    void truthValueReadings();
    void datesKeepInstantAndMicroseconds_data();
    void datesKeepInstantAndMicroseconds();
    void badDatesFail_data();
    void badDatesFail();
    void epochSecondsReadAsLocalTime();
    void enumerationsFallBackAndNeverFail();
    void dumpIsCompactAndEscapes();
    void textReadersRequireTheirTopLevel();
    void hostileTextIsRefusedBeforeDecoding_data();
    void hostileTextIsRefusedBeforeDecoding();
    void decoderReadsAndRefusesAsNlohmann_data();
    void decoderReadsAndRefusesAsNlohmann();
    void extremeTimesNeverWrap();
};

void TestJsonRules::isTrueAcceptsOnlyTrueOneAndTextOne_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("text 1") << "\"1\"" << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("text 0") << "\"0\"" << false;
    // Of the texts, "1" alone counts as true; the word itself does not.
    QTest::newRow("text true") << "\"true\"" << false;
    // nlohmann's == finds 1.0 equal to 1, so this row fails if isTrue compares values without
    // first looking at the kind of number.
    QTest::newRow("1.0") << "1.0" << false;
    QTest::newRow("null") << "null" << false;
}

void TestJsonRules::isTrueAcceptsOnlyTrueOneAndTextOne()
{
    QFETCH(QString, json);
    QFETCH(bool, expected);
    // The value is parsed rather than built in C++, so the spelling in the row decides whether it
    // is an integer, a real or a text.
    QCOMPARE(isTrue(rec::parse(json.toUtf8())), expected);
}

void TestJsonRules::enumerationNumbersAndNames()
{
    // These numbers are pinned because stored payments are read back by number, as the next test
    // shows; renumbering an enumerator would silently change what old records mean.
    QCOMPARE(getInt(PaymentType::Voucher), 5);
    QCOMPARE(getInt(PaymentType::WireTransfer), 4);
    QCOMPARE(getInt(PaymentType::Other), 0);
    QCOMPARE(getInt(TransactionType::Refund), 1);
    QCOMPARE(getInt(InvoiceType::Advance), 4);
    QCOMPARE(toShortString(InvoiceType::Training), QStringLiteral("Training"));
    QCOMPARE(toShortStringLast(InvoiceType::Training), QStringLiteral("Training"));
    QCOMPARE(toShortString(PaymentType::MobileMoney), QStringLiteral("MobileMoney"));
    // Unlike toShortString, enumText puts the name of the enumeration in front, so the two are not
    // interchangeable.
    QCOMPARE(enumText(TransactionType::Sale), QStringLiteral("TransactionType.Sale"));
    // Display order is not the order of the fiscal numbers.
    QCOMPARE(allPaymentTypes(),
             QList<PaymentType>({PaymentType::Cash, PaymentType::Card, PaymentType::Check,
                                 PaymentType::Voucher, PaymentType::WireTransfer,
                                 PaymentType::MobileMoney, PaymentType::Other}));
}

void TestJsonRules::paymentTypeFromStoredNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<PaymentType>("expected");
    // Zero is a real payment type, not a marker for "none".
    QTest::newRow("0") << 0 << PaymentType::Other;
    QTest::newRow("1") << 1 << PaymentType::Cash;
    QTest::newRow("4") << 4 << PaymentType::WireTransfer;
    QTest::newRow("5") << 5 << PaymentType::Voucher;
    QTest::newRow("6") << 6 << PaymentType::MobileMoney;
    // Numbers outside the known range, above or below, become Cash rather than Other and raise no
    // error.
    QTest::newRow("7") << 7 << PaymentType::Cash;
    QTest::newRow("-1") << -1 << PaymentType::Cash;
}

void TestJsonRules::paymentTypeFromStoredNumber()
{
    QFETCH(int, number);
    QFETCH(PaymentType, expected);
    QCOMPARE(paymentTypeFromInt(number), expected);
}

void TestJsonRules::numbersWriteShortestWithFraction_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // The ".0" is kept on whole values so that a real reads back as a real; "12" would come back
    // as an integer, a different kind of JSON number.
    QTest::newRow("whole") << 12.0 << "12.0";
    QTest::newRow("tenth") << 0.1 << "0.1";
    // In binary this sum is not the double nearest to 0.3, so it takes 17 digits to tell them
    // apart. Shortening it to 0.3 would change the value.
    QTest::newRow("sum") << (0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("zero") << 0.0 << "0.0";
    // The sign of zero survives, although -0.0 and 0.0 compare equal in C++.
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("negative") << -2.5 << "-2.5";
    // Upper switch point: 1e20 is still written out in full, and from 1e21 on the exponent form is
    // used, which carries no ".0" because the exponent already marks it as a real.
    QTest::newRow("1e20 fixed") << 1e20 << "100000000000000000000.0";
    QTest::newRow("1e21 exponent") << 1e21 << "1e+21";
    QTest::newRow("1.5e22") << 1.5e22 << "1.5e+22";
    // Lower switch point: 1e-6 is written out and 1e-7 takes an exponent.
    QTest::newRow("1e-6 fixed") << 1e-6 << "0.000001";
    QTest::newRow("1e-7 exponent") << 1e-7 << "1e-7";
    QTest::newRow("1.5e-7") << 1.5e-7 << "1.5e-7";
    QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992.0";
    QTest::newRow("money") << 1234567.89 << "1234567.89";
    // A writer that picks the shorter spelling, as std::to_chars does by default, would give 1e+16
    // here; the fixed range has to win over length.
    QTest::newRow("1e16 not exponent") << 1e16 << "10000000000000000.0";
    QTest::newRow("0.00001 not exponent") << 0.00001 << "0.00001";
}

void TestJsonRules::numbersWriteShortestWithFraction()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(rec::formatJsonNumber(value)), expected);
    // The second check goes through the general dump, so that numbers inside documents are spelled
    // exactly as by the number writer itself.
    QCOMPARE(rec::dumpText(Json(value)), expected);
}

void TestJsonRules::numberWriterRoundTrips()
{
    // Every written number reads back to the same double.
    const double samples[] = {0.1,   1.0 / 3,  2.0 / 3 * 1e-5, 123.456e10, 5e-324,
                              1e308, 84.9915, 2.675,          1e21 - 1e5, 7.0e-7};
    // The samples include the smallest subnormal, 5e-324, and a value near the top of the range.
    // Doubles around 1e21 lie 131072 apart, so 1e21 - 1e5 lands on the one just below 1e21, the
    // last value before the exponent form starts.
    for (const double v : samples) {
        const std::string text = rec::formatJsonNumber(v);
        QCOMPARE(std::strtod(text.c_str(), nullptr), v);
        // A text with neither a point nor an exponent would be read back as an integer.
        QVERIFY2(text.find('.') != std::string::npos || text.find('e') != std::string::npos,
                 text.c_str());
    }
}

void TestJsonRules::bringToDecimalsRoundsExactBinaryValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    // The double nearest to 2.675 is about 2.67499999999999982, so it rounds down. Working from
    // the decimal spelling, or nudging the value first, would give 2.68.
    QTest::newRow("2.675 lies below") << 2.675 << 2 << 2.67;
    // 0.125 is exact in binary and therefore a true tie. Ties go away from zero, to 0.13 here and
    // -0.13 in the next row; rounding half to even would give 0.12.
    QTest::newRow("0.125 exact half away") << 0.125 << 2 << 0.13;
    QTest::newRow("-0.125 away from zero") << -0.125 << 2 << -0.13;
    QTest::newRow("1.005 lies below") << 1.005 << 2 << 1.0;
    QTest::newRow("84.9915") << 84.9915 << 2 << 84.99;
    QTest::newRow("quantity 1.23456") << 1.23456 << 3 << 1.235;
    QTest::newRow("quantity 1.2345 lies below") << 1.2345 << 3 << 1.234;
    QTest::newRow("0.5 to 0 decimals") << 0.5 << 0 << 1.0;
    QTest::newRow("sum of tenths") << (0.1 + 0.2) << 2 << 0.3;
    // Multiplied by 100 this is 1e19, more than a signed 64-bit integer can hold, so rounding must
    // not pass through one.
    QTest::newRow("large whole") << 1e17 << 2 << 1e17;
    QTest::newRow("tiny") << 1e-30 << 2 << 0.0;
    QTest::newRow("0.285 lies below") << 0.285 << 2 << 0.28;
    QTest::newRow("1.115 lies below") << 1.115 << 2 << 1.11;
    // The display pattern shows 1,00 for this one; the exact value is below the half.
    QTest::newRow("0.995 lies below") << 0.995 << 2 << 0.99;
}

void TestJsonRules::bringToDecimalsRoundsExactBinaryValue()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(bringToDecimals(value, decimals), expected);
}

void TestJsonRules::readersCheckTypes_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("fails");
    // The kind of number decides, not its value: 3.0 and 3e0 are reals and are refused even though
    // they are whole.
    QTest::newRow("integer holds 3.0") << R"({"v":3.0})" << "integer" << true;
    QTest::newRow("integer holds 3e0") << R"({"v":3e0})" << "integer" << true;
    QTest::newRow("integer holds 3") << R"({"v":3})" << "integer" << false;
    QTest::newRow("integer holds text") << R"({"v":"3"})" << "integer" << true;
    QTest::newRow("integer at the signed maximum") << R"({"v":9223372036854775807})" << "integer"
                                                   << false;
    QTest::newRow("integer at the signed minimum") << R"({"v":-9223372036854775808})"
                                                   << "integer" << false;
    // This is 2^63, which fits an unsigned 64-bit integer but not a signed one. It must fail
    // instead of wrapping round to the smallest negative value.
    QTest::newRow("integer one above the signed range") << R"({"v":9223372036854775808})"
                                                        << "integer" << true;
    // The bits of 2^64 - 1 read as a signed number are -1, so a plain conversion would return a
    // believable wrong value.
    QTest::newRow("unsigned maximum is no -1") << R"({"v":18446744073709551615})" << "integer"
                                               << true;
    QTest::newRow("integer text beyond the range") << R"({"v":"18446744073709551615"})"
                                                   << "integerOrText" << true;
    // Conversion goes one way: an integer is accepted where a real is wanted, and the result is
    // compared with 3.0 below.
    QTest::newRow("real holds 3") << R"({"v":3})" << "real" << false;
    QTest::newRow("real holds text") << R"({"v":"3"})" << "real" << true;
    QTest::newRow("real absent") << R"({})" << "real" << true;
    QTest::newRow("text holds number") << R"({"v":1})" << "text" << true;
    QTest::newRow("text absent") << R"({})" << "text" << true;
    // The opt readers excuse a member that is absent or null, not one of the wrong kind.
    QTest::newRow("optText holds list") << R"({"v":[]})" << "optText" << true;
    QTest::newRow("optText null") << R"({"v":null})" << "optText" << false;
    // optBool demands a real JSON boolean; the looser reading of 1 belongs to lenientBool.
    QTest::newRow("bool holds 1") << R"({"v":1})" << "optBool" << true;
    // One wrong element fails the whole list, so no shortened list is returned.
    QTest::newRow("text list with number") << R"({"v":["a",1]})" << "textList" << true;
    QTest::newRow("text list absent") << R"({})" << "textList" << true;
}

void TestJsonRules::readersCheckTypes()
{
    QFETCH(QString, json);
    QFETCH(QString, reader);
    QFETCH(bool, fails);
    const Json o = rec::parse(json.toUtf8());
    bool failed = false;
    try {
        if (reader == u"integer")
            rec::integer(o, "v");
        else if (reader == u"real")
            QCOMPARE(rec::real(o, "v"), 3.0);
        else if (reader == u"text")
            rec::text(o, "v");
        else if (reader == u"optText")
            rec::optText(o, "v");
        else if (reader == u"optBool")
            rec::optBool(o, "v");
        else if (reader == u"textList")
            rec::textList(o, "v");
        else if (reader == u"integerOrText" && !rec::optIntegerOrText(o, "v"))
            throw JsonReadError("no integer");
    } catch (const JsonReadError &) {
        failed = true;
    }
    QCOMPARE(failed, fails);
}

void TestJsonRules::absentAndNullReadTheSame()
{
    const Json absent = rec::parse(QByteArray("{}"));
    const Json null = rec::parse(QByteArray(R"({"v":null})"));
    for (const Json *o : {&absent, &null}) {
        QVERIFY(!rec::optText(*o, "v"));
        QVERIFY(!rec::optInteger(*o, "v"));
        QVERIFY(!rec::optReal(*o, "v"));
        QVERIFY(!rec::optBool(*o, "v"));
        QVERIFY(!rec::optDate(*o, "v"));
        // The fallback also replaces an explicit null, not just a missing member.
        QCOMPARE(rec::realOr(*o, "v", 7.5), 7.5);
        QVERIFY(!rec::optTextList(*o, "v"));
        QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::text(*o, "v"));
    }
}

void TestJsonRules::truthValueReadings_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("lenient");
    QTest::addColumn<bool>("equalsTrue");
    QTest::newRow("true") << R"({"v":true})" << true << true;
    // The two readings part here: the lenient one accepts 1 and "1", while equalsTrue wants the
    // JSON literal true.
    QTest::newRow("1") << R"({"v":1})" << true << false;
    QTest::newRow("text 1") << R"({"v":"1"})" << true << false;
    QTest::newRow("text true") << R"({"v":"true"})" << false << false;
    QTest::newRow("absent") << R"({})" << false << false;
}

void TestJsonRules::truthValueReadings()
{
    QFETCH(QString, json);
    QFETCH(bool, lenient);
    QFETCH(bool, equalsTrue);
    const Json o = rec::parse(json.toUtf8());
    QCOMPARE(rec::lenientBool(o, "v"), lenient);
    QCOMPARE(rec::equalsTrue(o, "v"), equalsTrue);
}

void TestJsonRules::datesKeepInstantAndMicroseconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QString>("written");
    QTest::newRow("utc") << "2024-03-01T10:00:00Z" << true << "2024-03-01T10:00:00.000Z";
    // An offset is applied and then forgotten: 10:00 at +01:00 is 09:00 UTC, and the value is
    // written with Z.
    QTest::newRow("offset is an instant") << "2024-03-01T10:00:00+01:00" << true
                                          << "2024-03-01T09:00:00.000Z";
    // Text without a zone is local time, and it is written without Z so that it reads back as
    // local again.
    QTest::newRow("local") << "2024-03-01T14:05:09" << false << "2024-03-01T14:05:09.000";
    QTest::newRow("milliseconds") << "2024-03-01T14:05:09.120" << false
                                  << "2024-03-01T14:05:09.120";
    // Three fraction digits are the normal form; six appear when there are microseconds that three
    // digits would lose.
    QTest::newRow("microseconds") << "2024-03-01T14:05:09.123456" << false
                                  << "2024-03-01T14:05:09.123456";
    // The seventh digit is cut off, not rounded: .1234567 becomes .123456, not .123457.
    QTest::newRow("beyond microseconds ignored") << "2024-03-01T14:05:09.1234567Z" << true
                                                 << "2024-03-01T14:05:09.123456Z";
    QTest::newRow("date only") << "2024-03-01" << false << "2024-03-01T00:00:00.000";
    QTest::newRow("blank separator") << "2024-03-01 08:30:00" << false
                                     << "2024-03-01T08:30:00.000";
    // Month 13 is carried into January of the following year instead of being refused, so a
    // successful read does not prove that the text was a valid calendar date.
    QTest::newRow("month rolls over") << "2024-13-01T00:00:00Z" << true
                                      << "2025-01-01T00:00:00.000Z";
}

void TestJsonRules::datesKeepInstantAndMicroseconds()
{
    QFETCH(QString, text);
    QFETCH(bool, utc);
    QFETCH(QString, written);
    const auto value = rec::date(Json{{"d", text.toStdString()}}, "d");
    QCOMPARE(value.isUtc(), utc);
    QCOMPARE(value.toIso(), written);
    // rec::out must yield the same ISO text as a JSON string, hence the added quotes.
    QCOMPARE(rec::dumpText(rec::out(value)), u'"' + written + u'"');
}

void TestJsonRules::badDatesFail_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("not a date") << R"({"d":"yesterday"})";
    QTest::newRow("dotted") << R"({"d":"01.03.2024"})";
    // A number is taken as epoch seconds only when the caller asks for it; the test below passes
    // true as the third argument and reads this same 3600.
    QTest::newRow("integer without permission") << R"({"d":3600})";
    // The date must use up the whole text; a good beginning is not enough.
    QTest::newRow("trailing text") << R"({"d":"2024-03-01T10:00:00Zx"})";
}

void TestJsonRules::badDatesFail()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::optDate(rec::parse(json.toUtf8()), "d"));
}

void TestJsonRules::epochSecondsReadAsLocalTime()
{
    const auto value = rec::date(Json{{"d", 3600}}, "d", true);
    QVERIFY(!value.isUtc());
    // 3600 seconds after the epoch is 01:00 UTC. Converting to UTC before comparing keeps the
    // result independent of the machine's time zone, although the value itself is marked as local.
    QCOMPARE(value.dateTime().toUTC(), QDateTime(QDate(1970, 1, 1), QTime(1, 0), Qt::UTC));
    QVERIFY(!value.toIso().endsWith(u'Z'));
}

void TestJsonRules::enumerationsFallBackAndNeverFail()
{
    const Json o = rec::parse(QByteArray(R"({"a":"proforma","b":"Refund","c":"Gift","d":4})"));
    // The same text gives two results: "proforma" matches when case is ignored, but the default
    // comparison is case-sensitive and ends in the fallback on the next line.
    QCOMPARE(rec::enumOr(o, "a", InvoiceType::Normal, Qt::CaseInsensitive), InvoiceType::Proforma);
    QCOMPARE(rec::enumOr(o, "a", InvoiceType::Normal), InvoiceType::Normal);
    QCOMPARE(rec::enumOr(o, "b", TransactionType::Sale), TransactionType::Refund);
    QCOMPARE(rec::enumOr(o, "c", PaymentType::Cash), PaymentType::Cash);
    // 4 is the fiscal number of Advance, yet the fallback is returned: enumOr reads names, not
    // numbers.
    QCOMPARE(rec::enumOr(o, "d", InvoiceType::Normal), InvoiceType::Normal);
    QCOMPARE(rec::enumOr(o, "missing", PaymentType::Other), PaymentType::Other);
    // Writing uses the name as well, so the output can be read back by enumOr.
    QCOMPARE(rec::dumpText(rec::out(PaymentType::WireTransfer)), QStringLiteral("\"WireTransfer\""));
}

void TestJsonRules::dumpIsCompactAndEscapes()
{
    Json o;
    o["name"] = "Кафа \"домаћа\"\n\t\\/";
    o["ctl"] = std::string("\x01", 1);
    o["n"] = 3;
    o["r"] = 3.0;
    o["list"] = Json::array({nullptr, true, 1.5});
    // Members appear in the order they were added, not sorted. Cyrillic stays as plain UTF-8, the
    // slash is not escaped, and 3 and 3.0 remain distinct.
    const QString expected = QString::fromUtf8(
        "{\"name\":\"Кафа \\\"домаћа\\\"\\n\\t\\\\/\",\"ctl\":\"\\u0001\",\"n\":3,"
        "\"r\":3.0,\"list\":[null,true,1.5]}");
    QCOMPARE(rec::dumpText(o), expected);
}

void TestJsonRules::textReadersRequireTheirTopLevel()
{
    // This is valid JSON of the wrong shape, and it raises the same error as text that is not JSON
    // at all, so callers need to handle one type.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::parseObject("[1]"));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::parseObject("not json"));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::parseObject("{\"a\":[1}"));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::parseArray("{}"));
    QVERIFY(rec::parseArray("[]").empty());
}

namespace {

QByteArray nested(int levels, const QByteArray &inner = "1")
{
    // For example, two levels around the default give [[1]]. The inner text is inserted unchecked,
    // which lets a row plant a fault at the deepest point.
    return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
}

QByteArray objectOfKeys(int keys)
{
    QByteArray out = "{";
    // Three keys give {"k0":0,"k1":1,"k2":2}; the comma is written before a key, so the first one
    // goes without.
    for (int i = 0; i < keys; ++i)
        out += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return out + "}";
}

} // namespace

void TestJsonRules::hostileTextIsRefusedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("refused");
    // Deep enough to overflow the stack of a recursive decoder, copy or destructor.
    QTest::newRow("60,000 nested arrays") << nested(60000) << true;
    QTest::newRow("deep value followed by another key")
        << "{\"a\":" + nested(60000) + ",\"b\":1}" << true;
    QTest::newRow("deep objects") << QByteArray("{\"a\":").repeated(40000) + "1"
                                         + QByteArray(40000, '}')
                                  << true;
    // Together with the next row this fixes the limit as inclusive: kMaxDepth levels pass and one
    // more is refused.
    QTest::newRow("one level beyond the limit") << nested(rec::kMaxDepth + 1) << true;
    QTest::newRow("at the depth limit") << nested(rec::kMaxDepth) << false;
    // Depth has to be counted with texts in mind; a count of raw brackets would refuse this flat
    // object.
    QTest::newRow("brackets inside texts do not nest")
        << "{\"a\":\"" + QByteArray(60000, '[') + "\"}" << false;
    // If the escaped quote were taken for the end of the text, the 60,000 braces after it would
    // count as nesting.
    QTest::newRow("escaped quote does not end a text")
        << "[\"\\\"" + QByteArray(60000, '{') + "\"]" << false;
    // Keys are kept in order by a linear search: quadratic in the keys of one object.
    QTest::newRow("object with one key too many")
        << objectOfKeys(int(rec::kMaxKeysPerObject) + 1) << true;
    QTest::newRow("object at the key limit") << objectOfKeys(int(rec::kMaxKeysPerObject)) << false;
    // The row above accepts one such object, but three in one text are refused: the cost is
    // bounded over the whole document, not just per object.
    QTest::newRow("many objects at the key limit")
        << "[" + (objectOfKeys(int(rec::kMaxKeysPerObject)) + ",").repeated(3) + "{}]" << true;
    // The opposite case, with 30,000 objects of three keys, must pass; a long list of small
    // records is ordinary data.
    QTest::newRow("long list of small objects")
        << "[" + QByteArray(R"({"uuid":"a","price":1.5,"name":"x"},)").repeated(30000) + "{}]"
        << false;
    // The decoder stops at the first fault; a limit beyond it still counts as the limit.
    QTest::newRow("malformed before deep nesting") << "[1,,]" + nested(60000) << true;
    // The innermost part reads [1,] and is a syntax fault, but the depth around it must still be
    // reported as a limit.
    QTest::newRow("malformed inside deep nesting") << nested(60000, "1,") << true;
    QTest::newRow("malformed before too many keys")
        << "{" + objectOfKeys(int(rec::kMaxKeysPerObject) + 1) << true;
    // Blanks count towards the size: kMaxTextBytes of them plus two brackets is two bytes too
    // many.
    QTest::newRow("text beyond the size limit")
        << "[" + QByteArray(qsizetype(rec::kMaxTextBytes), ' ') + "]" << true;
}

void TestJsonRules::hostileTextIsRefusedBeforeDecoding()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, refused);
    if (refused) {
        // The type matters: JsonLimitError is expected even where the text is malformed too, so a
        // limit is not mistaken for a syntax error.
        QVERIFY_THROWS_EXCEPTION(JsonLimitError, rec::parse(text));
        // A cashier record's rights arrive as JSON text inside a text: bounded the same way.
        const Json cashier{{"accessRights", text.toStdString()}};
        QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::textListOrJsonText(cashier, "accessRights"));
    } else {
        const Json value = rec::parse(text);
        QVERIFY(value.is_structured());
        // Accepted text is dumped, parsed and dumped again. Equal bytes show that nothing is lost
        // and that the written form stays within the limits itself.
        QCOMPARE(rec::dumpBytes(rec::parse(rec::dumpBytes(value))), rec::dumpBytes(value));
    }
}

void TestJsonRules::decoderReadsAndRefusesAsNlohmann_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // Shortens the rows and, by taking a QByteArray, lets some of them pass an explicit length for
    // data with NUL bytes inside.
    const auto row = [](const char *name, const QByteArray &text, bool valid) {
        QTest::newRow(name) << text << valid;
    };
    row("record", R"({"uuid":"u-1","status":1,"clientName":"Купац ДОО","cir":false,"x":null})", true);
    row("blanks everywhere", " \t\r\n{ \"a\" : [ 1 , { } , [ ] ] }\n ", true);
    row("top-level scalars", "[\"x\",true,false,null]", true);
    // rec::parse accepts a bare number or text at the top; insisting on an object or a list is
    // left to parseObject and parseArray.
    row("top-level number", " 12 ", true);
    row("top-level text", "\"x\"", true);
    row("empty text", "", false);
    row("only blanks", " \n", false);
    row("two values", "1 2", false);
    row("trailing comma in an object", R"({"a":1,})", false);
    row("trailing comma in a list", "[1,]", false);
    row("key not a text", "{1:2}", false);
    row("missing colon", R"({"a" 1})", false);
    row("unterminated list", "[1", false);
    row("unterminated text", "[\"abc", false);
    row("comment", "[1]//", false);
    row("single quotes", "['a']", false);
    row("broken literal", "[tru]", false);
    row("literal with a tail", "[truex]", false);
    // Integers stay integers (unsigned when not negative) while they fit; -0 is the integer 0.
    row("number kinds", "[0,-0,0.0,-0.0,1e2,1E+2,1e-2,2.50,-7]", true);
    row("64-bit edges", "[18446744073709551615,-9223372036854775808,9223372036854775808]", true);
    // One step beyond each end of the 64-bit ranges, where the value turns into a double instead
    // of failing.
    row("integers beyond 64 bits read as doubles", "[18446744073709551616,-9223372036854775809]", true);
    // Numbers too small for a double become zero and are accepted, whereas 1e309 two rows down is
    // refused rather than read as infinity.
    row("smallest doubles and underflow to zero", "[4.9e-324,2.2250738585072014e-308,1e-400,-1e-400]", true);
    row("largest double", "[1.7976931348623157e308]", true);
    row("double overflow", "[1e309]", false);
    row("many digits", "[" + QByteArray(300, '9') + "," + "0." + QByteArray(400, '0') + "1]", true);
    row("leading zero", "[01]", false);
    row("point without digits", "[1.]", false);
    row("exponent without digits", "[1e+]", false);
    row("plus sign", "[+1]", false);
    row("bare minus", "[-]", false);
    row("fraction without integer", "[.5]", false);
    row("escapes", R"(["\"\\\/\b\f\n\r\t","\u00e9\u20AC","\u0000"])", true);
    // The two halves combine as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. Either half without its
    // partner is refused in the rows that follow.
    row("surrogate pair", R"(["\uD83D\uDE00"])", true);
    row("lone high surrogate", R"(["\uD83Dx"])", false);
    row("high surrogate with no low one after", R"(["\uD83D\u0041"])", false);
    row("lone low surrogate", R"(["\uDE00"])", false);
    row("short \\u escape", R"(["\u12"])", false);
    row("unknown escape", R"(["\x"])", false);
    // This is not a raw C++ literal, so the JSON holds an actual tab byte. Characters below 0x20
    // must be escaped, while 0x7F in the next row may stand as it is.
    row("control character in a text", "[\"a\tb\"]", false);
    row("delete character in a text", "[\"a\x7F\"]", true);
    row("UTF-8 of every length", "[\"é€😀\"]", true);
    // C0 80 spells U+0000 in two bytes where one would do, a form UTF-8 forbids. The next two rows
    // encode U+D800 and U+110000, which are not valid code points for text.
    row("overlong UTF-8", "[\"\xC0\x80\"]", false);
    row("UTF-8 surrogate", "[\"\xED\xA0\x80\"]", false);
    row("UTF-8 above U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false);
    row("cut UTF-8", "[\"\xE2\x82\"]", false);
    row("stray continuation byte", "[\"\x80\"]", false);
    // A byte order mark is skipped only when complete and at the very start; after a blank it is
    // an ordinary syntax error.
    row("byte order mark", "\xEF\xBB\xBF[1]", true);
    row("broken byte order mark", "\xEF\xBB[1]", false);
    row("byte order mark after a blank", " \xEF\xBB\xBF[1]", false);
    // The length of 7 keeps the NUL and the bracket after it in the data. Reading stops at the
    // NUL, so the stray bracket is not seen as a second value.
    row("NUL after the value ends the text", QByteArray("[1] \0 [", 7), true);
    row("NUL inside a list", QByteArray("[1,\0]", 5), false);
    row("NUL inside a text", QByteArray("[\"a\0\"]", 6), false);
    row("NUL ends a number", QByteArray("12\0x", 4), true);
    // A later duplicate replaces the value in the first one's place.
    row("duplicate keys", R"({"a":1,"b":2,"a":{"c":3},"b":[4],"d":5})", true);
    row("nested duplicates", R"([{"a":{"x":1,"x":2}},{"a":1,"a":null}])", true);
    // Large objects find their duplicates through an index rather than a search.
    QByteArray large = objectOfKeys(40);
    // The closing brace is removed so that the next line can append more members to the same
    // object.
    large.chop(1);
    // k3, k39 and k0 must take their new values in their old places, while "new" is added after
    // k39 at the end.
    row("duplicates in a large object", large + R"(,"k3":"again","k39":[1],"new":2,"k0":{}})", true);
}

void TestJsonRules::decoderReadsAndRefusesAsNlohmann()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    // The view is built from pointer and size, since a length taken from the terminator would cut
    // the rows with NUL bytes short.
    const std::string_view view(text.constData(), std::size_t(text.size()));
    std::optional<Json> reference;
    try {
        // On a fault the reference stays empty, and its emptiness is then compared with the row's
        // own claim.
        reference = Json::parse(view.begin(), view.end());
    } catch (const Json::exception &) {
    }
    QCOMPARE(reference.has_value(), valid); // the row says what the reference does
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::parse(text));
        return;
    }
    const Json ours = rec::parse(text);
    QVERIFY2(test_json::sameJson(ours, *reference), rec::dump(ours).c_str());
}

void TestJsonRules::extremeTimesNeverWrap()
{
    // The microsecond count of these years does not fit in 64 bits: saturated, in order.
    const auto far = Timestamp::parseIso(u"+999999-01-01T00:00:00Z");
    const auto early = Timestamp::parseIso(u"-999999-01-01T00:00:00Z");
    QVERIFY(far && early);
    // A year has about 3.16e13 microseconds, so a million of them come to some 3.2e19, past the
    // 9.22e18 that qint64 holds. The count stops at the limit instead of changing sign, which
    // keeps early times before late ones.
    QCOMPARE(far->toMicrosecondsSinceEpoch(), std::numeric_limits<qint64>::max());
    QCOMPARE(early->toMicrosecondsSinceEpoch(), std::numeric_limits<qint64>::min());
    QVERIFY(!(*far == *early));
    QCOMPARE(far->toIso(), QStringLiteral("+999999-01-01T00:00:00.000Z"));
    // The signed six-digit year has to be readable again, not merely writable.
    QVERIFY(*Timestamp::parseIso(far->toIso()) == *far);

    // Seconds beyond what milliseconds hold are no time at all.
    const Json seconds{{"d", std::numeric_limits<qint64>::max()}};
    // Numbers are permitted by the third argument, so it is the range that fails here: turning
    // these seconds into milliseconds would multiply past 64 bits.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::date(seconds, "d", true));
    // Parsed as an unsigned number. Converted carelessly it would become -1, a plausible time one
    // second before the epoch.
    const Json unsignedSeconds = rec::parse(QByteArray(R"({"d":18446744073709551615})"));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, rec::date(unsignedSeconds, "d", true));
}

QTEST_GUILESS_MAIN(TestJsonRules)
#include "tst_json_rules.moc"
