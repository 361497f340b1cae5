// Saving an article: the required fields, the record built from the typed texts, and every
// check in its order against a scripted catalogue search.
#include "core/rules/article_form_rules.h"

#include <QTest>

#include <qcoro/qcorotask.h>

#include <stdexcept>

// Lets an Article be a column of a data table, since Qt Test keeps the cells by their meta type.
Q_DECLARE_METATYPE(Article)

namespace {

// Sets only the fields that the checks compare; the rest, such as price and stock, keep the
// defaults of Article. A null parent leaves parentUuid empty, which makes the article a head and
// not a variant.
Article article(const char *uuid, const char *name, std::optional<QString> gtin, std::optional<qint64> id,
                const char *parent = nullptr)
{
    Article a;
    a.uuid = QString::fromUtf8(uuid);
    a.name = QString::fromUtf8(name);
    a.gtin = std::move(gtin);
    a.articleId = id;
    if (parent)
        a.parentUuid = QString::fromUtf8(parent);
    return a;
}

// The catalogue the checks search: a family (head "h" with variant "v") and a stranger.
QList<Article> catalogue()
{
    // "h" and "v" share one barcode on purpose: a search for 86000001 finds both, and a new
    // variant of "h" must still pass.
    return {article("h", "Сладолед", QStringLiteral("86000001"), 37),
            article("v", "Сладолед ванила", QStringLiteral("86000001"), 38, "h"),
            article("x", "Кола 0,5 л", QStringLiteral("8603034000309"), 16)};
}

// What one test wants from the search and what the search was asked, in order.
struct Searches
{
    QStringList asked; // "property=value"
    bool fail = false;
};
// The search is handed over as a plain function, which cannot carry state, so it finds its script
// here. Each test must point this at its own Searches before calling check(), and that object must
// outlive the call.
Searches *g_searches = nullptr;

// Stands in for the catalogue query. It looks only at the first condition and needs a filter whose
// value is a text; a number there would make get() throw.
QCoro::Task<QList<Article>> scriptedSearch(SearchRequest request)
{
    const Condition condition = request.filter->conditions.first();
    const QString value = QString::fromStdString(condition.value->get<std::string>());
    // Noted before the refusal below, so a search that fails is still listed as asked.
    g_searches->asked << condition.property + u'=' + value;
    if (g_searches->fail)
        throw std::runtime_error("search refused");
    QList<Article> hits;
    for (const Article &a : catalogue()) {
        // Any property other than gtin is matched as the article number. An article without the
        // field compares as an empty text.
        const QString field = condition.property == QLatin1String("gtin")
            ? a.gtin.value_or(QString())
            : (a.articleId ? QString::number(*a.articleId) : QString());
        if (field == value)
            hits << a;
    }
    co_return hits;
}

// Either the verdict or the text of the exception that prevented it; thrown stays empty when
// validate() returned normally.
struct Outcome
{
    article_form::Check check;
    QString thrown;
};

// Runs the asynchronous validation to its end, so that the tests can be written as plain
// functions. The values are passed to the lambda as parameters because a coroutine keeps those in
// its own frame, whereas captures would live in the lambda object.
Outcome check(Article record, std::optional<Article> edited, std::optional<Article> parent, bool reasons)
{
    return QCoro::waitFor([](Article r, std::optional<Article> e, std::optional<Article> p,
                             bool offered) -> QCoro::Task<Outcome> {
        Outcome out;
        // An exception inside the task comes out at co_await. Catching it here turns it into a
        // text that a test can compare.
        try {
            out.check = co_await article_form::validate(std::move(r), std::move(e), std::move(p), offered,
                                                        &scriptedSearch);
        } catch (const std::exception &error) {
            out.thrown = QString::fromUtf8(error.what());
        }
        co_return out;
    }(std::move(record), std::move(edited), std::move(parent), reasons));
}

} // namespace

class TestArticleFormRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requiredFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("label");
        QTest::addColumn<bool>("ok");
        QTest::newRow("all") << "Хлеб" << "65,00" << "" << "1" << true << true;
        // Shows two rules at once: a typed zero counts as a price, unlike an empty text, and a
        // barcode alone is enough without a number.
        QTest::newRow("a price of 0,00 is a price") << "Хлеб" << "0,00" << "86001230" << "" << true << true;
        QTest::newRow("blank name") << "  " << "65,00" << "" << "1" << true << false;
        QTest::newRow("no price") << "Хлеб" << "" << "" << "1" << true << false;
        // One of the two codes is required, and a barcode of blanks counts as empty.
        QTest::newRow("neither code") << "Хлеб" << "65,00" << " " << "" << true << false;
        QTest::newRow("no label") << "Хлеб" << "65,00" << "" << "1" << false << false;
    }
    void requiredFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, gtin);
        QFETCH(QString, number);
        QFETCH(bool, label);
        QFETCH(bool, ok);
        article_form::Input input;
        input.name = name;
        input.price = price;
        input.gtin = gtin;
        input.articleId = number;
        if (label)
            input.labels = {QStringLiteral("Ђ")};
        QCOMPARE(article_form::hasRequiredFields(input), ok);
    }

    void recordFromTheTypedTexts()
    {
        article_form::Input input;
        // Only the uuid of the parent is expected in the record, as parentUuid "h".
        input.parentArticle = article("h", "Сладолед", QStringLiteral("86000001"), 37);
        input.name = QStringLiteral("  Сладолед јагода ");
        // The dot groups thousands and the comma marks decimals, so this is 1250.5.
        input.price = QStringLiteral("1.250,50");
        // Starts with the typographic minus sign U+2212, not the ASCII hyphen. The comma is again
        // the decimal mark, so the result is -2.5 and not -2500.
        input.qty = QStringLiteral("\u22122,500");
        input.articleId = QStringLiteral(" ");
        input.gtin = QStringLiteral(" 86000001 ");
        input.uom = QStringLiteral(" ");
        input.labels = {QStringLiteral("Ђ")};
        // Stored as eight lower-case digits with the alpha in front: ff2196f3.
        input.color = 0xFF2196F3;
        const Article record = article_form::buildRecord(input, QStringLiteral("new-uuid"));
        QCOMPARE(record.uuid, QStringLiteral("new-uuid"));
        QCOMPARE(record.status, 1);
        QCOMPARE(record.name, QStringLiteral("Сладолед јагода"));
        QCOMPARE(record.price, 1250.5);
        QCOMPARE(record.qty, std::optional<double>(-2.5));
        QCOMPARE(record.articleId, std::nullopt);
        QCOMPARE(record.gtin, std::optional<QString>("86000001"));
        QCOMPARE(record.uom, std::nullopt);
        QCOMPARE(record.parentUuid, std::optional<QString>("h"));
        QCOMPARE(record.color, std::optional<QString>("ff2196f3"));
        // The log names the barcode when there is no number.
        QCOMPARE(article_form::inventoryLogLine(record),
                 QStringLiteral("INVENTORY: Article update - Quantity for article 86000001 Сладолед јагода set to: -2.5 "));
        // The barcode is still set in this copy, so the expected 40 shows that the number is
        // preferred. Empty stock is logged as the word null, and the trailing blank belongs to the
        // line.
        Article noStock = record;
        noStock.qty.reset();
        noStock.articleId = 40;
        QCOMPARE(article_form::inventoryLogLine(noStock),
                 QStringLiteral("INVENTORY: Article update - Quantity for article 40 Сладолед јагода set to: null "));
    }

    // Each row fails at one rule (or none) and names the searches that ran before it.
    void checksInTheirOrder_data()
    {
        QTest::addColumn<Article>("record");
        QTest::addColumn<bool>("edited");    // edit the catalogue's article of the same uuid
        QTest::addColumn<bool>("variant");   // a variant of "h"
        QTest::addColumn<bool>("reasons");   // exemption reasons were offered
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("searched");

        Article named = article("n", " сладолед ", std::nullopt, std::nullopt, "h");
        // Differs from the parent's name "Сладолед" only in case and is still refused. No search
        // is expected, so this check comes before the ones that query the catalogue.
        named.name = QStringLiteral("СЛАДОЛЕД"); // trimmed by the form already; case aside
        QTest::newRow("variant named as its parent") << named << false << true << false
                                                     << "variantNameSameAsParent" << QStringList{};
        // Seven digits are too few, while the eight of 86000001 pass further down. The length is
        // checked before any search is spent on the barcode.
        QTest::newRow("short new barcode") << article("n", "Нови", QStringLiteral("1234567"), std::nullopt)
                                           << false << false << false << "errorGtinLength" << QStringList{};
        // checksInTheirOrder() gives the edited article the same "123", so the barcode counts as
        // unchanged and its length is not held against it.
        Article shortKept = article("x", "Кола 0,5 л", QStringLiteral("123"), 16);
        QTest::newRow("unchanged short barcode is not checked again")
            << shortKept << true << false << false << "" << QStringList{};
        QTest::newRow("barcode of another family")
            << article("n", "Нови", QStringLiteral("8603034000309"), std::nullopt) << false << false << false
            << "errorGtinExist" << QStringList{"gtin=8603034000309"};
        QTest::newRow("new variant shares its family's barcode")
            << article("n", "Сладолед јагода", QStringLiteral("86000001"), std::nullopt, "h") << false << true
            << false << "" << QStringList{"gtin=86000001"};
        QTest::newRow("number taken meanwhile")
            << article("n", "Нови", std::nullopt, 16) << false << false << false << "errorArticleIdExist"
            << QStringList{"articleId=16"};
        QTest::newRow("unchanged number is not searched")
            << article("x", "Кола 0,5 л", QStringLiteral("8603034000309"), 16) << true << false << false << ""
            << QStringList{};
        // Category "E" without a reason. Number 99 is free, so the search passes first and the
        // missing reason is found after it; the listed search pins that order.
        Article reason = article("n", "Нови", std::nullopt, 99);
        reason.taxCategory = QStringLiteral("E");
        QTest::newRow("reason needed when offered") << reason << false << false << true << "errorTaxReasonNull"
                                                    << QStringList{"articleId=99"};
        QTest::newRow("no reason needed when none offered") << reason << false << false << false << ""
                                                            << QStringList{"articleId=99"};
        Article top = article("n", "Нови", std::nullopt, std::nullopt);
        // The largest stock allowed is 9999999999.999 in either direction, and 10000000000.0 is
        // the first value tried beyond it. Each row stores its own copy of the record, so top can
        // be changed and used again.
        top.qty = 9999999999.999;
        QTest::newRow("stock at the top") << top << false << false << false << "" << QStringList{};
        top.qty = 10000000000.0;
        QTest::newRow("stock above the top") << top << false << false << false << "errorAmount" << QStringList{};
        top.qty = -9999999999.999;
        QTest::newRow("negative stock at the bottom") << top << false << false << false << "" << QStringList{};
    }
    void checksInTheirOrder()
    {
        QFETCH(Article, record);
        QFETCH(bool, edited);
        QFETCH(bool, variant);
        QFETCH(bool, reasons);
        QFETCH(QString, key);
        QFETCH(QStringList, searched);
        Searches searches;
        g_searches = &searches;
        std::optional<Article> editedArticle;
        if (edited) {
            // An edited row must use a uuid from the catalogue, or editedArticle stays empty and
            // the access below would be invalid.
            for (const Article &a : catalogue())
                if (a.uuid == record.uuid)
                    editedArticle = a;
            if (record.gtin == QStringLiteral("123"))
                editedArticle->gtin = QStringLiteral("123");
        }
        std::optional<Article> parent;
        // The first entry is the head "h", which the variant rows name as their parent.
        if (variant)
            parent = catalogue().first();
        const Outcome out = check(record, editedArticle, parent, reasons);
        // Compared first: after an exception the check was never filled in, and its empty key
        // would look like a pass.
        QCOMPARE(out.thrown, QString());
        QCOMPARE(out.check.key, key);
        QCOMPARE(searches.asked, searched);
        // For a barcode in use, p carries the name of the article that holds it.
        if (key == QLatin1String("errorGtinExist"))
            QCOMPARE(out.check.p, QStringLiteral("Кола 0,5 л"));
    }

    // The barcode has eight digits so that it gets past the length check and reaches the search.
    // The error must come out of validate() and not be taken for "no article found".
    void failedSearchIsNotASilentPass()
    {
        Searches searches;
        searches.fail = true;
        g_searches = &searches;
        const Outcome out = check(article("n", "Нови", QStringLiteral("86011111"), std::nullopt), std::nullopt,
                                  std::nullopt, false);
        QCOMPARE(out.thrown, QStringLiteral("search refused"));
    }
};

QTEST_GUILESS_MAIN(TestArticleFormRules)
#include "tst_article_form_rules.moc"
