// Every menu of the shell opens a real screen: the program's screen catalog has a page for
// every screen name, and a signed-in administrator who walks the five menus meets no plain
// placeholder page.
#include "e2e_program.h"
#include "mw_standin.h"
#include "support/test_standin.h"

#include <QTest>

#include <memory>

class TstShellMenusE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyMenuOpensARealScreen()
    {
        TestShopStandin standin;
        QVERIFY(standin.listen());
        E2eProgram program;
        QVERIFY(program.start(standin));
        QVERIFY2(program.signIn(QStringLiteral("1234")), program.log().right(2000).constData());
        // The catalog tells at start-up which screens still lack their page.
        QVERIFY2(program.log().contains("Screens without their page: none"), program.log().right(2000).constData());
        QCOMPARE(program.command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait railItem4 20000")), QStringLiteral("ok"));
        const QStringList pages{"standardLayout", "transactions", "reportsScreen", QString(), "settingsScreen"};
        const QStringList placeholders{"HomePage", "StandardLayout", "Transactions", "Reports", "Info", "Settings"};
        for (int menu = 0; menu < 5; ++menu) {
            QCOMPARE(program.command(QStringLiteral("click railItem%1").arg(menu)), QStringLiteral("ok"));
            if (!pages.at(menu).isEmpty())
                QCOMPARE(program.command(QStringLiteral("wait ") + pages.at(menu) + QStringLiteral(" 20000")),
                         QStringLiteral("ok"));
            for (const QString &screen : placeholders)
                QCOMPARE(program.command(QStringLiteral("visible placeholder-") + screen), QStringLiteral("no"));
        }
        // The settings menu lists the administrator's sections.
        QCOMPARE(program.command(QStringLiteral("visible settingsSection_pfrSettings")), QStringLiteral("yes"));
    }
};

QTEST_GUILESS_MAIN(TstShellMenusE2e)
#include "tst_shell_menus_e2e.moc"
