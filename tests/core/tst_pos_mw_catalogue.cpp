// The catalogue endpoints against the stand-in over real HTTP.
#include "tst_catalogue_await.h"

#include "mw_standin.h"
#include "support/test_standin.h"

#include "core/models/invoice/invoice.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/time_outs.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

const QString kBread = QStringLiteral("ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8"); // has an image
const QString kRoll = QStringLiteral("1671681a-3da8-51b3-8aa1-079e33e4db3b");  // no image
const QString kBakery = QStringLiteral("fce98f1b-a20f-5a53-9721-86d1e13f9a4e");
const QString kDrinks = QStringLiteral("5f349f8d-c0d3-5137-ad78-dc27b2293c63"); // has children

Article newArticle(const QString &name)
{
    Article a;
    a.status = 1;
    a.name = name;
    a.price = 120;
    a.taxGroups = {QStringLiteral("Ђ")};
    a.qty = 5;
    a.categoryUuid = kBakery;
    return a;
}

// Encodes a real 4 by 4 picture in memory, because the upload refuses bytes that are no image.
QByteArray png(QRgb colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The caller writes the % wildcards into the pattern. The "+" sorts ascending, so tests can check
// hits by their index.
SearchRequest byName(const QString &pattern)
{
    SearchRequest request;
    request.filter = Filter{};
    request.filter->conditions = {Condition::like(QStringLiteral("name"), pattern)};
    request.order = QList<Order>{Order{QStringLiteral("name"), QStringLiteral("+")}};
    return request;
}

} // namespace

class TstPosMwCatalogue : public QObject
{
    Q_OBJECT

    TestShopStandin m_standin;

    // Must be read right after the call it checks, since any further request takes its place. At
    // least one request must have arrived, because last() needs a list that is not empty.
    StandinRequest lastRequest() const { return m_standin.receivedRequests().last(); }
    void fault(const QString &path, int status, std::optional<QByteArray> body = std::nullopt)
    {
        StandinFault f;
        f.path = path;
        f.status = status;
        f.body = std::move(body);
        m_standin.addFault(f);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Port 0 lets the system pick a free port, so baseUrl() is only of use after this line and
        // the two settings below must follow it.
        QVERIFY(m_standin.listen(0));
        EnvConfig::setForTests({{QStringLiteral("MW_API_URL"), m_standin.baseUrl().toString()}});
        HttpUtils::setBaseUrl(m_standin.baseUrl().toString());
        timeouts::setScaleForTests(0.05);
    }
    // Qt calls this before every test function and every data row, so numbers such as the next
    // article id 40 or the bread stock of 40 do not depend on which tests ran earlier.
    void init() { m_standin.reset(); }
    void cleanupTestCase() { EnvConfig::unloadForTests(); }

    void searchArticlesSendsTheRequestAndReadsTheReply()
    {
        const QList<Article> found = value(run(PosMwUtils::searchArticles(byName(QStringLiteral("%хлеб%")))));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).name, QStringLiteral("Хлеб бели 500 г"));
        QCOMPARE(found.at(1).name, QStringLiteral("Хлеб интегрални 600 г"));
        QCOMPARE(found.at(0).imageLastModified, QStringLiteral("2024-05-10T08:00:00.000"));
        QCOMPARE(lastRequest().path, QStringLiteral("articles/search"));
        // Compares parsed JSON, so the order of keys and the spacing of the body do not matter.
        QCOMPARE(rec::parse(lastRequest().body), byName(QStringLiteral("%хлеб%")).toJson());

        // The family head counts its variants.
        SearchRequest heads;
        heads.filter = Filter{};
        heads.filter->conditions = {Condition::equals(QStringLiteral("articleId"), QStringLiteral("37"))};
        QCOMPARE(value(run(PosMwUtils::searchArticles(heads))).at(0).variantsCount, 2);
    }

    // The stand-in indexes its articles once per change: each change shows in the next answer,
    // also when an article takes the place of another and their number stays.
    void variantCountsAndTileArticlesFollowEachChange()
    {
        const QString head = QStringLiteral("3e372fda-7b14-5794-8168-7ce938986bb3"); // articleId 37
        const auto variantsOfHead = [] {
            SearchRequest heads;
            heads.filter = Filter{};
            heads.filter->conditions = {Condition::equals(QStringLiteral("articleId"), QStringLiteral("37"))};
            return value(run(PosMwUtils::searchArticles(heads))).at(0).variantsCount.value_or(0);
        };
        QCOMPARE(variantsOfHead(), 2);
        Article variant = newArticle(QStringLiteral("Сладолед куглица јагода"));
        variant.parentUuid = head;
        const Article added = value(run(PosMwUtils::addArticle(variant, false)));
        QCOMPARE(variantsOfHead(), 3);
        // Starts from the stored article, so it carries the uuid to update. Clearing parentUuid
        // takes effect because the property is named in the update: the count goes from 3 back to
        // 2.
        Article loose = added;
        loose.parentUuid = std::nullopt;
        value(run(PosMwUtils::addArticle(loose, true, {QStringLiteral("parentUuid")})));
        QCOMPARE(variantsOfHead(), 2);

        // One article goes and another comes, so the total is the same as before. An index
        // refreshed only when the number of articles changed would miss the new one, and the tile
        // would come back without its article.
        QVERIFY(!runVoid(PosMwUtils::deleteArticle(added.uuid)));
        const Article other = value(run(PosMwUtils::addArticle(newArticle(QStringLiteral("Перец")), false)));
        Shortcut tile;
        tile.articleUuid = other.uuid;
        tile.name = QStringLiteral("Перец");
        tile.color = QStringLiteral("ffffb703");
        const auto stored = value(run(PosMwUtils::addShortcut(tile)));
        QVERIFY(stored && stored->article);
        QCOMPARE(stored->article->name, QStringLiteral("Перец"));
    }

    void searchWithAPropertyOutsideTheListThrows()
    {
        SearchRequest request = byName(QStringLiteral("x"));
        // Only the property is changed in a request that is otherwise valid, so the 400 can come
        // from nothing else.
        request.filter->conditions.first().property = QStringLiteral("name) OR 1=1 --");
        const auto error = errorOf(run(PosMwUtils::searchArticles(request)));
        QVERIFY(error);
        QCOMPARE(error->statusCode, 400);
        QVERIFY(error->message.contains(QStringLiteral("Unknown search property")));
    }

    void articleIsAddedUpdatedInPartAndDeleted()
    {
        const Article stored = value(run(PosMwUtils::addArticle(newArticle(QStringLiteral("Погача")), false)));
        QVERIFY(!stored.uuid.isEmpty());
        QCOMPARE(stored.articleId, 40); // the next free number
        QCOMPARE(lastRequest().path, QStringLiteral("articles"));

        Article changed = stored;
        // The name is changed but left out of the property list below, so the reply must still say
        // Погача. This shows that an update takes only the properties it names.
        changed.name = QStringLiteral("not sent as a change");
        changed.price = 150;
        changed.qty = 9;
        const Article updated =
            value(run(PosMwUtils::addArticle(changed, true, {QStringLiteral("price"), QStringLiteral("qty")})));
        QCOMPARE(lastRequest().path, QStringLiteral("articles/") + stored.uuid);
        // The names go into the query joined by commas, in the order of the list.
        QCOMPARE(lastRequest().query.toString(), QStringLiteral("properties=price,qty"));
        QCOMPARE(updated.price, 150.0);
        QCOMPARE(updated.qty, 9.0);
        QCOMPARE(updated.name, QStringLiteral("Погача"));

        const auto fetched = value(run(PosMwUtils::getArticleByUuid(stored.uuid)));
        QVERIFY(fetched);
        QCOMPARE(fetched->price, 150.0);

        QVERIFY(!runVoid(PosMwUtils::deleteArticle(stored.uuid)));
        // A missing article is no error for this call: it gives an empty optional, whereas
        // deleting the same uuid again fails.
        QVERIFY(!value(run(PosMwUtils::getArticleByUuid(stored.uuid))));
        QVERIFY(runVoid(PosMwUtils::deleteArticle(stored.uuid))); // 404 now: T throws
    }

    void refusedArticleThrowsTheMiddlewaresMessage()
    {
        Article bad = newArticle(QStringLiteral("Погача"));
        // The only change to an otherwise accepted article, so the refusal is about the tax group.
        bad.taxGroups = {QStringLiteral("Z")};
        const auto error = errorOf(run(PosMwUtils::addArticle(bad, false)));
        QVERIFY(error);
        QCOMPARE(error->message, QStringLiteral("Invalid article"));
    }

    void pathValuesAreOneEncodedSegment()
    {
        QVERIFY(!value(run(PosMwUtils::getArticleByUuid(QStringLiteral("a/b c?d")))));
        QCOMPARE(lastRequest().segments, (QStringList{QStringLiteral("articles"), QStringLiteral("a/b c?d")}));
        QVERIFY(lastRequest().query.isEmpty());
    }

    void nextArticleIdIsTheReplyTextAsItCame()
    {
        QCOMPARE(value(run(PosMwUtils::getNextArticleId())), QStringLiteral("40"));
        // The quotes must survive, which shows that the reply is handed on as text and not parsed
        // as JSON. The failing status after it gives an empty string instead of an exception.
        fault(QStringLiteral("articles/nextId"), 200, QByteArray("\"41\""));
        QCOMPARE(value(run(PosMwUtils::getNextArticleId())), QStringLiteral("\"41\""));
        fault(QStringLiteral("articles/nextId"), 500);
        QCOMPARE(value(run(PosMwUtils::getNextArticleId())), QString());
    }

    // Three outcomes must stay apart: a picture, no picture as an empty optional, and a reply with
    // status 200 and no bytes as an optional that holds an empty array.
    void articleImageRoundTrip()
    {
        const auto drawn = value(run(PosMwUtils::getArticleImage(kBread)));
        QVERIFY(drawn);
        QVERIFY(!QImage::fromData(*drawn).isNull());
        QVERIFY(!value(run(PosMwUtils::getArticleImage(kRoll)))); // 204: no image

        const QByteArray picture = png(qRgb(10, 200, 30));
        QVERIFY(value(run(PosMwUtils::uploadArticleImage(kRoll, picture))));
        QCOMPARE(rec::parse(lastRequest().body), Json({{"imageBase64", picture.toBase64().toStdString()}}));
        QCOMPARE(value(run(PosMwUtils::getArticleImage(kRoll))), picture);
        // The upload sets the time stamp of the article and the deletion below clears it again, so
        // the article itself tells whether it has a picture.
        QVERIFY(value(run(PosMwUtils::getArticleByUuid(kRoll)))->imageLastModified);

        QVERIFY(value(run(PosMwUtils::deleteArticleImage(kRoll))));
        QVERIFY(!value(run(PosMwUtils::getArticleImage(kRoll))));
        QVERIFY(!value(run(PosMwUtils::getArticleByUuid(kRoll)))->imageLastModified);

        // Uploading bad data throws, unlike reading a missing picture, which just gives nothing.
        QVERIFY(errorOf(run(PosMwUtils::uploadArticleImage(kRoll, "not an image"))));
        // Over the cap: refused before it is decoded, and nothing is stored.
        QByteArray oversized = png(qRgb(1, 2, 3));
        // The front part is a valid PNG, followed by 2,097,152 zero bytes, so the length is what
        // sets it apart from the picture accepted above.
        oversized.append(QByteArray(2 * 1024 * 1024, '\0'));
        const auto tooBig = errorOf(run(PosMwUtils::uploadArticleImage(kRoll, oversized)));
        QVERIFY(tooBig);
        // The picture of this article was deleted above, so finding none proves that the refused
        // upload left nothing behind.
        QVERIFY(!value(run(PosMwUtils::getArticleImage(kRoll))));
        QVERIFY(!value(run(PosMwUtils::getArticleImage(QStringLiteral("missing")))));

        // Status 200 with an empty body, as opposed to the 204 of an article without a picture.
        fault(QStringLiteral("articles/") + kRoll + QStringLiteral("/image"), 200, QByteArray());
        const auto empty = value(run(PosMwUtils::getArticleImage(kRoll)));
        QVERIFY(empty);
        QVERIFY(empty->isEmpty());
    }

    void receiptsMoveTheStock()
    {
        const Article bread = *value(run(PosMwUtils::getArticleByUuid(kBread)));
        QCOMPARE(bread.qty, 40.0);
        Invoice bill = Invoice::newBill();
        // Three pieces of bread: the stock must go from 40 to 37.
        Item item = Item::fromArticle(bread, 3);
        bill.items = {item};
        bill.payment = {Payment{bread.price * 3, PaymentType::Cash}};
        Json body = Json::object();
        body["invoiceRequest"] = bill.toJson();
        body["print"] = false;
        // Posts through HttpUtils directly. waitFor runs the event loop until the coroutine is
        // done, so the stock can be read on the next line.
        const HttpResponse response =
            QCoro::waitFor(HttpUtils::postFromApi(PosMwUtils::url(QStringLiteral("invoices")), body));
        QCOMPARE(response.status, 200);
        QCOMPARE(value(run(PosMwUtils::getArticleByUuid(kBread)))->qty, 37.0);

        // The same bill as a proforma must leave the stock at 37; counted as a sale it would give
        // 34. The JSON is built again because the body still holds the bill as it was before the
        // change.
        bill.invoiceType = InvoiceType::Proforma;
        body["invoiceRequest"] = bill.toJson();
        QCOMPARE(QCoro::waitFor(HttpUtils::postFromApi(PosMwUtils::url(QStringLiteral("invoices")), body)).status,
                 200);
        QCOMPARE(value(run(PosMwUtils::getArticleByUuid(kBread)))->qty, 37.0);
    }

    void categoriesAreListedAddedUpdatedAndDeleted()
    {
        const QList<Category> tree = value(run(PosMwUtils::getCategories()));
        QVERIFY(tree.size() >= 7);
        QCOMPARE(tree.at(0).articlesCount, 9);

        Category child;
        child.categoryName = QStringLiteral("Сокови");
        child.parentUuid = kDrinks;
        child.color = QStringLiteral("ff219ebc");
        const Category added = value(run(PosMwUtils::addCategory(child)));
        QVERIFY(added.uuid);
        // Positions count among the children of the same parent, so the new one follows the three
        // already there.
        QCOMPARE(added.position, 4); // after the three drinks categories
        // The two leading digits of ff219ebc are dropped: categories keep no alpha, whereas a tile
        // returns its eight digits as sent.
        QCOMPARE(added.color, QStringLiteral("219ebc"));

        const Category renamed =
            value(run(PosMwUtils::updateCategory(added.copyWith(QStringLiteral("Цеђени сокови")))));
        QCOMPARE(renamed.categoryName, QStringLiteral("Цеђени сокови"));
        QCOMPARE(lastRequest().path, QStringLiteral("articles/categories/") + *added.uuid);

        // A category cannot move below itself.
        Category loop = renamed;
        // The category added above has kDrinks as its parent. Giving kDrinks that child as parent
        // would close a circle, and the update must throw.
        loop.uuid = kDrinks;
        loop.parentUuid = *added.uuid;
        QVERIFY(errorOf(run(PosMwUtils::updateCategory(loop))));

        // A refused deletion gives false instead of throwing, both here and for the category that
        // is already gone two lines below.
        QVERIFY(!value(run(PosMwUtils::deleteCategory(kDrinks)))); // has sub-categories
        QVERIFY(value(run(PosMwUtils::deleteCategory(*added.uuid))));
        QVERIFY(!value(run(PosMwUtils::deleteCategory(*added.uuid))));
    }

    void shortcutsOfTheGridAGroupAndACategory()
    {
        // Without a parent id the call sends no query and gets the top grid. The tiles found here
        // supply the ids for the two calls that follow.
        const QList<Shortcut> top = value(run(PosMwUtils::getShortcuts()));
        QVERIFY(lastRequest().query.isEmpty());
        QCOMPARE(top.size(), 5);
        QCOMPARE(top.at(0).position, 1);
        QCOMPARE(top.at(0).kind(), Shortcut::Kind::Article);
        QCOMPARE(top.at(0).article->uuid, kBread);
        QCOMPARE(top.at(2).kind(), Shortcut::Kind::Group);
        QCOMPARE(top.at(3).kind(), Shortcut::Kind::Category);

        const QList<Shortcut> group = value(run(PosMwUtils::getShortcuts(*top.at(2).id)));
        // The third tile has id 1, so its own id becomes the parentId of the query.
        QCOMPARE(lastRequest().query.toString(), QStringLiteral("parentId=1"));
        QCOMPARE(group.size(), 2);
        QCOMPARE(group.at(0).quantity, 2.0);

        // The tile of a category is opened through the same call as a group, and its entries must
        // arrive with their articles attached.
        const QList<Shortcut> category = value(run(PosMwUtils::getShortcuts(*top.at(3).id)));
        QCOMPARE(category.size(), 4);
        QVERIFY(category.at(0).article);

        QVERIFY(value(run(PosMwUtils::getShortcuts(999))).isEmpty()); // N: 404 gives none
    }

    void shortcutIsAddedMovedAndDeleted()
    {
        Shortcut tile;
        tile.articleUuid = kRoll;
        // Tile 1 is the group, which already holds two tiles, so the new one must get position 3.
        tile.parentId = 1;
        tile.name = QStringLiteral("Кифла");
        tile.color = QStringLiteral("80ffb703");
        tile.quantity = 1;
        const auto added = value(run(PosMwUtils::addShortcut(tile)));
        QVERIFY(added && added->id);
        QCOMPARE(added->position, 3);
        QCOMPARE(added->color, QStringLiteral("80ffb703")); // tiles keep the alpha
        QCOMPARE(added->article->uuid, kRoll);

        Shortcut moved = *added;
        moved.position = 7;
        // Changed on purpose but not named in the property list, so only the position may move,
        // from 3 to 7, and the name stays Кифла.
        moved.name = QStringLiteral("ignored");
        const auto updated = value(run(PosMwUtils::updateShortcuts(moved, {QStringLiteral("position")})));
        QCOMPARE(lastRequest().query.toString(), QStringLiteral("properties=position"));
        QVERIFY(updated);
        QCOMPARE(updated->position, 7);
        QCOMPARE(updated->name, QStringLiteral("Кифла"));

        Shortcut astray = tile;
        astray.parentId = 2; // an article tile holds no tiles
        // A refused tile comes back as an empty optional, not as an exception.
        QVERIFY(!value(run(PosMwUtils::addShortcut(astray))));

        QVERIFY(value(run(PosMwUtils::deleteShortcut(1)))); // the group and its tiles
        // The tile added above lay inside the group, so it went with it and a second deletion
        // finds nothing. Of the five tiles on the top grid four remain.
        QVERIFY(!value(run(PosMwUtils::deleteShortcut(*added->id))));
        QCOMPARE(value(run(PosMwUtils::getShortcuts())).size(), 4);
    }

    void clientsAreSearchedStoredAndDeleted()
    {
        SearchRequest request;
        // The conditions are joined by OR, so a client counts as a hit if either its name contains
        // доо or its cir is 1. The "-" below sorts the names descending, which puts Ресторан
        // first.
        request.filter = Filter{QStringLiteral("OR"),
                                {Condition::like(QStringLiteral("clientName"), QStringLiteral("%доо%")),
                                 Condition::equals(QStringLiteral("cir"), QStringLiteral("1"))}};
        request.order = QList<Order>{Order{QStringLiteral("clientName"), QStringLiteral("-")}};
        const QList<Client> found = value(run(PosMwUtils::searchClients(request)));
        QCOMPARE(found.size(), 3);
        QCOMPARE(found.at(0).clientName, QStringLiteral("Ресторан Тврђава ДОО"));

        // Turns the first hit of the company register into a client. The search must find at least
        // one company, or there is nothing to take. The whole chain is one expression, so the list
        // lives until fromCompany has read the entry.
        Client client = Client::fromCompany(*value(run(PosMwUtils::findCompany([] {
                                                    CompanySearch q;
                                                    q.taxId = QStringLiteral("100200300");
                                                    return q;
                                                }())))->begin());
        // The reply is only tested for success and client is not assigned again, so the uuid used
        // in the path below is one the client already carried.
        QVERIFY(value(run(PosMwUtils::addClient(client, false))));
        QCOMPARE(lastRequest().path, QStringLiteral("clients"));
        client.email = QStringLiteral("info@zorka.example.rs");
        // The flag chooses between adding and updating: false posts to clients, true goes to the
        // path with the client's uuid.
        QVERIFY(value(run(PosMwUtils::addClient(client, true))));
        QCOMPARE(lastRequest().path, QStringLiteral("clients/") + *client.uuid);

        Client nameless = client;
        // A name of blanks only counts as no name: the update is refused and the call gives false.
        nameless.clientName = QStringLiteral("  ");
        QVERIFY(!value(run(PosMwUtils::addClient(nameless, true))));

        QVERIFY(value(run(PosMwUtils::deleteClient(*client.uuid))));
        QVERIFY(!value(run(PosMwUtils::deleteClient(*client.uuid))));
    }

    void companyRegisterSearch_data()
    {
        QTest::addColumn<CompanySearch>("query");
        QTest::addColumn<QStringList>("names"); // "null": no list
        // This local hides the helper function of the same name within this method.
        CompanySearch byName;
        byName.name = QStringLiteral("зорка");
        QTest::newRow("name, letter case ignored")
            << byName << QStringList{QStringLiteral("Млекара Зорка ДОО"), QStringLiteral("Зорка Фарм ДОО")};
        CompanySearch byTax;
        byTax.taxId = QStringLiteral("101205734");
        QTest::newRow("tax id exactly") << byTax << QStringList{QStringLiteral("Дом здравља Нови Сад")};
        // The name alone finds two companies. Adding the registration number of one of them must
        // leave just that one, so the terms are joined by AND.
        CompanySearch both = byName;
        both.registrationId = QStringLiteral("08123457");
        QTest::newRow("every term holds") << both << QStringList{QStringLiteral("Зорка Фарм ДОО")};
        CompanySearch account;
        account.bankAccount = QStringLiteral("205 0000000987654 33");
        QTest::newRow("account, blanks and dashes ignored") << account << QStringList{QStringLiteral("Млекара Зорка ДОО")};
        // The first seven digits of 100200300. A tax id must match in full, unlike the name, where
        // a part is enough.
        CompanySearch partOfTax;
        partOfTax.taxId = QStringLiteral("1002003");
        QTest::newRow("part of a tax id finds nothing") << partOfTax << QStringList{};
        QTest::newRow("no term: no hits") << CompanySearch{} << QStringList{};
    }

    void companyRegisterSearch()
    {
        QFETCH(CompanySearch, query);
        QFETCH(QStringList, names);
        const auto hits = value(run(PosMwUtils::findCompany(query)));
        if (names == QStringList{QStringLiteral("null")}) {
            QVERIFY(!hits);
            return;
        }
        // A search without hits still gives a list, only an empty one. A missing list means that
        // the call failed, as the test of the failure conventions shows.
        QVERIFY(hits);
        QStringList got;
        for (const CompanySearch &hit : *hits)
            got.append(hit.name.value_or(QString()));
        // Compares the names in the order they arrive, so the rows fix the order of the hits as
        // well.
        QCOMPARE(got, names);
    }

    void synchronisationCountsWhatWasTakenOver()
    {
        // The server has a new price for one article and one article more.
        QCOMPARE(value(run(PosMwUtils::fetchAllArticles(true))), 2);
        QCOMPARE(lastRequest().path, QStringLiteral("articles/fetch-all-from-server"));
        QCOMPARE(lastRequest().query.toString(), QStringLiteral("sync=true"));
        QCOMPARE(value(run(PosMwUtils::getArticleByUuid(kRoll)))->price, 28.0);
        QCOMPARE(value(run(PosMwUtils::fetchAllArticles(true))), 0);
        QCOMPARE(value(run(PosMwUtils::fetchAllArticles(false))), 40);
        QVERIFY(lastRequest().query.isEmpty());

        // The same pattern for clients: one is taken over, then all are deleted here, and the full
        // fetch brings back 5.
        QCOMPARE(value(run(PosMwUtils::fetchAllClients(true))), 1);
        QVERIFY(!runVoid(PosMwUtils::deleteAllClients()));
        QVERIFY(value(run(PosMwUtils::searchClients(SearchRequest{}))).isEmpty());
        QCOMPARE(value(run(PosMwUtils::fetchAllClients(false))), 5);

        // What the device sends is what the server then holds.
        Article extra = newArticle(QStringLiteral("Ђеврек"));
        // The 40 articles and this one make 41. They are sent to the server before the local ones
        // are deleted, and the deletion does not reach the server, so the full fetch returns 41.
        value(run(PosMwUtils::addArticle(extra, false)));
        QVERIFY(!runVoid(PosMwUtils::sendAllToServer()));
        QVERIFY(value(run(PosMwUtils::deleteAllArticles())));
        QVERIFY(value(run(PosMwUtils::searchArticles(SearchRequest{}))).isEmpty());
        QCOMPARE(value(run(PosMwUtils::fetchAllArticles(false))), 41);

        // The server's categories match those already held, so there is nothing to take over.
        QCOMPARE(value(run(PosMwUtils::fetchAllCategories(true))), 0);
        QVERIFY(!runVoid(PosMwUtils::sendAllCategoriesToServer()));
        QVERIFY(value(run(PosMwUtils::deleteAllCategories())));
        QVERIFY(value(run(PosMwUtils::getCategories())).isEmpty());
        QVERIFY(!runVoid(PosMwUtils::sendAllClientsToServer()));
    }

    void fetchReplyWithoutCountFails()
    {
        // A valid JSON reply is not enough: here count is missing, and in the second fault it is
        // the string "3" instead of a number. Both must end in an exception, and the test accepts
        // any kind.
        fault(QStringLiteral("articles/fetch-all-from-server"), 200, QByteArray(R"({"total":3})"));
        QVERIFY(std::holds_alternative<std::exception_ptr>(run(PosMwUtils::fetchAllArticles(false))));
        fault(QStringLiteral("clients/fetch-all-from-server"), 200, QByteArray(R"({"count":"3"})"));
        QVERIFY(std::holds_alternative<std::exception_ptr>(run(PosMwUtils::fetchAllClients(false))));
    }

    void failureConventions()
    {
        // T: the middleware's record, or the body text with the HTTP status.
        fault(QStringLiteral("articles/categories"), 503, QByteArray("<html>down</html>"));
        auto error = errorOf(run(PosMwUtils::getCategories()));
        QVERIFY(error);
        QCOMPARE(error->message, QStringLiteral("<html>down</html>"));
        QCOMPARE(error->statusCode, 503);
        // Here the body is a record of its own, and its statusCode 1500 wins over the HTTP status
        // 400.
        fault(QStringLiteral("clients/search"), 400, QByteArray(R"({"message":"x","statusCode":1500})"));
        error = errorOf(run(PosMwUtils::searchClients(SearchRequest{})));
        QVERIFY(error);
        QCOMPARE(error->message, QStringLiteral("x"));
        QCOMPARE(error->statusCode, 1500);
        // N and B: nothing, false.
        fault(QStringLiteral("articles/shortcuts"), 500);
        QVERIFY(value(run(PosMwUtils::getShortcuts())).isEmpty());
        fault(QStringLiteral("companies"), 500);
        QVERIFY(!value(run(PosMwUtils::findCompany(CompanySearch{}))));
        fault(QStringLiteral("clients"), 500);
        QVERIFY(!value(run(PosMwUtils::addClient(Client{}, false))));

        // A middleware that does not answer: T carries "Error: " and 500.
        HttpUtils::setBaseUrl(QStringLiteral("http://127.0.0.1:1/"));
        error = errorOf(run(PosMwUtils::getCategories()));
        // Restored before the checks, because a failing QVERIFY leaves the method at once and
        // later tests would keep the dead address.
        HttpUtils::setBaseUrl(m_standin.baseUrl().toString());
        QVERIFY(error);
        QVERIFY(error->message.startsWith(QStringLiteral("Error: ")));
        QCOMPARE(error->statusCode, 500);
    }
};

QTEST_GUILESS_MAIN(TstPosMwCatalogue)
#include "tst_pos_mw_catalogue.moc"
