// Article and client look-ups through the catalogue search, against the stand-in.
#include "tst_catalogue_await.h"

#include "mw_standin.h"
#include "support/test_standin.h"

#include "core/middleware/catalogue_lookups.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/time_outs.h"

#include <QTest>

namespace {

const QString kBread = QStringLiteral("ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8");
const QString kIceCream = QStringLiteral("3e372fda-7b14-5794-8168-7ce938986bb3"); // two variants

// Builds an article in memory only; it gets a usable uuid when store() sends it. Number and
// barcode are optional so that a test can leave either out of the search.
Article article(const QString &name, std::optional<qint64> articleId, std::optional<QString> gtin,
                std::optional<QString> parentUuid = std::nullopt)
{
    Article a;
    a.status = 1;
    a.name = name;
    a.price = 100;
    a.taxGroups = {QStringLiteral("Ђ")};
    a.articleId = articleId;
    a.gtin = std::move(gtin);
    a.parentUuid = std::move(parentUuid);
    return a;
}

} // namespace

class TstCatalogueLookups : public QObject
{
    Q_OBJECT

    TestShopStandin m_standin;

    // Waits for the save and returns the article as answered, whose uuid the tests compare and use
    // as parentUuid. A failed save ends the whole run, because value() calls qFatal.
    Article store(const Article &a) { return value(run(PosMwUtils::addArticle(a, false))); }

    // The search bodies sent since the last reset, oldest first.
    QList<Json> searches() const
    {
        // Saves and single fetches are left out, so a test can compare the list directly with the
        // searches it expects. Bodies are parsed, so white space does not matter.
        QList<Json> out;
        for (const StandinRequest &r : m_standin.receivedRequests()) {
            if (r.path == u"articles/search" || r.path == u"clients/search")
                out.append(rec::parse(r.body));
        }
        return out;
    }

    int fetchesOf(const QString &uuid) const
    {
        int count = 0;
        // Adds 1 for each request where both tests hold. The path must be equal in full, so a
        // search or another article's fetch is not counted.
        for (const StandinRequest &r : m_standin.receivedRequests())
            count += r.method == "GET" && r.path == QStringLiteral("articles/") + uuid;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Port 0 asks for any free port, so baseUrl() can only be read after listening has
        // succeeded.
        QVERIFY(m_standin.listen(0));
        EnvConfig::setForTests({{QStringLiteral("MW_API_URL"), m_standin.baseUrl().toString()}});
        HttpUtils::setBaseUrl(m_standin.baseUrl().toString());
        timeouts::setScaleForTests(0.05);
    }
    void init() { m_standin.reset(); }
    void cleanupTestCase() { EnvConfig::unloadForTests(); }

    void integerReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("number");
        // Leading zeros are dropped, which is why a typed 0042 can find article number 42.
        QTest::newRow("leading zeros") << "0042" << std::optional<qint64>(42);
        QTest::newRow("sign") << "-7" << std::optional<qint64>(-7);
        QTest::newRow("plus") << "+7" << std::optional<qint64>(7);
        QTest::newRow("letters") << "ABC" << std::optional<qint64>();
        // Surrounding blanks are refused, not trimmed, so the text counts as no number at all.
        QTest::newRow("blank around") << " 42" << std::optional<qint64>();
        QTest::newRow("fraction") << "4.2" << std::optional<qint64>();
        QTest::newRow("hex") << "0x1F" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        // These 21 digits exceed the largest qint64, 9223372036854775807. The result must be
        // empty, not a wrapped or clipped number.
        QTest::newRow("too long for a number") << "123456789012345678901" << std::optional<qint64>();
    }
    void integerReading()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(ArticleLookup::integerOf(text), number);
    }

    void numberWinsOverBarcode()
    {
        // The input 0042 fits both articles, one by its barcode and the other by its number. The
        // barcode article is stored first, so the number does not win merely by being older.
        store(article(QStringLiteral("Barcode 0042"), 500, QStringLiteral("0042")));
        const Article byNumber = store(article(QStringLiteral("Number 42"), 42, QStringLiteral("999")));
        m_standin.clearReceived();

        const auto found = value(run(ArticleLookup::findForInput(QStringLiteral("0042"))));
        QVERIFY(found);
        QCOMPARE(found->article.uuid, byNumber.uuid);
        QVERIFY(!found->byGtin);
        // Both conditions travel in a single search. The number is sent in its plain form, 42,
        // while the barcode keeps its zeros, since 0042 and 42 are different barcodes.
        QCOMPARE(searches(), QList<Json>{Json::parse(
                                 R"({"filter":{"type":"OR","conditions":[{"property":"articleId","op":"==","value":"42"},)"
                                 R"({"property":"gtin","op":"==","value":"0042"}]},"limit":null})")});
    }

    void textThatIsNoNumberSearchesTheBarcodeOnly()
    {
        QVERIFY(!value(run(ArticleLookup::findForInput(QStringLiteral("ABC")))));
        QCOMPARE(searches(), QList<Json>{Json::parse(
                                 R"({"filter":{"type":"OR","conditions":[{"property":"gtin","op":"==","value":"ABC"}]},)"
                                 R"("limit":null})")});

        // This barcode also reads as a number, but no article has it as its number, so the barcode
        // hit is used and byGtin is set.
        const auto bread = value(run(ArticleLookup::findForInput(QStringLiteral("8600123000011"))));
        QVERIFY(bread);
        QCOMPARE(bread->article.uuid, kBread);
        QVERIFY(bread->byGtin);
    }

    void sharedBarcodeOfOneFamilySellsItsHead()
    {
        // The head has no barcode of its own, so it is not among the hits and is fetched.
        const Article head = store(article(QStringLiteral("Мајица"), 600, std::nullopt));
        // Two variants with the same barcode and the same parent make the search ambiguous within
        // one family.
        const Article small = store(article(QStringLiteral("Мајица S"), 601, QStringLiteral("777"), head.uuid));
        store(article(QStringLiteral("Мајица M"), 602, QStringLiteral("777"), head.uuid));

        auto found = value(run(ArticleLookup::findForInput(QStringLiteral("777"), true)));
        QVERIFY(found);
        QCOMPARE(found->article.uuid, head.uuid);
        // byGtin tells how the input was matched, so it is set although the head itself has no
        // barcode.
        QVERIFY(found->byGtin);
        // The two hits name the same head, which is fetched once and not once per hit.
        QCOMPARE(fetchesOf(head.uuid), 1);

        // Not for a sale: the first hit.
        found = value(run(ArticleLookup::findForInput(QStringLiteral("777"))));
        QVERIFY(found);
        QCOMPARE(found->article.uuid, small.uuid);

        // Hits of two families: the first hit.
        store(article(QStringLiteral("Качкет"), 603, QStringLiteral("777")));
        // The new article has no parent, so the three hits no longer share one head. Even for a
        // sale the choice falls back to the first hit.
        found = value(run(ArticleLookup::findForInput(QStringLiteral("777"), true)));
        QVERIFY(found);
        QCOMPARE(found->article.uuid, small.uuid);
    }

    void familyParent()
    {
        const Article head = *value(run(PosMwUtils::getArticleByUuid(kIceCream)));
        const QList<Article> variants = value(run(ArticleLookup::getVariants(head)));
        QCOMPARE(variants.size(), 2);

        // One variant alone gives no head, even though its parent exists.
        QVERIFY(!value(run(ArticleLookup::getFamilyParent({variants.first()}))));
        // The head in the list is taken without a fetch.
        m_standin.clearReceived();
        // The head stands between its variants, so it has to be found at any position in the list.
        const auto inList = value(run(ArticleLookup::getFamilyParent({variants.at(0), head, variants.at(1)})));
        QVERIFY(inList);
        QCOMPARE(inList->uuid, head.uuid);
        QCOMPARE(fetchesOf(head.uuid), 0);
        // The same variants without their head in the list still lead to it.
        QCOMPARE(value(run(ArticleLookup::getFamilyParent(variants)))->uuid, head.uuid);
        // A head that cannot be fetched gives nothing, not a failure.
        Article orphan = variants.first();
        // Two orphans are needed: a single one would give nothing anyway, as checked above, and
        // would not show the effect of the failed fetch.
        Article orphan2 = variants.last();
        orphan.parentUuid = orphan2.parentUuid = QStringLiteral("gone");
        QVERIFY(!value(run(ArticleLookup::getFamilyParent({orphan, orphan2}))));
        // Two families: nothing.
        QVERIFY(!value(run(ArticleLookup::getFamilyParent({variants.first(), head,
                                                           *value(run(PosMwUtils::getArticleByUuid(kBread)))}))));
    }

    void variantsByNameAndSellableOnly()
    {
        const Article head = *value(run(PosMwUtils::getArticleByUuid(kIceCream)));
        QList<Article> variants = value(run(ArticleLookup::getVariants(head)));
        QCOMPARE(variants.at(0).name, QStringLiteral("Сладолед куглица ванила"));
        QCOMPARE(variants.at(1).name, QStringLiteral("Сладолед куглица чоколада"));
        // The sorting is asked of the middleware in the search itself, so this checks the request
        // besides the order of the names.
        QCOMPARE(searches().last()["order"], Json::parse(R"([{"property":"name","direction":"+"}])"));

        Article off = variants.at(0);
        off.sellable = false;
        // Only the sellable field is named for this change of an existing article.
        value(run(PosMwUtils::addArticle(off, true, {QStringLiteral("sellable")})));
        variants = value(run(ArticleLookup::getVariants(head, true)));
        QCOMPARE(variants.size(), 1);
        QCOMPARE(variants.at(0).name, QStringLiteral("Сладолед куглица чоколада"));
        // A variant heads no family, so its own variant list is empty and not an error.
        QVERIFY(value(run(ArticleLookup::getVariants(variants.at(0)))).isEmpty());
    }

    void parentNamesFetchEachMissingHeadOnce()
    {
        const Article head = *value(run(PosMwUtils::getArticleByUuid(kIceCream)));
        const QList<Article> variants = value(run(ArticleLookup::getVariants(head)));
        // A local copy that is never stored. It needs its own uuid, because the names are keyed by
        // uuid and it would otherwise share the entry of the first variant.
        Article orphan = variants.first();
        orphan.uuid = QStringLiteral("o-1");
        orphan.parentUuid = QStringLiteral("gone");
        m_standin.clearReceived();

        const QHash<QString, QString> names =
            value(run(ArticleLookup::getParentNames({variants.at(0), variants.at(1), orphan})));
        QCOMPARE(fetchesOf(head.uuid), 1);
        QCOMPARE(fetchesOf(QStringLiteral("gone")), 1);
        // Four entries: the two variants, the orphan and the fetched head. The missing head adds
        // none, and its failed fetch does not spoil the other names.
        QCOMPARE(names.size(), 4);
        QCOMPARE(names.value(head.uuid), head.name);
        QCOMPARE(names.value(QStringLiteral("o-1")), orphan.name);
        QVERIFY(!names.contains(QStringLiteral("gone")));

        // A head already in the list is not fetched.
        m_standin.clearReceived();
        QCOMPARE(value(run(ArticleLookup::getParentNames({head, variants.at(0)}))).size(), 2);
        QCOMPARE(fetchesOf(head.uuid), 0);
    }

    void byArticleIdTakesTheFirstHit()
    {
        const auto bread = value(run(ArticleLookup::getByArticleId(1)));
        QVERIFY(bread);
        QCOMPARE(bread->uuid, kBread);
        // The number is sent as text with the pattern operator, unlike the equality test that
        // findForInput uses.
        QCOMPARE(searches().last(), Json::parse(
            R"({"filter":{"type":"AND","conditions":[{"property":"articleId","op":"~","value":"1"}]},"limit":null})"));
        // An unknown number gives an empty result; only a failed search throws.
        QVERIFY(!value(run(ArticleLookup::getByArticleId(999))));
    }

    void clientsByBuyerIdentification()
    {
        const QList<Client> found =
            value(run(ClientLookup::getByClientNumber(QStringLiteral("12:101205734:60123"))));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).clientName, QStringLiteral("Дом здравља Нови Сад"));
        QCOMPARE(searches().last(), Json::parse(
            R"({"filter":{"type":"AND","conditions":[{"property":"clientNumber","op":"~","value":"12:101205734:60123"}]},)"
            R"("limit":null})"));
        QVERIFY(value(run(ClientLookup::getByProperty(QStringLiteral("10:000")))).isEmpty());
    }

    // The middleware matches a pattern, in which "_" stands for any character.
    void clientNumberLookUpTakesOnlyAnEqualNumber()
    {
        // Read as a pattern, 12_4 fits both numbers; read as plain text, it equals only the
        // second.
        for (const char *number : {"1234", "12_4"}) {
            Client c;
            c.clientName = QStringLiteral("Купац ") + QLatin1String(number);
            c.clientNumber = QLatin1String(number);
            QVERIFY(value(run(PosMwUtils::addClient(c, false))));
        }
        // getByProperty hands on whatever the pattern matched, here both clients, while
        // getByClientNumber below keeps just the equal number.
        QCOMPARE(value(run(ClientLookup::getByProperty(QStringLiteral("12_4")))).size(), 2);
        const QList<Client> found = value(run(ClientLookup::getByClientNumber(QStringLiteral("12_4"))));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).clientNumber, std::optional<QString>(QStringLiteral("12_4")));
        // The pattern 1_34 matches 1234, but no stored number equals it, so nothing is left.
        QVERIFY(value(run(ClientLookup::getByClientNumber(QStringLiteral("1_34")))).isEmpty());
    }

    void failedSearchReachesTheCaller()
    {
        StandinFault fault;
        fault.path = QStringLiteral("articles/search");
        fault.status = 500;
        // Two failures, one for each of the two article look-ups that follow.
        fault.times = 2;
        m_standin.addFault(fault);
        // errorOf() is empty for a normal result and for other exceptions, so the failure has to
        // arrive as an ErrorException. An empty look-up result would hide it from the caller.
        QVERIFY(errorOf(run(ArticleLookup::findForInput(QStringLiteral("1")))));
        QVERIFY(errorOf(run(ArticleLookup::getByArticleId(1))));
        fault.path = QStringLiteral("clients/search");
        fault.times = 1;
        m_standin.addFault(fault);
        QVERIFY(errorOf(run(ClientLookup::getByClientNumber(QStringLiteral("10:1")))));
    }
};

// The core application made here supplies the event loop that waitFor() runs while a request is
// under way. No display is needed.
QTEST_GUILESS_MAIN(TstCatalogueLookups)
#include "tst_catalogue_lookups.moc"
