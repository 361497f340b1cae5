/*
 * Checks how shortcut, search request, order, client and company search records are read from and
 * written to JSON, and which payment icon or suffix image a sale gets. Most tests come in pairs: a
 * _data slot fills a table, and the slot of the same name fetches the columns by name and runs
 * once per row. Written JSON is compared as text, so key order, explicit nulls and number form
 * such as 2.0 are part of the contract. Input of a wrong type or without a required key must end
 * in a JsonReadError instead of a default. The class holds no fields, so tests pass no values to
 * each other.
 */
#include "core/models/api_request/search_request.h"
#include "core/models/client.h"
#include "core/models/company_search.h"
#include "core/rules/payment_type_icons.h"
#include "core/models/json_rules.h"
#include "core/models/shortcut.h"
#include "support/test_support.h"

#include <QSvgRenderer>
#include <QTest>
#include <QUuid>

namespace {

using testing_support::roundTrip;

// Parsing and reading happen in one expression, so a throw from either step reaches the caller.
// clientBadReadsFail relies on this when it wraps the whole call.
Client readClient(const QByteArray &json)
{
    return Client::fromJson(rec::parseObject(json));
}

// Builds a search hit that differs between rows in the budget id alone, so a changed client number
// or cir in companyHitBecomesClient can come from nothing else. The tax id and registration id
// have different digits, which exposes a mix-up of the two.
CompanySearch hit(const char *budgetId)
{
    CompanySearch c;
    c.name = QStringLiteral("Пекара Зора");
    c.address = QStringLiteral("Главна 1");
    c.city = QStringLiteral("Нови Сад");
    c.taxId = QStringLiteral("101234567");
    c.registrationId = QStringLiteral("07654321");
    // A null pointer leaves the optional unset, while "" stores an empty string. Both inputs have
    // a row of their own and must lead to the same client.
    if (budgetId)
        c.budgetId = QString::fromUtf8(budgetId);
    return c;
}

} // namespace

// QtTest finds the tests through the meta-object, so each one must stay a private slot. A table
// function is tied to its test purely by the suffix _data; renaming one without the other leaves
// the test without its rows.
class TestCatalogueRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortcutRoundTrip_data();
    void shortcutRoundTrip();
    void shortcutBadReadsFail_data();
    void shortcutBadReadsFail();
    void shortcutKeepsNestedArticleButNeverSendsIt();
    void shortcutKindFollowsArticleAndUuid_data();
    void shortcutKindFollowsArticleAndUuid();

    void searchRequestWrites_data();
    void searchRequestWrites();
    void orderReadsWithDefaults_data();
    void orderReadsWithDefaults();

    void clientRoundTrip_data();
    void clientRoundTrip();
    void clientCirReading_data();
    void clientCirReading();
    void clientBadReadsFail_data();
    void clientBadReadsFail();
    void companySearchQueryWritesAllKeys();
    void companyHitBecomesClient_data();
    void companyHitBecomesClient();

    void paymentIconsExistForEveryType();
    void suffixImageOnlyForGatewaySales_data();
    void suffixImageOnlyForGatewaySales();
    void suffixImageFollowsTheBillAndTerminalSettings();
};

void TestCatalogueRecords::shortcutRoundTrip_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // The keys come in shuffled and must go out in the record's own order, starting with id. The
    // quantity is held as a real number, so an integer 2 is accepted and written back as 2.0,
    // while id, parentId and position stay integers.
    QTest::newRow("all keys out of order, integer quantity widened")
        << R"({"quantity":2,"imageUrl":"img/1.png","color":"80ff0000","name":"Кафа",)"
           R"("position":3,"parentId":7,"articleUuid":"a-1","id":12})"
        << R"({"id":12,"articleUuid":"a-1","parentId":7,"position":3,"name":"Кафа",)"
           R"("color":"80ff0000","imageUrl":"img/1.png","quantity":2.0})";
    // A key that was absent on reading is written as null, not left out.
    QTest::newRow("empty object: eight nulls")
        << "{}"
        << R"({"id":null,"articleUuid":null,"parentId":null,"position":null,"name":null,)"
           R"("color":null,"imageUrl":null,"quantity":null})";
    // An empty articleUuid must survive as "" and not turn into null, because kind() tells a group
    // from a shortcut of no kind by exactly this difference.
    QTest::newRow("real quantity, group tile")
        << R"({"id":1,"articleUuid":"","quantity":0.5})"
        << R"({"id":1,"articleUuid":"","parentId":null,"position":null,"name":null,)"
           R"("color":null,"imageUrl":null,"quantity":0.5})";
}

void TestCatalogueRecords::shortcutRoundTrip()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(roundTrip<Shortcut>(json), expected);
}

// Values are not converted between JSON types. The text "2" is no quantity, and 1.0 is no id even
// though it is a whole number. The opposite direction, an integer where a real number is expected,
// is allowed, as the round trip shows.
void TestCatalogueRecords::shortcutBadReadsFail_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("quantity as text") << QByteArray(R"({"quantity":"2"})");
    QTest::newRow("id with fraction") << QByteArray(R"({"id":1.0})");
    QTest::newRow("colour a number") << QByteArray(R"({"color":255})");
    // A broken nested record fails the whole shortcut; it is not dropped to leave a shortcut
    // without an article. This article lacks just the price that the readable one in the next test
    // has.
    QTest::newRow("nested article without price")
        << QByteArray(R"({"article":{"uuid":"a","status":1,"name":"x","taxGroups":[]}})");
    QTest::newRow("article not an object") << QByteArray(R"({"article":"a-1"})");
}

void TestCatalogueRecords::shortcutBadReadsFail()
{
    QFETCH(QByteArray, json);
    // The macro fails when nothing is thrown and also when another exception type arrives, so the
    // error type is fixed along with the refusal.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, Shortcut::fromJson(rec::parseObject(json)));
}

// The nested article is for reading alone: its fields are available after fromJson, but toJson
// leaves the key out and keeps articleUuid as the link. The price is given as the text "80" and
// read as 80.0, so the article is more lenient here than the shortcut is with its own quantity.
void TestCatalogueRecords::shortcutKeepsNestedArticleButNeverSendsIt()
{
    const Shortcut s = Shortcut::fromJson(rec::parseObject(
        R"({"id":4,"articleUuid":"a-9","article":{"uuid":"a-9","status":1,"name":"Чај",)"
        R"("price":"80","taxGroups":["Ђ"]}})"));
    // QVERIFY returns from the test when it fails, so the dereferences below are not reached with
    // an unset article.
    QVERIFY(s.article);
    QCOMPARE(s.article->name, QStringLiteral("Чај"));
    QCOMPARE(s.article->price, 80.0);
    QVERIFY(!s.quantity);
    QVERIFY(!s.toJson().contains("article"));
}

// The order of the decision matters: a nested article comes first, then a filled articleUuid means
// a category, an empty one a group, and with neither there is no kind.
void TestCatalogueRecords::shortcutKindFollowsArticleAndUuid_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("kind"); // -1: none
    const QByteArray article = R"("article":{"uuid":"a","status":1,"name":"x","price":1,"taxGroups":[]})";
    // The empty uuid alone would make this a group, so the row fails if the uuid is looked at
    // before the article.
    QTest::newRow("article wins over empty uuid")
        << QByteArray("{\"articleUuid\":\"\"," + article + "}") << int(Shortcut::Kind::Article);
    QTest::newRow("uuid without article: category")
        << QByteArray(R"({"articleUuid":"c-1"})") << int(Shortcut::Kind::Category);
    QTest::newRow("empty uuid: group") << QByteArray(R"({"articleUuid":""})") << int(Shortcut::Kind::Group);
    QTest::newRow("neither") << QByteArray("{}") << -1;
}

void TestCatalogueRecords::shortcutKindFollowsArticleAndUuid()
{
    QFETCH(QByteArray, json);
    QFETCH(int, kind);
    const auto got = Shortcut::fromJson(rec::parseObject(json)).kind();
    // An unset kind is mapped to -1 so that both outcomes fit one int column. This works as long
    // as no enumerator has that value.
    QCOMPARE(got ? int(*got) : -1, kind);
}

void TestCatalogueRecords::searchRequestWrites_data()
{
    QTest::addColumn<SearchRequest>("request");
    QTest::addColumn<QString>("expected");

    // The unset members are treated differently: filter and limit are written as null, but the
    // order key is left out.
    QTest::newRow("nothing set") << SearchRequest{} << R"({"filter":null,"limit":null})";

    // Condition values are text, also for ids and codes. "0042" must keep its leading zeros, which
    // a number would lose.
    SearchRequest onlyFilter;
    onlyFilter.filter = Filter{QStringLiteral("OR"),
                               {Condition::equals(QStringLiteral("articleId"), QStringLiteral("42")),
                                Condition::equals(QStringLiteral("gtin"), QStringLiteral("0042"))}};
    QTest::newRow("filter only: no order key, limit null")
        << onlyFilter
        << R"({"filter":{"type":"OR","conditions":[{"property":"articleId","op":"==","value":"42"},)"
           R"({"property":"gtin","op":"==","value":"0042"}]},"limit":null})";

    // The type is left at the filter's default here, and the expected text shows that this default
    // is "AND".
    SearchRequest variants;
    variants.filter = Filter{};
    variants.filter->conditions = {Condition::equals(QStringLiteral("parentUuid"), QStringLiteral("h-1")),
                                   Condition::equals(QStringLiteral("sellable"), QStringLiteral("1"))};
    variants.order = QList<Order>{Order{QStringLiteral("name"), QStringLiteral("+")}};
    QTest::newRow("variants of a head, sellable only")
        << variants
        << R"({"filter":{"type":"AND","conditions":[{"property":"parentUuid","op":"==","value":"h-1"},)"
           R"({"property":"sellable","op":"==","value":"1"}]},"order":[{"property":"name","direction":"+"}],)"
           R"("limit":null})";

    // Covers the shorter forms. A null check is written without a value key, and an Order given
    // just a property gets the direction "+". Orders keep their list sequence, so name descending
    // is written ahead of articleId ascending.
    SearchRequest list;
    list.filter = Filter{QStringLiteral("AND"),
                         {Condition::isNull(QStringLiteral("parentUuid")),
                          Condition::like(QStringLiteral("name"), QStringLiteral("%хле%"))}};
    list.order = QList<Order>{Order{QStringLiteral("name"), QStringLiteral("-")}, Order{QStringLiteral("articleId")}};
    list.limit = 500;
    QTest::newRow("IS_NULL without value, pattern, two orders, limit")
        << list
        << R"({"filter":{"type":"AND","conditions":[{"property":"parentUuid","op":"IS_NULL"},)"
           R"({"property":"name","op":"~","value":"%хле%"}]},"order":[{"property":"name","direction":"-"},)"
           R"({"property":"articleId","direction":"+"}],"limit":500})";

    // Set but empty is not the same as unset for the filter: it becomes an object with its type
    // and no conditions key, where the unset filter gave null. For the order list there is no
    // difference, as both forms leave the key out.
    SearchRequest empty;
    empty.filter = Filter{};
    empty.order = QList<Order>{};
    QTest::newRow("empty filter and empty order list")
        << empty << R"({"filter":{"type":"AND"},"limit":null})";
}

void TestCatalogueRecords::searchRequestWrites()
{
    QFETCH(SearchRequest, request);
    QFETCH(QString, expected);
    QCOMPARE(rec::dumpText(request.toJson()), expected);
}

// Absent and null are equal here: either one gives the property "uuid" and the direction "+". The
// last row makes sure given values are kept and that property is written first.
void TestCatalogueRecords::orderReadsWithDefaults_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty object") << "{}" << R"({"property":"uuid","direction":"+"})";
    QTest::newRow("nulls") << R"({"property":null,"direction":null})" << R"({"property":"uuid","direction":"+"})";
    QTest::newRow("both, reversed") << R"({"direction":"-","property":"name"})"
                                    << R"({"property":"name","direction":"-"})";
}

void TestCatalogueRecords::orderReadsWithDefaults()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(roundTrip<Order>(json), expected);
}

void TestCatalogueRecords::clientRoundTrip_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // Where both spellings of a key are present, the snake_case value is taken: "Пекара" replaces
    // "Стари" and "07654321" replaces "9". Writing uses the camelCase spelling. The cir value 1 is
    // written as true, and the discount 10 as 10.0.
    QTest::newRow("snake_case wins; integer discount widened")
        << R"({"defaultDiscount":10,"externalId":"x-1","cir":1,"identificationNumber":"9",)"
           R"("identification_number":"07654321","phone":"021","email":"a@b.rs","city":"Нови Сад",)"
           R"("street":"Главна 1","clientNumber":"10:1","client_number":"10:101234567",)"
           R"("clientName":"Стари","client_name":"Пекара","status":1,"uuid":"c-1"})"
        << R"({"uuid":"c-1","status":1,"clientName":"Пекара","clientNumber":"10:101234567",)"
           R"("street":"Главна 1","city":"Нови Сад","email":"a@b.rs","phone":"021",)"
           R"("identificationNumber":"07654321","cir":true,"externalId":"x-1","defaultDiscount":10.0})";
    // A null under the snake_case key counts as not given, so clientName is used. On writing, cir
    // is the exception among the absent keys: it is a plain bool and gives false where the others
    // give null.
    QTest::newRow("camelCase only, snake null; nulls written")
        << R"({"status":2,"client_name":null,"clientName":"Купац"})"
        << R"({"uuid":null,"status":2,"clientName":"Купац","clientNumber":null,"street":null,)"
           R"("city":null,"email":null,"phone":null,"identificationNumber":null,"cir":false,)"
           R"("externalId":null,"defaultDiscount":null})";
}

void TestCatalogueRecords::clientRoundTrip()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(roundTrip<Client>(json), expected);
}

// The number rule is "equal to 1", not "non-zero": 2 reads as false. Null is accepted and means
// false.
void TestCatalogueRecords::clientCirReading_data()
{
    QTest::addColumn<QByteArray>("cir");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("2") << QByteArray("2") << false;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("null") << QByteArray("null") << false;
}

void TestCatalogueRecords::clientCirReading()
{
    QFETCH(QByteArray, cir);
    QFETCH(bool, expected);
    // The bytes are spliced in without quotes, so the parser sees the bare tokens 1, true or null
    // and not strings.
    QCOMPARE(readClient(R"({"status":1,"clientName":"x","cir":)" + cir + "}").cir, expected);
    // An absent key must mean false too. This does not depend on the row and is simply repeated
    // with each one.
    QCOMPARE(readClient(R"({"status":1,"clientName":"x"})").cir, false);
}

// A status and a name are required; the other keys may be missing but not mistyped.
void TestCatalogueRecords::clientBadReadsFail_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no status") << QByteArray(R"({"clientName":"x"})");
    QTest::newRow("no name") << QByteArray(R"({"status":1})");
    // Having the keys is not enough: null in both spellings leaves the client without a name, and
    // the read fails.
    QTest::newRow("names both null") << QByteArray(R"({"status":1,"client_name":null,"clientName":null})");
    // Reading 1 as true does not extend to the text "1" or to the real number 1.0 in the next row.
    QTest::newRow("cir as text") << QByteArray(R"({"status":1,"clientName":"x","cir":"1"})");
    QTest::newRow("cir a real number") << QByteArray(R"({"status":1,"clientName":"x","cir":1.0})");
    QTest::newRow("discount as text") << QByteArray(R"({"status":1,"clientName":"x","defaultDiscount":"5"})");
    // A wrong type in an optional key fails the read; it is not treated as if the key were absent.
    QTest::newRow("snake number mistyped") << QByteArray(R"({"status":1,"clientName":"x","client_number":10})");
}

void TestCatalogueRecords::clientBadReadsFail()
{
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, readClient(json));
}

void TestCatalogueRecords::companySearchQueryWritesAllKeys()
{
    CompanySearch query;
    query.taxId = QStringLiteral("101234567");
    // A query with one criterion still writes all seven keys, with null for those not set.
    QCOMPARE(rec::dumpText(query.toJson()),
             QStringLiteral(R"({"name":null,"address":null,"city":null,"taxId":"101234567",)"
                            R"("registrationId":null,"budgetId":null,"bankAccount":null})"));
    // Keys given in reverse come out in the fixed order, and the empty budgetId stays "" where an
    // unset one would be null.
    QCOMPARE(roundTrip<CompanySearch>(
                 R"({"bankAccount":"160-1","budgetId":"","registrationId":"7","taxId":"1","city":"Ц",)"
                 R"("address":"А","name":"Н"})"),
             QStringLiteral(R"({"name":"Н","address":"А","city":"Ц","taxId":"1","registrationId":"7",)"
                            R"("budgetId":"","bankAccount":"160-1"})"));
    // The tax id is text by contract, so a number is refused even though its digits would be
    // readable.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, CompanySearch::fromJson(rec::parseObject(R"({"taxId":1})")));
}

void TestCatalogueRecords::companyHitBecomesClient_data()
{
    QTest::addColumn<CompanySearch>("company");
    QTest::addColumn<QString>("hitNumber");
    QTest::addColumn<bool>("cir");
    // With a budget id the number is the prefix 12, the tax id and the budget id, joined by
    // colons. Without one, or with an empty one, it is the prefix 10 and the tax id, and cir is
    // false.
    QTest::newRow("budget user") << hit("12345") << "12:101234567:12345" << true;
    QTest::newRow("empty budget id") << hit("") << "10:101234567" << false;
    QTest::newRow("no budget id") << hit(nullptr) << "10:101234567" << false;
}

// Compares the two ways from a company to a client. client() leaves the uuid unset and builds the
// number from the budget id if there is one; fromCompany() assigns a uuid and uses the short
// number. For the budget user they give "12:101234567:12345" and "10:101234567", so one cannot
// stand in for the other.
void TestCatalogueRecords::companyHitBecomesClient()
{
    QFETCH(CompanySearch, company);
    QFETCH(QString, hitNumber);
    QFETCH(bool, cir);

    const Client fromHit = company.client();
    QVERIFY(!fromHit.uuid);
    QCOMPARE(fromHit.clientNumber, hitNumber);

    const Client fromCompany = Client::fromCompany(company);
    QVERIFY(fromCompany.uuid);
    // The uuid must parse and be of the random kind; text that is no uuid would give a null QUuid
    // and fail here.
    QCOMPARE(QUuid::fromString(*fromCompany.uuid).version(), QUuid::Random);
    QCOMPARE(fromCompany.clientNumber, QStringLiteral("10:101234567"));

    // Apart from uuid and number the two clients agree. Note that identificationNumber is filled
    // from the registration id, not from the tax id, and that cir follows the budget id in both,
    // even where the number does not show it.
    for (const Client &c : {fromHit, fromCompany}) {
        QCOMPARE(c.status, 1);
        QCOMPARE(c.clientName, QStringLiteral("Пекара Зора"));
        QCOMPARE(c.street, QStringLiteral("Главна 1"));
        QCOMPARE(c.city, QStringLiteral("Нови Сад"));
        QCOMPARE(c.identificationNumber, QStringLiteral("07654321"));
        QCOMPARE(c.cir, cir);
        QVERIFY(!c.email && !c.phone && !c.externalId && !c.defaultDiscount);
    }
    // A second call with the same company must give another uuid, so the uuid is not derived from
    // the company's data.
    QVERIFY(Client::fromCompany(company).uuid != fromCompany.uuid);
}

// Walks allPaymentTypes(), so a type added to that list is checked without a change here and needs
// its own readable SVG.
void TestCatalogueRecords::paymentIconsExistForEveryType()
{
    QSet<QString> seen;
    for (PaymentType type : allPaymentTypes()) {
        const QString path = getIcons(type);
        QVERIFY2(QSvgRenderer(path).isValid(), qPrintable(path));
        seen.insert(path);
    }
    // The set drops repeated paths, so equal sizes prove that no two payment types share an icon.
    QCOMPARE(seen.size(), qsizetype(allPaymentTypes().size()));
    QCOMPARE(getIcons(PaymentType::Voucher), QStringLiteral(":/assets/images/payment/voucher.svg"));
    QCOMPARE(getIcons(PaymentType::Other), QStringLiteral(":/assets/images/payment/other.svg"));
}

// The rows after the two instant sales each change one value of the first row, so a failing row
// points to the condition that broke. Normal and advance invoices show the image; proforma and
// training ones do not.
void TestCatalogueRecords::suffixImageOnlyForGatewaySales_data()
{
    QTest::addColumn<PaymentType>("payment");
    QTest::addColumn<InvoiceType>("invoice");
    QTest::addColumn<TransactionType>("transaction");
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<bool>("shown");
    using P = PaymentType;
    using I = InvoiceType;
    using T = TransactionType;
    QTest::newRow("instant, normal sale") << P::MobileMoney << I::Normal << T::Sale << true << true;
    QTest::newRow("instant, advance sale") << P::MobileMoney << I::Advance << T::Sale << true << true;
    QTest::newRow("card") << P::Card << I::Normal << T::Sale << true << false;
    QTest::newRow("proforma") << P::MobileMoney << I::Proforma << T::Sale << true << false;
    QTest::newRow("training") << P::MobileMoney << I::Training << T::Sale << true << false;
    QTest::newRow("refund") << P::MobileMoney << I::Normal << T::Refund << true << false;
    QTest::newRow("no gateway") << P::MobileMoney << I::Normal << T::Sale << false << false;
}

void TestCatalogueRecords::suffixImageOnlyForGatewaySales()
{
    QFETCH(PaymentType, payment);
    QFETCH(InvoiceType, invoice);
    QFETCH(TransactionType, transaction);
    QFETCH(bool, gateway);
    QFETCH(bool, shown);
    const auto image = paymentSuffixImage(payment, invoice, transaction, gateway);
    QCOMPARE(bool(image), shown);
    // A path alone is not enough: when an image is expected, it must also load as an SVG.
    if (image)
        QVERIFY(QSvgRenderer(*image).isValid());
}

// Here the conditions come from a bill and the terminal settings instead of separate arguments.
// The first check needs a new bill to start as a sale of a type that shows the image; the later
// checks then take away one condition at a time.
void TestCatalogueRecords::suffixImageFollowsTheBillAndTerminalSettings()
{
    Invoice bill = Invoice::newBill();
    std::optional<Json> settings
        = Json::parse(R"({"zelpUrl":"","zelpTerminalId":"","zelpTerminalApiKey":""})");
    QVERIFY(getSuffixImage(PaymentType::MobileMoney, bill, settings));
    QVERIFY(!getSuffixImage(PaymentType::Card, bill, settings));

    bill.transactionType = TransactionType::Refund;
    QVERIFY(!getSuffixImage(PaymentType::MobileMoney, bill, settings));
    // Back to a sale, so that the two checks below can fail because of the settings alone.
    bill.transactionType = TransactionType::Sale;

    // Two keys are filled and one is null, which is enough to count as no gateway. Settings that
    // are not there at all give the same result below.
    settings = Json::parse(R"({"zelpUrl":"https://z","zelpTerminalId":"7","zelpTerminalApiKey":null})");
    QVERIFY(!getSuffixImage(PaymentType::MobileMoney, bill, settings));
    settings.reset();
    QVERIFY(!getSuffixImage(PaymentType::MobileMoney, bill, settings));
}

// Starts a QCoreApplication without a GUI, so tests added here cannot create widgets or windows.
QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
