// The program as a cashier meets it: signed in with a PIN, two scanned articles on the bill,
// the bill showing both lines and their total (the bread's promotion taken off), and an
// article found by a name typed in Cyrillic. Driven as a process through its test driver.
#include "e2e_program.h"
#include "standin_grown_shop.h"
#include "support/test_standin.h"

#include <QRect>

#include <QTest>

class TstSaleEntryE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoScannedArticlesMakeABillOfTwoLines()
    {
        TestShopStandin standin;
        QVERIFY(standin.listen(0));
        E2eProgram program;
        openSalesScreen(standin, program);
        QCOMPARE(program.command(QStringLiteral("rows billLinesView")), QStringLiteral("0"));

        QVERIFY(program.scan(QStringLiteral("8600123000011"))); // bread, 65,00 with its 10 % off
        QCOMPARE(program.commandUntil(QStringLiteral("rows billLinesView"), QStringLiteral("1")), QStringLiteral("1"));
        QVERIFY(program.scan(QStringLiteral("8601012000112"))); // milk, 139,00
        QCOMPARE(program.commandUntil(QStringLiteral("rows billLinesView"), QStringLiteral("2")), QStringLiteral("2"));

        const QString total = program.command(QStringLiteral("text paymentInfoTotal"));
        QVERIFY2(total.endsWith(QStringLiteral(" 197,50")), qPrintable(total));
        // Nothing was issued on the way.
        QVERIFY(standin.state().journal.isEmpty());
        QCOMPARE(program.command(QStringLiteral("visible nosuchwidget")), QStringLiteral("no"));
        QCOMPARE(program.command(QStringLiteral("wait nosuchwidget 50")), QStringLiteral("timeout"));

        // Where things lie on the screen, for a tool that taps from outside.
        const QRect view = rectOf(program.command(QStringLiteral("rect billLinesView")));
        QVERIFY(view.width() > 0 && view.height() > 0);
        const QRect first = rectOf(program.command(QStringLiteral("row billLinesView 0")));
        const QRect second = rectOf(program.command(QStringLiteral("row billLinesView 1")));
        QVERIFY2(view.contains(first) && view.contains(second), qPrintable(program.command(QStringLiteral("row billLinesView 0"))));
        QCOMPARE(second.top(), first.bottom() + 1);
        QCOMPARE(program.command(QStringLiteral("row billLinesView 2")), QStringLiteral("norow"));
        QCOMPARE(program.command(QStringLiteral("row billLinesView -1")), QStringLiteral("norow"));
        QCOMPARE(program.command(QStringLiteral("row paymentInfoTotal 0")), QStringLiteral("noview"));
        QCOMPARE(program.command(QStringLiteral("row nosuchwidget 0")), QStringLiteral("notfound"));
        QCOMPARE(program.command(QStringLiteral("rect nosuchwidget")), QStringLiteral("notfound"));
    }

    // A shop of 5,000 articles and 500 tiles opens, and its last article is found when scanned.
    void largeShopOpensAndFindsAScannedArticle()
    {
        TestShopStandin standin;
        QString error;
        QVERIFY2(standin.growShop(5000, 500, &error), qPrintable(error));
        QVERIFY(standin.listen(0));
        E2eProgram program;
        openSalesScreen(standin, program);
        QVERIFY(program.scan(standin_grown_shop::generatedCode(4961))); // "Артикал 04961", 211,25
        QCOMPARE(program.commandUntil(QStringLiteral("rows billLinesView"), QStringLiteral("1")), QStringLiteral("1"));
        const QString total = program.command(QStringLiteral("text paymentInfoTotal"));
        QVERIFY2(total.endsWith(QStringLiteral(" 211,25")), qPrintable(total));
    }

    // The cashier searches the article list by a Cyrillic name, typed on the keyboard.
    void aCyrillicSearchFindsTheArticle()
    {
        TestShopStandin standin;
        QVERIFY(standin.listen(0));
        E2eProgram program;
        openSalesScreen(standin, program);
        // Narrow: the article list is a segment of its own.
        QCOMPARE(program.command(QStringLiteral("resize 700 800")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait homeSegment_2 20000")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("click homeSegment_2")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait articleSearchField 5000")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("click articleSearchField")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("type Шљив")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("text articleSearchField")), QStringLiteral("Шљив"));
        QCOMPARE(program.commandUntil(QStringLiteral("rows articleRows"), QStringLiteral("1")), QStringLiteral("1"));
        // The program went on after the text: it answers the next command.
        QCOMPARE(program.command(QStringLiteral("visible articleRows")), QStringLiteral("yes"));
    }

private:
    // Signed in, on the sales screen, wide enough for the bill panel beside it.
    static void openSalesScreen(const TestShopStandin &standin, E2eProgram &program)
    {
        QVERIFY(program.start(standin));
        QVERIFY2(program.signIn(QStringLiteral("1234")), program.log().right(2000).constData());
        QCOMPARE(program.command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait billLinesView 20000")), QStringLiteral("ok"));
    }

    static QRect rectOf(const QString &answer)
    {
        const QStringList parts = answer.split(u' ');
        return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
    }
};

QTEST_GUILESS_MAIN(TstSaleEntryE2e)
#include "tst_sale_entry_e2e.moc"
