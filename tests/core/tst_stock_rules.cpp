// The stock editor's arithmetic: each mode's result, what may be stored, a change made
// elsewhere between the look-up and the save, and the log line.
#include "core/rules/stock_rules.h"

#include <QTest>

using stock_rules::Mode;
// Lets the enums be stored in a QVariant, which is how test data columns and QFETCH pass their
// values.
Q_DECLARE_METATYPE(stock_rules::Mode)
Q_DECLARE_METATYPE(stock_rules::StoreCheck)

class TestStockRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whatMayBeStored_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("resulting");
        QTest::addColumn<stock_rules::StoreCheck>("check");
        using C = stock_rules::StoreCheck;
        // The comma is the decimal sign, so "0,500" is half a unit and 12 + 0.5 = 12.5.
        QTest::newRow("add 0,500 to 12") << Mode::Add << 12.0 << "0,500" << 12.5 << C::Ok;
        QTest::newRow("sub 5 from 2 goes negative") << Mode::Sub << 2.0 << "5,000" << -3.0 << C::Ok;
        // Dots group the thousands. The limit itself may still be stored; a thousandth more, in
        // the next row, may not.
        QTest::newRow("set to exactly 10 million") << Mode::Set << 4.0 << "10.000.000,000" << 1e7 << C::Ok;
        QTest::newRow("set a thousandth above") << Mode::Set << 4.0 << "10.000.000,001" << 10000000.001
                                                << C::TooLarge;
        // The limit applies to the result, not to the entry: 9999999 + 2 = 10000001.
        QTest::newRow("add over the top") << Mode::Add << 9999999.0 << "2" << 10000001.0 << C::TooLarge;
        // Zero is a valid count in Set mode, but an empty field is no entry, although both give
        // the result 0. In Add mode a typed 0 counts as no entry too.
        QTest::newRow("set to 0: a count of nothing") << Mode::Set << 7.0 << "0,000" << 0.0 << C::Ok;
        QTest::newRow("set with an empty field") << Mode::Set << 7.0 << "" << 0.0 << C::NoEntry;
        QTest::newRow("add nothing") << Mode::Add << 7.0 << "0" << 7.0 << C::NoEntry;
        // The result of -2 shows that the U+2212 minus was read as a number. Setting a negative
        // count is still refused, while a subtraction may end below zero, as in the second row.
        QTest::newRow("set negative shown with U+2212") << Mode::Set << -2.0 << "\u22122,000" << -2.0
                                                        << C::NoEntry;
    }
    void whatMayBeStored()
    {
        QFETCH(Mode, mode);
        QFETCH(double, current);
        QFETCH(QString, typed);
        QFETCH(double, resulting);
        QFETCH(stock_rules::StoreCheck, check);
        // An empty field gives no value. The arithmetic then uses 0, but checkStore gets the
        // optional itself, so it can tell nothing typed from a typed zero.
        const std::optional<double> entry = stock_rules::readEntry(typed);
        const double result = stock_rules::result(mode, current, entry.value_or(0));
        QCOMPARE(result, resulting);
        QCOMPARE(stock_rules::checkStore(mode, entry, result), check);
    }

    // 10 were shown; a sale elsewhere left 8 before the cashier saved.
    void concurrentChangeIsKept_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("ask");
        // Add and Sub apply to the present stock, not to the one shown: 8 + 5 = 13, where the
        // shown 10 would give 15 and lose the sale.
        QTest::newRow("add 5 keeps the sale") << Mode::Add << 8.0 << 13.0 << false;
        QTest::newRow("sub 5 keeps the sale") << Mode::Sub << 8.0 << 3.0 << false;
        // Set overwrites with 5 either way, so it asks when the present stock differs from the 10
        // shown.
        QTest::newRow("set 5 asks first") << Mode::Set << 8.0 << 5.0 << true;
        QTest::newRow("set 5, nothing changed") << Mode::Set << 10.0 << 5.0 << false;
        QTest::newRow("add, nothing changed") << Mode::Add << 10.0 << 15.0 << false;
    }
    void concurrentChangeIsKept()
    {
        QFETCH(Mode, mode);
        QFETCH(double, now);
        QFETCH(double, stored);
        QFETCH(bool, ask);
        // The shown stock of 10 and the entry of 5 are fixed; the rows vary the mode and the
        // present stock.
        const stock_rules::Merge merged = stock_rules::merge(mode, 10.0, now, 5.0);
        QCOMPARE(merged.qty, stored);
        QCOMPARE(merged.ask, ask);
    }

    void logLine_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<std::optional<QString>>("gtin");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("line");
        const QString head = QStringLiteral("INVENTORY: Quantity update - Quantity for article ");
        // The article number wins when a barcode is present too. Whole quantities keep one
        // decimal, and the line ends with a space that belongs to the expected text.
        QTest::newRow("by number, whole") << std::optional<qint64>(16) << std::optional<QString>("8603034000309")
                                          << 2.0 << head + "16 Кола set to: 2.0 ";
        QTest::newRow("by barcode, fraction") << std::optional<qint64>() << std::optional<QString>("8603034000309")
                                              << 12.5 << head + "8603034000309 Кола set to: 12.5 ";
        // With neither number nor barcode, the word "null" takes their place.
        QTest::newRow("neither") << std::optional<qint64>() << std::optional<QString>() << 0.0
                                 << head + "null Кола set to: 0.0 ";
    }
    void logLine()
    {
        QFETCH(std::optional<qint64>, id);
        QFETCH(std::optional<QString>, gtin);
        QFETCH(double, qty);
        QFETCH(QString, line);
        Article article;
        article.name = QStringLiteral("Кола");
        article.articleId = id;
        article.gtin = gtin;
        QCOMPARE(stock_rules::logLine(article, qty), line);
    }
};

QTEST_GUILESS_MAIN(TestStockRules)
#include "tst_stock_rules.moc"
