/*
 * Covers the conversions between numbers or dates and the texts shown and typed in the program.
 * Numbers use a dot for grouping, a comma for decimals and U+2212 as the minus sign, and typed
 * digits are shifted in from the right. Date ranges fall back on the current day, so that test
 * fixes the clock first and cleanup clears it again.
 */
#include "core/text/number_texts.h"
#include "core/platform/clock.h"

#include <QTest>

#include <limits>

namespace {
// Swaps each ASCII hyphen for U+2212, so the tables can be typed with a plain hyphen and still
// expect the sign the formatter writes.
QString minus(QString text)
{
    return text.replace(u'-', QChar(0x2212));
}
} // namespace

class TestNumberTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each test function and after each data row, so the time fixed in
    // dateRanges does not carry over to later tests.
    void cleanup() { Clock::setNowForTests({}); }
    void patterns_data();
    void patterns();
    void typedDigitsShiftInFromTheRight_data();
    void typedDigitsShiftInFromTheRight();
    void backToDoubleKeepsTheMinusSign();
    void dateRanges_data();
    void dateRanges();
    void badDateRangePartFails();
    void dateAndTimeFields_data();
    void dateAndTimeFields();
};

void TestNumberTexts::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("price grouped") << "price" << 1234567.891 << "1.234.567,89";
    QTest::newRow("price negative") << "price" << -1234.5 << minus("-1.234,50");
    // Rounding up carries into the whole part, so the result is 1,00 and not 0,100.
    QTest::newRow("price carries") << "price" << 0.995 << "1,00";
    // The sign survives rounding to zero, and the next row shows that a negative zero keeps it as
    // well.
    QTest::newRow("price negative rounds to zero") << "price" << -0.001 << minus("-0,00");
    QTest::newRow("price negative zero") << "price" << -0.0 << minus("-0,00");
    // The doubles nearest to 1.005 and 2.675 lie just under them, and both round down. Yet 0.995,
    // also stored just under, gives 1,00 above, so a change of rounding method must be checked
    // against all three rows.
    QTest::newRow("price 1.005 below") << "price" << 1.005 << "1,00";
    QTest::newRow("price 2.675 below") << "price" << 2.675 << "2,67";
    QTest::newRow("price zero") << "price" << 0.0 << "0,00";
    QTest::newRow("price thousand") << "price" << 1000.0 << "1.000,00";
    QTest::newRow("price nan") << "price" << std::numeric_limits<double>::quiet_NaN() << "NaN";
    QTest::newRow("price -inf") << "price" << -std::numeric_limits<double>::infinity()
                                << minus("-∞");
    QTest::newRow("quantity") << "quantity" << 1.5 << "1,500";
    QTest::newRow("quantity grouped") << "quantity" << 12345.6789 << "12.345,679";
    // The short form has up to three decimals and drops trailing zeros, where the quantity form
    // pads to three.
    QTest::newRow("short quantity 1.5") << "short" << 1.5 << "1,5";
    QTest::newRow("short quantity whole") << "short" << 2.0 << "2";
    QTest::newRow("short quantity grouped") << "short" << 1234.5678 << "1.234,568";
    // The value is already a percentage and is not multiplied by 100.
    QTest::newRow("percent whole") << "percent" << 100.0 << "100%";
    QTest::newRow("percent not grouped") << "percent" << 1234.0 << "1234%";
    // 0.125 is exact in binary, so this is a true tie. It goes up to 0,13, where rounding half to
    // even would give 0,12.
    QTest::newRow("percent rounds") << "percent" << 0.125 << "0,13%";
    QTest::newRow("percent fraction") << "percent" << 12.5 << "12,5%";
}

void TestNumberTexts::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QString actual;
    if (pattern == u"price")
        actual = getDoubleInPriceFormat(value);
    else if (pattern == u"quantity")
        actual = getDoubleInQuantityFormat(value);
    else if (pattern == u"short")
        actual = getDoubleInQuantityNoDecimalsFormat(value);
    else
        actual = getDoubleInPercentFormat(value);
    QCOMPARE(actual, expected);
}

// Separators are thrown away and the last digits become the decimals, two for a price and three
// for a quantity. So 12,345 is read as 12345 and gives 123,45.
void TestNumberTexts::typedDigitsShiftInFromTheRight_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // "-" for absent
    QTest::newRow("1") << "price" << "1" << "0,01";
    QTest::newRow("12") << "price" << "12" << "0,12";
    QTest::newRow("125") << "price" << "125" << "1,25";
    QTest::newRow("1250") << "price" << "1250" << "12,50";
    QTest::newRow("separators dropped") << "price" << "12,345" << "123,45";
    QTest::newRow("grouped typed") << "price" << "1.234,5" << "123,45";
    QTest::newRow("stored value") << "price" << "12.50" << "12,50";
    QTest::newRow("empty") << "price" << "" << "-";
    QTest::newRow("letters") << "price" << "12a" << "-";
    // Only the ASCII hyphen is accepted as a typed minus, although the output uses U+2212, so a
    // formatted negative price cannot be fed back in as it is.
    QTest::newRow("unicode minus") << "price" << minus("-1250") << "-";
    QTest::newRow("ascii minus") << "price" << "-1250" << minus("-12,50");
    QTest::newRow("quantity 1500") << "quantity" << "1500" << "1,500";
    QTest::newRow("quantity stored") << "quantity" << "1.000" << "1,000";
}

void TestNumberTexts::typedDigitsShiftInFromTheRight()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const auto actual = kind == u"price" ? getPriceInFormat(typed) : getQuantityInFormat(typed);
    if (expected == u"-")
        QVERIFY(!actual);
    else
        QCOMPARE(actual.value_or(QStringLiteral("<absent>")), expected);
}

// The result is still text: grouping dots go and the decimal comma becomes a dot.
void TestNumberTexts::backToDoubleKeepsTheMinusSign()
{
    QCOMPARE(backToDouble(QStringLiteral("1.234.567,89")), QStringLiteral("1234567.89"));
    const QString negative = backToDouble(minus("-12,50"));
    QCOMPARE(negative, minus("-12.50")); // the caller replaces the sign before parsing
}

void TestNumberTexts::dateRanges_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("one date") << "05.03.2024" << "2024-03-05" << "2024-03-05";
    QTest::newRow("two dates") << "01.03.2024-31.03.2024" << "2024-03-01" << "2024-03-31";
    QTest::newRow("empty") << "" << "2024-06-15" << "2024-06-15";
    // The part before the hyphen is empty and becomes today, so the start may lie after the end;
    // the two are not swapped.
    QTest::newRow("open start") << "-31.03.2024" << "2024-06-15" << "2024-03-31";
    QTest::newRow("one-digit fields") << "1.3.2024" << "2024-03-01" << "2024-03-01";
    // A day past the end of the month counts on into the next, so 32 January is 1 February and not
    // an error.
    QTest::newRow("day rolls over") << "32.01.2024" << "2024-02-01" << "2024-02-01";
    QTest::newRow("blanks trimmed") << " 01.03.2024 - 02.03.2024 " << "2024-03-01"
                                    << "2024-03-02";
    QTest::newRow("third part ignored") << "01.03.2024-02.03.2024-xx" << "2024-03-01"
                                        << "2024-03-02";
}

void TestNumberTexts::dateRanges()
{
    QFETCH(QString, range);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // The clock is set for each row because cleanup clears it in between. The empty and open-start
    // rows depend on this date.
    Clock::setNowForTests([] { return QDateTime(QDate(2024, 6, 15), QTime(9, 0)); });
    QCOMPARE(getFromDate(range), from);
    QCOMPARE(getToDate(range), to);
}

void TestNumberTexts::badDateRangePartFails()
{
    QVERIFY_THROWS_EXCEPTION(DateFormatError, getFromDate(QStringLiteral("abc")));
    // The start is valid here, so the error comes from the second part. A third part, by contrast,
    // is ignored.
    QVERIFY_THROWS_EXCEPTION(DateFormatError, getToDate(QStringLiteral("01.03.2024-xyz")));
}

// An invalid QDateTime as the expected value means that no result may come back. Both date and
// time are required, and the dot after the year is optional.
void TestNumberTexts::dateAndTimeFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime march5(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
    QTest::newRow("plain") << "05.03.2024 14:07:09" << march5;
    QTest::newRow("dot after year") << "05.03.2024. 14:07:09" << march5;
    QTest::newRow("trimmed") << "  05.03.2024 14:07:09 " << march5;
    QTest::newRow("no time") << "05.03.2024" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("garbage") << "soon" << QDateTime();
}

void TestNumberTexts::dateAndTimeFields()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto actual = checkDateFormat(text);
    if (!expected.isValid())
        QVERIFY(!actual);
    else
        QCOMPARE(actual.value_or(QDateTime()), expected);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNumberTexts)
#include "tst_number_texts.moc"
