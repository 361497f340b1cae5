// The shop owner's article road through the program against the stand-in: the Articles
// screen from the settings, a new article typed into its form and saved, then goods received
// for it in the stock editor, on its keypad. Driven as a process through its test driver.
#include "e2e_program.h"
#include "support/test_standin.h"

#include <QTest>

namespace {

const QString kName = QStringLiteral("Ајвар 680 г");
const QString kBarcode = QStringLiteral("8606000000017");

// The stand-in's article of that name, or null.
Json storedArticle(const TestShopStandin &standin, const QString &name)
{
    for (const Json &article : standin.state().articles)
        if (article.is_object() && article.value("name", std::string()) == name.toStdString())
            return article;
    return Json();
}

// Its stock; -1 while it has none.
double stock(const TestShopStandin &standin)
{
    const Json article = storedArticle(standin, kName);
    return article.is_object() && article.contains("qty") && article["qty"].is_number() ? article["qty"].get<double>() : -1;
}

} // namespace

class TstArticlesE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newArticleIsSavedAndReceivesGoods()
    {
        TestShopStandin standin;
        QVERIFY(standin.listen(0));
        E2eProgram program;
        // The new article takes the default VAT label.
        QVERIFY(program.start(standin, R"({"defaultTax": "Ђ"})"));
        QVERIFY2(program.signIn(QStringLiteral("1234")), program.log().right(2000).constData());
        QCOMPARE(program.command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait railItem4 20000")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("click railItem4")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait settingsSection_articles 20000")), QStringLiteral("ok"));
        // The pages at a small terminal's width: the offscreen screen is 800 x 600, and a
        // press beyond it does not reach a field inside a kinetic scroll area.
        QCOMPARE(program.command(QStringLiteral("resize 700 600")), QStringLiteral("ok"));
        // A small window shows the sections as blocks: open the articles block, then its list.
        QCOMPARE(program.command(QStringLiteral("wait settingsSection_articles 20000")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("click settingsSection_articles")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait settingsRow_edit 20000")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("click settingsRow_edit")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait articleRows 20000")), QStringLiteral("ok"));
        QVERIFY(program.command(QStringLiteral("rows articleRows")).toInt() >= 0);

        // A new article.
        QCOMPARE(program.command(QStringLiteral("click addArticle")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait articleName 20000")), QStringLiteral("ok"));
        QCOMPARE(program.commandUntil(QStringLiteral("text articleVat"), QStringLiteral("Ђ (20.0%)")),
                 QStringLiteral("Ђ (20.0%)"));
        // The form scrolled (arrow keys, a step at a time) until the widget stands between
        // the app bar and the bottom of the window; a press elsewhere would miss it.
        const auto reach = [&program](const QString &name) {
            for (int step = 0; step < 80; ++step) {
                const QStringList rect = program.command(QStringLiteral("rect ") + name).split(u' ');
                if (rect.size() != 4)
                    return;
                const int top = rect[1].toInt();
                const int bottom = top + rect[3].toInt();
                if (top >= 60 && bottom <= 595)
                    return;
                program.command(bottom > 595 ? QStringLiteral("key Down") : QStringLiteral("key Up"));
            }
        };
        const auto fill = [&program, &reach](const QString &field, const QString &text) {
            reach(field);
            return program.command(QStringLiteral("click ") + field) == u"ok"
                   && program.command(QStringLiteral("type ") + text) == u"ok";
        };
        QVERIFY(fill(QStringLiteral("articleName"), kName));
        QVERIFY(fill(QStringLiteral("articlePrice"), QStringLiteral("38900")));
        QCOMPARE(program.command(QStringLiteral("text articleName")), kName);
        QCOMPARE(program.command(QStringLiteral("text articlePrice")), QStringLiteral("389,00"));
        QVERIFY(fill(QStringLiteral("articleBarcode"), kBarcode));
        reach(QStringLiteral("articleConfirm"));
        QCOMPARE(program.command(QStringLiteral("click articleConfirm")), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(storedArticle(standin, kName).is_object(), 20000);
        const Json saved = storedArticle(standin, kName);
        QCOMPARE(saved.value("price", 0.0), 389.0);
        QCOMPARE(QString::fromStdString(saved.value("gtin", std::string())), kBarcode);
        // The form closed and the list shows the article.
        QCOMPARE(program.commandUntil(QStringLiteral("visible articleName"), QStringLiteral("no")), QStringLiteral("no"));

        // Goods received: 5 of it.
        QCOMPARE(program.command(QStringLiteral("click articlesStock")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("click addQuantity")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("wait stockArticle 20000")), QStringLiteral("ok"));
        QVERIFY(fill(QStringLiteral("stockArticle"), kBarcode));
        QCOMPARE(program.command(QStringLiteral("key Return")), QStringLiteral("ok"));
        QCOMPARE(program.commandUntil(QStringLiteral("text stockPrice"), QStringLiteral("389,00")), QStringLiteral("389,00"));
        // The keypad's 5, then the rest on the keyboard (the keypad's last row lies below a
        // window this short): the digits come in from the right either way.
        QCOMPARE(program.command(QStringLiteral("click numericKey_5")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("text stockQty")), QStringLiteral("0,005"));
        QCOMPARE(program.command(QStringLiteral("click stockQty")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("key End")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("type 000")), QStringLiteral("ok"));
        QCOMPARE(program.command(QStringLiteral("text stockQty")), QStringLiteral("5,000"));
        QCOMPARE(program.command(QStringLiteral("click stockConfirm")), QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(stock(standin), 5.0, 20000);
        // Cleared for the next article.
        QCOMPARE(program.commandUntil(QStringLiteral("text stockArticle"), QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TstArticlesE2e)
#include "tst_articles_e2e.moc"
