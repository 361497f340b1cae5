// The sale's pure rules: the keypad's pending values, scanned codes (weight barcodes, long
// numeric codes, text codes) and the change with its check.
#include "core/models/internal/legacy_input_data.h"
#include "core/rules/sale_rules.h"

#include <QTest>

using sale_rules::RestCheck;
using sale_rules::WeightBarcodeData;
using OptDouble = std::optional<double>;
using OptWeight = std::optional<WeightBarcodeData>;
using OptId = std::optional<qint64>;
using OptUnit = std::optional<QString>;

// QTest::addColumn and QFETCH carry values through Qt's metatype system, so each type used as a
// column below has to be declared to it.
Q_DECLARE_METATYPE(OptDouble)
Q_DECLARE_METATYPE(OptWeight)
Q_DECLARE_METATYPE(OptId)
Q_DECLARE_METATYPE(OptUnit)
Q_DECLARE_METATYPE(RestCheck)

namespace {

// A record with every field set, so a lost or swapped field shows.
LegacyInputData filled()
{
    LegacyInputData d;
    d.quantity = 2;
    d.price = 99.5;
    d.discount = 10;
    d.article = QStringLiteral("Hleb / kom");
    d.prevQuantity = QStringLiteral("1,000");
    d.prevPrice = QStringLiteral("80,00");
    d.prevDiscount = QStringLiteral("5,00");
    d.showOld = true;
    return d;
}

} // namespace

class TstSaleRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The texts follow the display format, where the dot groups thousands and the comma marks
    // decimals: "1.234,5" is 1234.5. A parser with C rules would read "2.500" as 2.5, a thousandth
    // of what is meant.
    void displayNumbersAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptDouble>("value");
        QTest::newRow("thousands and decimals") << "1.234,5" << OptDouble(1234.5);
        QTest::newRow("decimal comma") << "2,500" << OptDouble(2.5);
        QTest::newRow("dot groups thousands, not decimals") << "2.500" << OptDouble(2500);
        QTest::newRow("blanks around") << "  7,25 " << OptDouble(7.25);
        QTest::newRow("negative") << "-3,5" << OptDouble(-3.5);
        QTest::newRow("empty") << "" << OptDouble();
        QTest::newRow("letters") << "abc" << OptDouble();
        QTest::newRow("two decimal marks") << "1,2,3" << OptDouble();
        // This row and the next two are spellings that general floating-point parsers accept. They
        // must be refused, or an infinite or undefined number could end up as a quantity or price.
        QTest::newRow("exponent") << "1e3" << OptDouble();
        QTest::newRow("infinity") << "inf" << OptDouble();
        QTest::newRow("not a number") << "nan" << OptDouble();
    }
    void displayNumbersAreRead()
    {
        QFETCH(QString, text);
        QFETCH(OptDouble, value);
        QCOMPARE(readDisplayNumber(text), value);
    }

    // Each expected record is a copy of the start with one field changed, and the whole record is
    // compared, so a setter that touches a second field fails. The setters return a new record,
    // and the start stays as it was for the next case.
    void setOperationsChangeOnlyTheirField()
    {
        const LegacyInputData before = filled();

        LegacyInputData expected = before;
        expected.quantity = 1234.5;
        QCOMPARE(before.setQuantity(u"1.234,5"), expected);

        expected = before;
        expected.price = 120;
        QCOMPARE(before.setPrice(u"120,00"), expected);

        expected = before;
        expected.discount = 15;
        QCOMPARE(before.setDiscount(QStringLiteral("15")), expected);

        // A text that does not read keeps what was pending.
        QCOMPARE(before.setQuantity(u"x"), before);
        QCOMPARE(before.setPrice(u"not a price"), before);
        // A null text counts as text that does not read, so the pending 10 stays. Calling
        // setDiscount() with no argument is the different case that drops it.
        QCOMPARE(before.setDiscount(QString()), before);
    }

    void setDiscountWithoutTextDropsOnlyTheDiscount()
    {
        const LegacyInputData after = filled().setDiscount();
        QVERIFY(!after.discount);
        LegacyInputData expected = filled();
        expected.discount.reset();
        QCOMPARE(after, expected);
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const LegacyInputData before = filled();
        QCOMPARE(before.copyWith(), before);
        // An empty optional given to copyWith means "not given", the same as leaving the field
        // out. It therefore cannot clear a pending number; clean() and setDiscount() without an
        // argument do that.
        QCOMPARE(before.copyWith({.quantity = std::nullopt, .article = std::nullopt}), before);

        const LegacyInputData shown = before.copyWith({.showOld = false});
        QCOMPARE(shown.quantity, before.quantity);
        QCOMPARE(shown.price, before.price);
        QCOMPARE(shown.discount, before.discount);
        QVERIFY(!shown.showOld);

        // Starts from a default record, so fields that are not named must keep their defaults and
        // not pick up stray values.
        const LegacyInputData texts
            = LegacyInputData().copyWith({.article = QStringLiteral("Mleko / l"),
                                          .prevPrice = QStringLiteral("1,00"),
                                          .showOld = true});
        QCOMPARE(texts.article, QStringLiteral("Mleko / l"));
        QCOMPARE(texts.prevPrice, QStringLiteral("1,00"));
        QVERIFY(texts.prevQuantity.isEmpty());
        QVERIFY(texts.showOld);
        QVERIFY(!texts.quantity && !texts.price && !texts.discount);
    }

    // Unlike the setters, clean() changes the object it is called on. The article, the previous
    // texts and showOld have to survive it.
    void cleanDropsPendingNumbersInPlace()
    {
        LegacyInputData d = filled();
        d.clean();
        LegacyInputData expected = filled();
        expected.quantity.reset();
        expected.price.reset();
        expected.discount.reset();
        QCOMPARE(d, expected);
    }

    // A 13-digit code splits into 2 digits of prefix, 5 of article, 5 of amount and a last digit
    // that is ignored: 20|00123|01234|5 gives 20, 123 and 1234. With 14 digits the article part
    // has 6 digits: 28|001234|01500|2 gives 28, 1234 and 1500.
    void weightBarcodeFields_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("extended27");
        QTest::addColumn<OptWeight>("data");
        QTest::newRow("20, 13 digits") << "2000123012345" << false << OptWeight({20, 123, 1234});
        // Without the extended flag, prefix 27 skips the first three article digits: 12345 leaves
        // 45 here, and 123456 leaves 456 in the 14-digit row. With the flag the whole part counts.
        QTest::newRow("27 short plu") << "2712345012345" << false << OptWeight({27, 45, 1234});
        QTest::newRow("27 extended plu") << "2712345012345" << true << OptWeight({27, 12345, 1234});
        QTest::newRow("28, 14 digits") << "28001234015002" << false << OptWeight({28, 1234, 1500});
        QTest::newRow("27, 14 digits short plu")
            << "27123456015002" << false << OptWeight({27, 456, 1500});
        QTest::newRow("27, 14 digits extended")
            << "27123456015002" << true << OptWeight({27, 123456, 1500});
        QTest::newRow("20 unaffected by extended 27")
            << "2000123012345" << true << OptWeight({20, 123, 1234});
        // Splitting does not judge the prefix. The choice is made in readCode, which gives no
        // weight for the 86 codes tested further down.
        QTest::newRow("other prefix still split")
            << "8600123012345" << false << OptWeight({86, 123, 1234});
        QTest::newRow("12 digits") << "200012301234" << false << OptWeight();
        QTest::newRow("15 digits") << "200012301234500" << false << OptWeight();
        // This code and the next two have the right length of 13, so they are refused for their
        // characters alone. A check of the length followed by a lenient number parse would let the
        // sign through.
        QTest::newRow("letter inside") << "20001A3012345" << false << OptWeight();
        QTest::newRow("blank inside") << "2000123 12345" << false << OptWeight();
        QTest::newRow("signed") << "+200123012345" << false << OptWeight();
        QTest::newRow("empty") << "" << false << OptWeight();
    }
    void weightBarcodeFields()
    {
        QFETCH(QString, code);
        QFETCH(bool, extended27);
        QFETCH(OptWeight, data);
        QCOMPARE(sale_rules::getDataFromBC(code, extended27), data);
    }

    // The last digit is neither verified nor added to the amount: three different endings of the
    // same twelve digits give the same fields.
    void checkDigitChangesNothing()
    {
        for (const char last : {'0', '5', '9'}) {
            const QString code = QStringLiteral("200012301234") + QLatin1Char(last);
            QCOMPARE(sale_rules::getDataFromBC(code, false), OptWeight({20, 123, 1234}));
        }
    }

    // The amount in the barcode is a whole number. For kilograms it is divided by 1000, so 1234
    // becomes 1.234; for other units, or none, it is the quantity itself. Case and surrounding
    // blanks in the unit do not matter.
    void weightAmountByUnit_data()
    {
        QTest::addColumn<OptUnit>("unit");
        QTest::addColumn<double>("quantity");
        QTest::newRow("kg") << OptUnit(QStringLiteral("kg")) << 1.234;
        QTest::newRow("capitals and blanks") << OptUnit(QStringLiteral(" KG ")) << 1.234;
        // The shop's own catalogue writes the kilogram in Cyrillic.
        QTest::newRow("Cyrillic kg") << OptUnit(QStringLiteral("кг")) << 1.234;
        QTest::newRow("Cyrillic capitals") << OptUnit(QStringLiteral("КГ ")) << 1.234;
        // Starts with the same Cyrillic letter as the kilogram, so the unit has to be compared
        // whole and not by its beginning.
        QTest::newRow("ком") << OptUnit(QStringLiteral("ком")) << 1234.0;
        QTest::newRow("kom") << OptUnit(QStringLiteral("kom")) << 1234.0;
        QTest::newRow("no unit") << OptUnit() << 1234.0;
        QTest::newRow("empty unit") << OptUnit(QString()) << 1234.0;
    }
    void weightAmountByUnit()
    {
        QFETCH(OptUnit, unit);
        QFETCH(double, quantity);
        QCOMPARE(sale_rules::weightQuantity(1234, unit), quantity);
    }

    // The code itself is kept as text in every case, leading zeros included: "0042" has the number
    // 42 but still the gtin "0042". The number and the weight fields are added when the code
    // allows them.
    void codesAreLookedUpByTextNumberOrWeight_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<OptId>("articleId");
        QTest::addColumn<OptWeight>("weight");
        QTest::addColumn<bool>("extended27");
        QTest::newRow("short article code") << "0042" << OptId(42) << OptWeight() << false;
        // Beyond 32 bits: read whole, not cut or failed.
        QTest::newRow("EAN-13") << "8600123456789" << OptId(8600123456789LL) << OptWeight()
                                << false;
        QTest::newRow("EAN-14") << "18600123456786" << OptId(18600123456786LL) << OptWeight()
                                << false;
        // A weight barcode is also a valid long number, so both results are filled and the number
        // does not rule out the weight reading.
        QTest::newRow("weight barcode")
            << "2000123012345" << OptId(2000123012345LL) << OptWeight({20, 123, 1234}) << false;
        QTest::newRow("weight barcode, extended 27")
            << "2712345012345" << OptId(2712345012345LL) << OptWeight({27, 12345, 1234}) << true;
        QTest::newRow("weight barcode, short 27")
            << "2712345012345" << OptId(2712345012345LL) << OptWeight({27, 45, 1234}) << false;
        QTest::newRow("largest 64-bit")
            << "9223372036854775807" << OptId(9223372036854775807LL) << OptWeight() << false;
        // One more than the largest signed 64-bit value. It must give no number at all, because a
        // wrapped or clamped one could match a different article.
        QTest::newRow("beyond 64 bits is text")
            << "9223372036854775808" << OptId() << OptWeight() << false;
        QTest::newRow("letters are text") << "ABC-123" << OptId() << OptWeight() << false;
        QTest::newRow("weight-like with a letter")
            << "20001A3012345" << OptId() << OptWeight() << false;
    }
    void codesAreLookedUpByTextNumberOrWeight()
    {
        QFETCH(QString, code);
        QFETCH(OptId, articleId);
        QFETCH(OptWeight, weight);
        QFETCH(bool, extended27);
        const sale_rules::CodeLookup lookup = sale_rules::readCode(code, extended27);
        QCOMPARE(lookup.gtin, code);
        QCOMPARE(lookup.articleId, articleId);
        QCOMPARE(lookup.weight, weight);
    }

    void change_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("advance");
        QTest::addColumn<double>("rest");
        QTest::newRow("overpaid") << 1500.0 << 400.0 << false << 1100.0;
        QTest::newRow("underpaid") << 300.0 << 400.0 << false << -100.0;
        // Nothing paid yet shows 0 and not -400, whereas a partial payment such as 300 of 400 does
        // give the negative difference.
        QTest::newRow("nothing paid") << 0.0 << 400.0 << false << 0.0;
        QTest::newRow("advance whatever paid") << 1500.0 << 400.0 << true << 0.0;
        // Binary sums are brought to 2 decimals: 0.3 - 0.1 is not 0.2 in doubles.
        QTest::newRow("brought to cents") << 0.3 << 0.1 << false << 0.2;
        // 10.125 has an exact binary form, so the difference is exactly 0.125, a true half cent.
        // Rounding halves to the even digit would give 0.12, so this row fixes the direction.
        QTest::newRow("half cent away from zero") << 10.125 << 10.0 << false << 0.13;
    }
    void change()
    {
        QFETCH(double, paid);
        QFETCH(double, total);
        QFETCH(bool, advance);
        QFETCH(double, rest);
        // Exact: QCOMPARE's fuzzy double test would let an unrounded 0.19999999999999998 pass.
        const double got = sale_rules::getRest(paid, total, advance);
        QVERIFY2(got == rest, qPrintable(QString::number(got, 'g', 17)));
    }

    // The change is derived from paid minus the total of 400 and then judged against the cash
    // part. Paid 1500 with 1000 in cash gives a change of 1100, more than the cash that was handed
    // over.
    void changeRule_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("paid"); // cash and every other payment, on a total of 400
        QTest::addColumn<RestCheck>("check");
        QTest::newRow("change exceeds the cash") << 1000.0 << 1500.0 << RestCheck::ChangeNotInCash;
        // The limit is strict: a change of 100 from 100 in cash is refused, since the cash would
        // be handed back in full.
        QTest::newRow("change equal to the cash") << 100.0 << 500.0 << RestCheck::ChangeNotInCash;
        QTest::newRow("change without cash") << 0.0 << 500.0 << RestCheck::ChangeWithoutCash;
        // 300 - 400 gives -100, and a negative rest is reported as a missing payment before the
        // cash matters.
        QTest::newRow("not fully paid") << 300.0 << 300.0 << RestCheck::NotFullyPaid;
        QTest::newRow("cash covers the change") << 500.0 << 500.0 << RestCheck::Ok;
        QTest::newRow("exact cash") << 400.0 << 400.0 << RestCheck::Ok;
        // Cash and change are both 0, so the strict comparison must not apply when there is no
        // change to give.
        QTest::newRow("exact card") << 0.0 << 400.0 << RestCheck::Ok;
    }
    void changeRule()
    {
        QFETCH(double, cash);
        QFETCH(double, paid);
        QFETCH(RestCheck, check);
        // Goes through getRest so that the rule is tested on a rounded change, in the way the two
        // functions fit together.
        const double rest = sale_rules::getRest(paid, 400, false);
        QCOMPARE(sale_rules::validateRest(cash, rest), check);
    }
};

QTEST_GUILESS_MAIN(TstSaleRules)
#include "tst_sale_rules.moc"
