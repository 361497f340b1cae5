// The program as a cashier meets it: signed in with a PIN, two scanned articles on the bill,
// the bill showing both lines and their total (the bread's promotion taken off), and an
// article found by a name typed in Cyrillic. Driven as a process through its test driver.
#include "e2e_program.h"
#include "support/test_standin.h"

#include <QTest>

#include <memory>

class TstSaleEntryE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestShopStandin> m_standin;
    std::unique_ptr<E2eProgram> m_program;

private Q_SLOTS:
    // Each test starts the program against a shop of its own, signed in with a PIN.
    void init()
    {
        m_standin = std::make_unique<TestShopStandin>();
        QVERIFY(m_standin->listen(0));
        m_program = std::make_unique<E2eProgram>();
        QVERIFY(m_program->start(*m_standin));
        QVERIFY2(m_program->signIn(QStringLiteral("1234")), m_program->log().right(2000).constData());
    }
    void cleanup()
    {
        m_program.reset();
        m_standin.reset();
    }

    void twoScannedArticlesMakeABillOfTwoLines()
    {
        E2eProgram &program = *m_program;
        // Wide enough for the bill panel beside the sales screen.
        QCOMPARE(program.command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait billLinesView 20000")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("rows billLinesView")), QStringLiteral("0"));

        QVERIFY(program.scan(QStringLiteral("8600123000011"))); // bread, 65,00 with its 10 % off
        QCOMPARE(program.commandUntil(QStringLiteral("rows billLinesView"), QStringLiteral("1")), QStringLiteral("1"));
        QVERIFY(program.scan(QStringLiteral("8601012000112"))); // milk, 139,00
        QCOMPARE(program.commandUntil(QStringLiteral("rows billLinesView"), QStringLiteral("2")), QStringLiteral("2"));

        const QString total = program.command(QStringLiteral("text paymentInfoTotal"));
        QVERIFY2(total.endsWith(QStringLiteral(" 197,50")), qPrintable(total));
        // Nothing was issued on the way.
        QVERIFY(m_standin->state().journal.isEmpty());
        QCOMPARE(program.command(QStringLiteral("visible nosuchwidget")), QStringLiteral("no"));
        QCOMPARE(program.command(QStringLiteral("wait nosuchwidget 50")), QStringLiteral("timeout"));
    }

    // The cashier searches the article list by a Cyrillic name, typed on the keyboard.
    void aCyrillicSearchFindsTheArticle()
    {
        E2eProgram &program = *m_program;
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
};

QTEST_GUILESS_MAIN(TstSaleEntryE2e)
#include "tst_sale_entry_e2e.moc"
