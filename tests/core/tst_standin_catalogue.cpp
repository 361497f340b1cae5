// The stand-in's catalogue search, stock moves and images, without HTTP.
#include "standin_catalogue.h"
#include "standin_state.h"

#include "core/models/json_rules.h"
#include "support/test_support.h"

#include <QImage>
#include <QTest>

namespace {

// Edge cases are built into these four records: parentUuid is null in u1 but absent in u2, gtin is
// null in u3 but absent in u4, and article numbers 42 and 420 share a prefix. Uuid order equals
// list order, so a row meant to prove sorting has to expect some other order.
const Json kRecords = Json::parse(R"([
    {"uuid":"u1","articleId":1,"name":"Хлеб бели","gtin":"0042","price":65.0,"sellable":true,"parentUuid":null},
    {"uuid":"u2","articleId":42,"name":"хлеб црни","gtin":"860","price":95.5,"sellable":false},
    {"uuid":"u3","articleId":7,"name":"Ђеврек","gtin":null,"price":30.0,"sellable":true,"parentUuid":"u1"},
    {"uuid":"u4","articleId":420,"name":"Кифла 100%","price":25.0,"sellable":true,"parentUuid":"u1"}
])");

// Reduces hits to their uuids in result order, so one list comparison checks both selection and
// sorting. A hit without a text uuid makes at() or get() throw instead of being skipped.
QStringList uuidsOf(const Json &hits)
{
    QStringList out;
    for (const Json &hit : hits)
        out.append(QString::fromStdString(hit.at("uuid").get<std::string>()));
    return out;
}

} // namespace

// Qt Test runs each _data slot before its namesake and then calls the namesake once per row. The
// pairing is by name alone, so renaming one half without the other leaves the test without its
// rows. Because Q_OBJECT sits in a .cpp file, the moc include at the end is required.
class TstStandinCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchSelectsOrdersAndLimits_data();
    void searchSelectsOrdersAndLimits();
    void searchRefusesWhatItCannotRead_data();
    void searchRefusesWhatItCannotRead();
    void likePattern_data();
    void likePattern();
    void receiptsMoveStockOfNormalReceiptsOnly();
    void articleImageIsAPng();
    void storedFormsReadLikeTheMiddleware_data();
    void storedFormsReadLikeTheMiddleware();
};

void TstStandinCatalogue::searchSelectsOrdersAndLimits_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no filter: all, list order") << "{}" << QStringList{"u1", "u2", "u3", "u4"};
    // A filter without conditions excludes nothing, and a null limit means no limit, unlike the
    // limit of 0 further down.
    QTest::newRow("empty conditions: all")
        << R"({"filter":{"type":"AND"},"limit":null})" << QStringList{"u1", "u2", "u3", "u4"};
    QTest::newRow("== on text")
        << R"({"filter":{"type":"AND","conditions":[{"property":"gtin","op":"==","value":"0042"}]}})"
        << QStringList{"u1"};
    // The stored value is the number 42 and the request carries the text "42"; u4 with 420 must
    // stay out, so this is equality and not a prefix test.
    QTest::newRow("== on a number, as text")
        << R"({"filter":{"type":"AND","conditions":[{"property":"articleId","op":"==","value":"42"}]}})"
        << QStringList{"u2"};
    QTest::newRow("== on a real number")
        << R"({"filter":{"type":"AND","conditions":[{"property":"price","op":"==","value":"95.5"}]}})"
        << QStringList{"u2"};
    QTest::newRow("== on a truth value with 1")
        << R"({"filter":{"type":"AND","conditions":[{"property":"sellable","op":"==","value":"1"}]}})"
        << QStringList{"u1", "u3", "u4"};
    // The second condition finds u1 and the first finds u2, yet u1 comes first: hits keep list
    // order, not the order of the conditions.
    QTest::newRow("OR of number and barcode")
        << R"({"filter":{"type":"OR","conditions":[{"property":"articleId","op":"==","value":"42"},)"
           R"({"property":"gtin","op":"==","value":"0042"}]}})"
        << QStringList{"u1", "u2"};
    QTest::newRow("AND of variant and sellable")
        << R"({"filter":{"type":"AND","conditions":[{"property":"parentUuid","op":"==","value":"u1"},)"
           R"({"property":"sellable","op":"==","value":"1"}]}})"
        << QStringList{"u3", "u4"};
    QTest::newRow("~ ignores letter case, Cyrillic too")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"~","value":"%ХЛЕБ%"}]}})"
        << QStringList{"u1", "u2"};
    QTest::newRow("~ prefix on a number")
        << R"({"filter":{"type":"AND","conditions":[{"property":"articleId","op":"~","value":"42%"}]}})"
        << QStringList{"u2", "u4"};
    QTest::newRow("~ without % is a whole match")
        << R"({"filter":{"type":"AND","conditions":[{"property":"articleId","op":"~","value":"42"}]}})"
        << QStringList{"u2"};
    QTest::newRow("IS_NULL: absent and null alike")
        << R"({"filter":{"type":"AND","conditions":[{"property":"parentUuid","op":"IS_NULL"}]}})"
        << QStringList{"u1", "u2"};
    // Read as a regular expression, ".*" would hit all four names; read literally it hits none.
    QTest::newRow("pattern characters are data")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"~","value":".*"}]}})"
        << QStringList{};
    QTest::newRow("order by name, Serbian collation, descending")
        << R"({"order":[{"property":"name","direction":"-"}]})" << QStringList{"u2", "u1", "u4", "u3"};
    // The first key puts u1 and u2, which have no parent, ahead of u3 and u4. The second key then
    // sorts inside each group by descending number: 42 before 1, and 420 before 7.
    QTest::newRow("order by two keys, nulls first")
        << R"({"order":[{"property":"parentUuid","direction":"+"},{"property":"articleId","direction":"-"}]})"
        << QStringList{"u2", "u1", "u4", "u3"};
    QTest::newRow("order without property sorts by uuid")
        << R"({"order":[{"direction":"-"}]})" << QStringList{"u4", "u3", "u2", "u1"};
    // The cheapest two are u4 at 25 and u3 at 30. Cutting to two before sorting would have kept u1
    // and u2 instead.
    QTest::newRow("limit after order")
        << R"({"order":[{"property":"price","direction":"+"}],"limit":2})" << QStringList{"u4", "u3"};
    QTest::newRow("limit 0") << R"({"limit":0})" << QStringList{};
}

void TstStandinCatalogue::searchSelectsOrdersAndLimits()
{
    QFETCH(QString, request);
    QFETCH(QStringList, expected);
    QString error;
    const auto hits = standin_catalogue::search(kRecords, rec::parse(request.toUtf8()),
                                                standin_catalogue::articleProperties(), &error);
    // Leaves the test when the search was refused, so the dereference below is reached only with a
    // result. An empty list is still a result, as the limit 0 row needs.
    QVERIFY2(hits, qPrintable(error));
    QCOMPARE(uuidsOf(*hits), expected);
}

void TstStandinCatalogue::searchRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("not an object") << "[]";
    QTest::newRow("unknown property")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name; DROP","op":"==","value":"x"}]}})";
    // taxGroups is a field that articles do carry, but it is not among articleProperties(), so a
    // filter on it is refused rather than matching nothing.
    QTest::newRow("property outside the list")
        << R"({"filter":{"type":"AND","conditions":[{"property":"taxGroups","op":"==","value":"x"}]}})";
    QTest::newRow("unknown operator")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"LIKE","value":"x"}]}})";
    // A missing value is an error for ==, whereas IS_NULL in the table above works without one.
    QTest::newRow("== without value")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"=="}]}})";
    QTest::newRow("value an object")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"~","value":{"a":1}}]}})";
    // The type is checked even when there are no conditions for it to combine.
    QTest::newRow("filter type XOR") << R"({"filter":{"type":"XOR"}})";
    QTest::newRow("unknown order property") << R"({"order":[{"property":"secret"}]})";
    QTest::newRow("order direction up") << R"({"order":[{"property":"name","direction":"up"}]})";
    QTest::newRow("negative limit") << R"({"limit":-1})";
    QTest::newRow("real limit") << R"({"limit":2.5})";
}

void TstStandinCatalogue::searchRefusesWhatItCannotRead()
{
    QFETCH(QString, request);
    QString error;
    QVERIFY(!standin_catalogue::search(kRecords, rec::parse(request.toUtf8()),
                                       standin_catalogue::articleProperties(), &error));
    // A refusal must also explain itself: an empty result with no error text fails here.
    QVERIFY(!error.isEmpty());
}

void TstStandinCatalogue::likePattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    // The percent signs in the pattern are wildcards, while the one in the text is an ordinary
    // character that the trailing wildcard covers.
    QTest::newRow("both ends") << "Млеко 2,8%" << "%ЛЕК%" << true;
    QTest::newRow("suffix") << "Млеко" << "%ко" << true;
    QTest::newRow("suffix miss") << "Млеко" << "%кох" << false;
    QTest::newRow("pieces in order") << "abcdef" << "a%c%f" << true;
    // After "d" is found only "ef" remains, so the "c" that stands earlier in the text cannot be
    // used.
    QTest::newRow("pieces out of order") << "abcdef" << "a%d%c" << false;
    // Prefix "ab" and suffix "ba" need at least four characters between them; the middle "b" of
    // "aba" may not count for both.
    QTest::newRow("overlap of prefix and suffix") << "aba" << "ab%ba" << false;
    QTest::newRow("only %") << "anything" << "%" << true;
    // A wildcard also matches zero characters.
    QTest::newRow("empty text, %") << "" << "%" << true;
    QTest::newRow("regex characters literal") << "a.c" << "a.c" << true;
    QTest::newRow("regex characters not wild") << "abc" << "a.c" << false;
}

void TstStandinCatalogue::likePattern()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(standin_catalogue::likeMatches(text, pattern), matches);
}

void TstStandinCatalogue::receiptsMoveStockOfNormalReceiptsOnly()
{
    StandinState state;
    state.articles = Json::parse(R"([{"uuid":"a","qty":10.0},{"uuid":"b","qty":null},{"uuid":"c","qty":1.5}])");
    // Builds a journal entry with one line for each article plus a line whose articleUuid is null,
    // which must be passed over without disturbing the others.
    const auto entry = [](const char *type, const char *transaction) {
        Json invoice = Json::parse(R"({"items":[{"articleUuid":"a","quantity":2.5},)"
                                   R"({"articleUuid":"b","quantity":1.0},{"articleUuid":"c","quantity":0.1},)"
                                   R"({"articleUuid":null,"quantity":3.0}]})");
        invoice["invoiceType"] = type;
        invoice["transactionType"] = transaction;
        return Json{{"invoiceRequest", invoice}};
    };
    // Takes 2.5 from 10.0 and 0.1 from 1.5. QCOMPARE compares doubles with a tolerance, so the
    // binary rounding of 1.4 does not matter.
    standin_catalogue::applyReceiptStock(state, entry("Normal", "Sale"));
    QCOMPARE(state.articles[0]["qty"].get<double>(), 7.5);
    QVERIFY(state.articles[1]["qty"].is_null()); // no stock kept: stays so
    QCOMPARE(state.articles[2]["qty"].get<double>(), 1.4);
    // These types are sent as sales too, so the invoice type alone has to keep the stock at 7.5.
    for (const char *type : {"Proforma", "Copy", "Training", "Advance"})
        standin_catalogue::applyReceiptStock(state, entry(type, "Sale"));
    QCOMPARE(state.articles[0]["qty"].get<double>(), 7.5);
    // The same state is carried through the whole test: this refund returns what the first sale
    // took, so both stocks end at their starting values. Reordering the calls changes the expected
    // numbers.
    standin_catalogue::applyReceiptStock(state, entry("Normal", "Refund"));
    QCOMPARE(state.articles[0]["qty"].get<double>(), 10.0);
    QCOMPARE(state.articles[2]["qty"].get<double>(), 1.5);
}

void TstStandinCatalogue::articleImageIsAPng()
{
    const QByteArray png = standin_catalogue::articleImagePng(Json{{"uuid", "a"}, {"color", "e76f51"}});
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage image = QImage::fromData(png);
    // Data that cannot be decoded gives a null image of size 0 by 0, which fails here before a
    // pixel is read.
    QCOMPARE(image.size(), QSize(48, 48));
    // qRgb yields an opaque colour, so this pixel must have full alpha as well as the record's
    // red, green and blue.
    QCOMPARE(image.pixel(40, 2), qRgb(0xe7, 0x6f, 0x51));
    // Without a colour, one taken from the uuid: different articles look different.
    QVERIFY(standin_catalogue::articleImagePng(Json{{"uuid", "x"}})
            != standin_catalogue::articleImagePng(Json{{"uuid", "y"}}));
}

// Creates a QCoreApplication, so no display is needed; QImage works without a GUI application.
QTEST_GUILESS_MAIN(TstStandinCatalogue)
void TstStandinCatalogue::storedFormsReadLikeTheMiddleware_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("stored"); // empty: refused

    // Template for article rows: %1 is the price, %2 the tax labels, and %3 further fields, which
    // bring their own leading comma. All three are filled in by one arg() call.
    const QString article = R"({"uuid":"a1","status":1,"name":"Кифла","price":%1,"taxGroups":%2%3})";
    // The price text is trimmed and its plus sign accepted, "quantity" wins over "qty" (3, not 9),
    // and the colour drops its leading alpha pair. Missing fields become null, except that
    // sellable defaults to true and parentUuid is left out altogether.
    QTest::newRow("article, numeric text price, labels as JSON text, older spellings")
        << "article"
        << article.arg(R"(" +12.5 ")", R"("[\"Ђ\"]")",
                       R"(,"tax_category":"S","quantity":"3","qty":9,"priceLocked":"1","color":"ff112233")")
        << R"({"uuid":"a1","status":1,"articleId":null,"name":"Кифла","price":12.5,"priceLocked":true,)"
           R"("taxGroups":["Ђ"],"gtin":null,"uom":null,"taxCategory":"S","taxReason":null,"qty":3.0,)"
           R"("categoryUuid":null,"externalId":null,"color":"112233","sellable":true,"workOrderPrinter":null})";
    // Unreadable stock becomes null and the record is kept, while an unreadable price, as in the
    // next row, refuses the whole record. With parentUuid given, the key does appear in the stored
    // form.
    QTest::newRow("article, a stock that is no number is no stock")
        << "article" << article.arg("7", R"(["Е"])", R"(,"qty":"many","parentUuid":"h1","sellable":0)")
        << R"({"uuid":"a1","status":1,"articleId":null,"name":"Кифла","price":7.0,"priceLocked":false,)"
           R"("taxGroups":["Е"],"gtin":null,"uom":null,"taxCategory":null,"taxReason":null,"qty":null,)"
           R"("categoryUuid":null,"externalId":null,"color":null,"parentUuid":"h1","sellable":false,"workOrderPrinter":null})";
    QTest::newRow("article, decimal comma") << "article" << article.arg(R"("12,5")", R"(["Ђ"])", "") << "";
    QTest::newRow("article, label no text") << "article" << article.arg("1", "[1]", "") << "";
    // The replacement turns the template's numeric status into text. Unlike priceLocked, which
    // accepts "1", status has to be a number.
    QTest::newRow("article, status as text")
        << "article" << article.arg("1", R"(["Ђ"])", "").replace(R"("status":1)", R"("status":"1")") << "";
    QTest::newRow("article, no name")
        << "article" << R"({"uuid":"a1","status":1,"price":1,"taxGroups":[]})" << "";
    // The stored forms above have no variantsCount, yet a bad one still refuses the record.
    QTest::newRow("article, variant count no integer")
        << "article" << article.arg("1", R"(["Ђ"])", R"(,"variantsCount":1.5)") << "";

    QTest::newRow("client, snake case first, cir as 1")
        << "client" << R"({"status":1,"client_name":"Фирма","clientName":"Друго","cir":1,"defaultDiscount":10})"
        << R"({"uuid":null,"status":1,"clientName":"Фирма","clientNumber":null,"street":null,"city":null,)"
           R"("email":null,"phone":null,"identificationNumber":null,"cir":true,"externalId":null,"defaultDiscount":10.0})";
    // Number 1 passes as true in the row above, but the text "1" is refused here.
    QTest::newRow("client, cir as text") << "client" << R"({"status":1,"clientName":"Ф","cir":"1"})" << "";
    QTest::newRow("client, no status") << "client" << R"({"clientName":"Ф"})" << "";

    QTest::newRow("tile keeps its alpha and leaves the article out")
        << "tile" << R"({"articleUuid":"a1","color":"80112233","quantity":2,"article":{"uuid":"a1","status":1,"name":"К","price":1,"taxGroups":["Ђ"]}})"
        << R"({"id":null,"articleUuid":"a1","parentId":null,"position":null,"name":null,"color":"80112233","imageUrl":null,"quantity":2.0})";
    // The nested article is checked although it is not stored; this one has nothing but a uuid, so
    // the tile is refused with it.
    QTest::newRow("tile carrying a broken article") << "tile" << R"({"articleUuid":"a1","article":{"uuid":"a1"}})" << "";
    // Tiles are stricter than articles, whose quantity "3" was read as 3.0.
    QTest::newRow("tile, quantity as text") << "tile" << R"({"articleUuid":"a1","quantity":"2"})" << "";

    // Here ff00aa00 shrinks to 00aa00, whereas a tile keeps all eight digits. The articlesCount
    // sent along is dropped.
    QTest::newRow("category, ARGB loses alpha")
        << "category" << R"({"categoryName":"Пекара","color":"ff00aa00","articlesCount":3})"
        << R"({"uuid":null,"parentUuid":null,"categoryName":"Пекара","position":null,"color":"00aa00","externalId":null})";
    QTest::newRow("category, position with a fraction") << "category" << R"({"categoryName":"П","position":1.5})" << "";
}

void TstStandinCatalogue::storedFormsReadLikeTheMiddleware()
{
    QFETCH(QString, kind);
    QFETCH(QString, record);
    QFETCH(QString, stored);
    const Json in = Json::parse(record.toStdString());
    // Any kind other than the three named ones goes to categoryRecord, so a misspelt kind in a row
    // is tested as a category.
    const std::optional<Json> out = kind == u"article"  ? standin_catalogue::articleRecord(in)
                                    : kind == u"client" ? standin_catalogue::clientRecord(in)
                                    : kind == u"tile"   ? standin_catalogue::tileRecord(in)
                                                        : standin_catalogue::categoryRecord(in);
    // For a refusal row, a record that was accepted after all is printed in the failure message.
    // The return keeps the dereference below away from an empty optional.
    if (stored.isEmpty()) {
        QVERIFY2(!out, out ? out->dump().c_str() : "");
        return;
    }
    QVERIFY(out);
    QCOMPARE(rec::dumpText(*out), testing_support::canonical(stored));
}

#include "tst_standin_catalogue.moc"
