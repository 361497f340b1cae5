/*
 * Checks how an Article is read from JSON, written back to JSON, given a colour and copied with a
 * new price and stock. Most rows start as a short piece of JSON that article() completes and
 * read() turns into a record, after which single fields or the whole written text are compared.
 * Each function ending in _data fills a table, and its partner without that ending runs once per
 * row. The theme setting is shared by the whole process, so init() puts it back to orange before
 * each run.
 */
#include "core/models/article.h"
#include "core/models/json_rules.h"
#include "core/platform/env_config.h"
#include "ui/utils/tile_colors.h"

#include <QTest>

namespace {

// The keys every article needs, around the given extra keys.
QByteArray article(const char *extra = nullptr)
{
    // The closing brace is left off here so that further keys can follow. With an extra of "qty":3
    // the text ends in "taxGroups":["Ђ"],"qty":3}.
    QByteArray text = R"({"uuid":"a-1","status":1,"name":"Хлеб","price":10,"taxGroups":["Ђ"])";
    // The extra must be one or more complete members without a leading comma. An empty but
    // non-null extra would still add the comma and leave ",}", which is not valid JSON, so callers
    // with an empty row pass nullptr.
    if (extra)
        text += QByteArray(",") + extra;
    return text + '}';
}

// Parses and reads in one step and catches nothing, so an error from either half reaches the
// caller. badReadsFail() depends on that.
Article read(const QByteArray &text)
{
    return Article::fromJson(rec::parseObject(text));
}

} // namespace

class TestArticle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanupTestCase();

    void roundTripWritesKeysInOrder_data();
    void roundTripWritesKeysInOrder();
    void badReadsFail_data();
    void badReadsFail();
    void stockQuantityReadsLooselyAndNeverFails_data();
    void stockQuantityReadsLooselyAndNeverFails();
    void truthValuesReadLeniently_data();
    void truthValuesReadLeniently();
    void colourRule_data();
    void colourRule();
    void colourTexts_data();
    void colourTexts();
    void copyWithChangesOnlyPriceAndStock();
};

// Qt Test runs this before every test function and every data row, so a theme set by one
// colourRule() row cannot leak into the next.
void TestArticle::init()
{
    EnvConfig::setForTests({{QStringLiteral("THEME"), QStringLiteral("orange")}});
}

void TestArticle::cleanupTestCase()
{
    EnvConfig::unloadForTests();
}

void TestArticle::roundTripWritesKeysInOrder_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    // Both quantity and qty are given: 12.5 wins over 99 and is written as qty. The colour
    // ffe75200 is opaque and loses its ff, priceLocked 1 becomes true, and variantsCount and
    // imageLastModified are read but not written back.
    QTest::newRow("every key, out of order, snake_case spellings")
        << R"({"workOrderPrinter":"KITCHEN","variantsCount":2,"sellable":false,"parentUuid":"p-1",)"
           R"("imageLastModified":"2024-03-01","color":"ffe75200","externalId":"ext-9",)"
           R"("category_uuid":"c-1","quantity":12.5,"qty":99,"tax_reason":"PDV-RS-24-1",)"
           R"("tax_category":"E","uom":"кг","gtin":"8600000000017","taxGroups":["Ђ","А"],)"
           R"("priceLocked":1,"price":129.99,"name":"Сир","articleId":17,"status":1,"uuid":"a-17"})"
        << R"({"uuid":"a-17","status":1,"articleId":17,"name":"Сир","price":129.99,"priceLocked":true,)"
           R"("taxGroups":["Ђ","А"],"gtin":"8600000000017","uom":"кг","taxCategory":"E",)"
           R"("taxReason":"PDV-RS-24-1","qty":12.5,"categoryUuid":"c-1","externalId":"ext-9",)"
           R"("color":"e75200","parentUuid":"p-1","sellable":false,"workOrderPrinter":"KITCHEN"})";
    // The defaults show here: sellable is true and priceLocked false when absent. The whole number
    // 10 comes back as 10.0 because the price is held as a double.
    QTest::newRow("only required keys: nulls written, parentUuid left out")
        << QString::fromUtf8(article())
        << R"({"uuid":"a-1","status":1,"articleId":null,"name":"Хлеб","price":10.0,"priceLocked":false,)"
           R"("taxGroups":["Ђ"],"gtin":null,"uom":null,"taxCategory":null,"taxReason":null,"qty":null,)"
           R"("categoryUuid":null,"externalId":null,"color":null,"sellable":true,"workOrderPrinter":null})";
    // A camelCase key wins only if it holds a value: taxCategory "S" beats "E", but the null
    // taxReason gives way to tax_reason "R".
    QTest::newRow("camelCase wins over snake_case; price as text; labels as JSON text; 6-digit colour")
        << R"({"uuid":"a-2","status":0,"name":"Со","price":"12.50","taxGroups":"[\"A\",\"Ђ\"]",)"
           R"("taxCategory":"S","tax_category":"E","categoryUuid":"c-2","category_uuid":"c-3",)"
           R"("taxReason":null,"tax_reason":"R","color":"00ff00","qty":3})"
        << R"({"uuid":"a-2","status":0,"articleId":null,"name":"Со","price":12.5,"priceLocked":false,)"
           R"("taxGroups":["A","Ђ"],"gtin":null,"uom":null,"taxCategory":"S","taxReason":"R","qty":3.0,)"
           R"("categoryUuid":"c-2","externalId":null,"color":"00ff00","sellable":true,"workOrderPrinter":null})";
}

void TestArticle::roundTripWritesKeysInOrder()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    // Comparing the dumped text, not parsed objects, makes key order and number form count: 10 in
    // place of 10.0 would fail.
    QCOMPARE(rec::dumpText(read(json.toUtf8()).toJson()), expected);
}

void TestArticle::badReadsFail_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no uuid") << QByteArray(R"({"status":1,"name":"x","price":1,"taxGroups":[]})");
    QTest::newRow("no status") << QByteArray(R"({"uuid":"a","name":"x","price":1,"taxGroups":[]})");
    // The value is whole, yet 1.0 is a floating-point number in JSON and is refused where an
    // integer is required. The articleId and variantsCount rows below hold to the same rule.
    QTest::newRow("status with fraction")
        << QByteArray(R"({"uuid":"a","status":1.0,"name":"x","price":1,"taxGroups":[]})");
    QTest::newRow("no name") << QByteArray(R"({"uuid":"a","status":1,"price":1,"taxGroups":[]})");
    QTest::newRow("no price") << QByteArray(R"({"uuid":"a","status":1,"name":"x","taxGroups":[]})");
    QTest::newRow("price null")
        << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":null,"taxGroups":[]})");
    QTest::newRow("price abc")
        << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":"abc","taxGroups":[]})");
    QTest::newRow("price true")
        << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":true,"taxGroups":[]})");
    QTest::newRow("price NaN text")
        << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":"NaN","taxGroups":[]})");
    QTest::newRow("no taxGroups") << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":1})");
    QTest::newRow("taxGroups element not a text")
        << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":1,"taxGroups":["A",1]})");
    // A text is accepted for taxGroups only if it is itself a JSON array, as in the round trip
    // above; a plain comma-separated list is refused.
    QTest::newRow("taxGroups text not JSON")
        << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":1,"taxGroups":"A,B"})");
    QTest::newRow("taxGroups text of an object")
        << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":1,"taxGroups":"{\"A\":1}"})");
    QTest::newRow("taxGroups a number")
        << QByteArray(R"({"uuid":"a","status":1,"name":"x","price":1,"taxGroups":5})");
    QTest::newRow("articleId with fraction") << article(R"("articleId":1.5)");
    // Digits alone do not make a barcode: a JSON number is not converted to text.
    QTest::newRow("gtin a number") << article(R"("gtin":8600000000017)");
    // The second spelling is type-checked as strictly as the first when it is the one taken.
    QTest::newRow("snake_case tax category a number") << article(R"("tax_category":1)");
    QTest::newRow("colour a number") << article(R"("color":16777215)");
    QTest::newRow("variantsCount with fraction") << article(R"("variantsCount":2.0)");
    QTest::newRow("not an object") << QByteArray("[]");
}

void TestArticle::badReadsFail()
{
    QFETCH(QByteArray, json);
    // Passes only for JsonReadError or a type derived from it; any other exception, or none, fails
    // the row.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, read(json));
}

void TestArticle::stockQuantityReadsLooselyAndNeverFails_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::newRow("qty only") << QByteArray(R"("qty":3)") << std::optional<double>(3.0);
    QTest::newRow("neither") << QByteArray() << std::optional<double>();
    QTest::newRow("quantity wins") << QByteArray(R"("quantity":2,"qty":3)") << std::optional<double>(2.0);
    QTest::newRow("quantity null, qty taken")
        << QByteArray(R"("quantity":null,"qty":4)") << std::optional<double>(4.0);
    QTest::newRow("quantity as text") << QByteArray(R"("quantity":"2.5")") << std::optional<double>(2.5);
    // Only a missing or null quantity falls back to qty. "n/a" is present, so it is chosen, cannot
    // be read as a number and leaves the stock empty; the 5 is not looked at.
    QTest::newRow("quantity n/a hides qty")
        << QByteArray(R"("quantity":"n/a","qty":5)") << std::optional<double>();
    // Unlike the flags below, which take 1 for true, stock does not take true for 1.
    QTest::newRow("quantity a truth value") << QByteArray(R"("quantity":true)") << std::optional<double>();
    QTest::newRow("quantity an object") << QByteArray(R"("quantity":{})") << std::optional<double>();
}

void TestArticle::stockQuantityReadsLooselyAndNeverFails()
{
    QFETCH(QByteArray, extra);
    QFETCH(std::optional<double>, expected);
    // The empty row must become nullptr, or article() would append a lone comma.
    const Article a = read(article(extra.isEmpty() ? nullptr : extra.constData()));
    QCOMPARE(a.qty, expected);
}

void TestArticle::truthValuesReadLeniently_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("sellable");
    QTest::addColumn<bool>("priceLocked");
    // The two flags have opposite defaults, so checking them side by side tells a default apart
    // from a value that was read as false.
    QTest::newRow("absent") << QByteArray() << true << false;
    QTest::newRow("null") << QByteArray(R"("sellable":null,"priceLocked":null)") << true << false;
    QTest::newRow("false") << QByteArray(R"("sellable":false,"priceLocked":false)") << false << false;
    QTest::newRow("0") << QByteArray(R"("sellable":0,"priceLocked":0)") << false << false;
    QTest::newRow("text 0") << QByteArray(R"("sellable":"0","priceLocked":"0")") << false << false;
    // The text "true" counts as false, even for sellable, whose default is true. The default
    // covers only absent and null; of present values, 1, "1" and true give true here.
    QTest::newRow("text true") << QByteArray(R"("sellable":"true","priceLocked":"true")") << false << false;
    QTest::newRow("1") << QByteArray(R"("sellable":1,"priceLocked":1)") << true << true;
    QTest::newRow("text 1") << QByteArray(R"("sellable":"1","priceLocked":"1")") << true << true;
    QTest::newRow("true") << QByteArray(R"("sellable":true,"priceLocked":true)") << true << true;
}

void TestArticle::truthValuesReadLeniently()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, sellable);
    QFETCH(bool, priceLocked);
    const Article a = read(article(extra.isEmpty() ? nullptr : extra.constData()));
    QCOMPARE(a.sellable, sellable);
    QCOMPARE(a.priceLocked, priceLocked);
}

void TestArticle::colourRule_data()
{
    QTest::addColumn<QString>("theme"); // empty: key not configured
    QTest::addColumn<std::optional<QString>>("color");
    QTest::addColumn<uint>("expected");
    QTest::addColumn<bool>("own"); // the article's own colour could be read

    using C = std::optional<QString>;
    QTest::newRow("8 digits are ARGB") << "orange" << C(u"80123456"_qs) << 0x80123456u << true;
    QTest::newRow("ff and six digits") << "orange" << C(u"ff00aa11"_qs) << 0xFF00AA11u << true;
    QTest::newRow("six digits alone are opaque") << "orange" << C(u"00aa11"_qs) << 0xFF00AA11u << true;
    QTest::newRow("upper-case digits") << "orange" << C(u"00AA11"_qs) << 0xFF00AA11u << true;
    QTest::newRow("not hexadecimal: palette colour") << "blue" << C(u"zz"_qs) << 0xFF00AEEEu << false;
    // This text is eight characters long, so a length check alone would let it through; the x has
    // to be refused as a digit.
    QTest::newRow("0x prefix is not hexadecimal") << "blue" << C(u"0x00aa11"_qs) << 0xFF00AEEEu << false;
    QTest::newRow("absent: palette colour") << "green" << C() << 0xFF4CAF50u << false;
    // An unset theme gives the same colour as "orange", while a theme without a palette, in the
    // next row, gives the fixed fallback FFA500.
    QTest::newRow("absent, THEME not set: orange palette") << "" << C() << 0xFFE75200u << false;
    QTest::newRow("absent, no such palette: fallback") << "nope" << C() << 0xFFFFA500u << false;
    QTest::newRow("not hexadecimal, no such palette") << "nope" << C(u"zz"_qs) << 0xFFFFA500u << false;
}

void TestArticle::colourRule()
{
    QFETCH(QString, theme);
    QFETCH(std::optional<QString>, color);
    QFETCH(uint, expected);
    QFETCH(bool, own);
    // An empty map leaves THEME unset, which is a different case from THEME set to an empty text.
    EnvConfig::setForTests(theme.isEmpty() ? EnvConfig::Map()
                                           : EnvConfig::Map{{QStringLiteral("THEME"), theme}});
    Article a = read(article());
    // Set straight on the record, so the text reaches the colour rule without passing through the
    // JSON reader.
    a.color = color;
    // The record knows only its own colour; the theme's fallback is the screen's.
    QCOMPARE(a.colorValue().has_value(), own);
    QCOMPARE(articleColor(a), QRgb(expected));
}

void TestArticle::colourTexts_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<uint>>("color");

    using C = std::optional<QString>;
    using V = std::optional<uint>;
    QTest::newRow("ARGB") << C(u"80123456"_qs) << V(0x80123456u);
    // Zero is a valid colour, so "no colour" has to be told by the empty optional and not by the
    // value 0.
    QTest::newRow("fully transparent") << C(u"00000000"_qs) << V(0x00000000u);
    QTest::newRow("RGB is opaque") << C(u"000000"_qs) << V(0xFF000000u);
    QTest::newRow("mixed case") << C(u"aBcDeF"_qs) << V(0xFFABCDEFu);
    QTest::newRow("white") << C(u"ffffffff"_qs) << V(0xFFFFFFFFu);
    QTest::newRow("three digits") << C(u"abc"_qs) << V();
    QTest::newRow("ten digits") << C(u"ff00aa1122"_qs) << V();
    QTest::newRow("empty") << C(u""_qs) << V();
    QTest::newRow("with #") << C(u"#00aa11"_qs) << V();
    QTest::newRow("not a digit") << C(u"00aa1g"_qs) << V();
    // Six characters long, like a valid RGB text, so only a check of each character refuses it.
    // Number parsers often accept a sign or a leading blank, which is why both have rows.
    QTest::newRow("sign") << C(u"+0aa11"_qs) << V();
    QTest::newRow("blank") << C(u" 0aa11"_qs) << V();
    QTest::newRow("colour name") << C(u"orange"_qs) << V();
    QTest::newRow("absent") << C() << V();
}

void TestArticle::colourTexts()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<uint>, color);
    const std::optional<QRgb> read = readColor(text);
    // Compared first because the dereference below is only valid when both sides hold a value.
    QCOMPARE(read.has_value(), color.has_value());
    if (color)
        QCOMPARE(*read, QRgb(*color));
    // 0x12345678 is not the expected colour of any row, so getting it back proves that the
    // fallback was used.
    QCOMPARE(colorFromText(text, 0x12345678u), color ? QRgb(*color) : QRgb(0x12345678u));
}

void TestArticle::copyWithChangesOnlyPriceAndStock()
{
    const Article original = read(article(R"("color":"ffe75200","qty":4,"uom":"kg","parentUuid":"p")"));
    const Article copy = original.copyWith(11.5, 7);
    QCOMPARE(copy.price, 11.5);
    QCOMPARE(copy.qty, std::optional<double>(7.0));
    QCOMPARE(original.price, 10.0);
    QCOMPARE(original.qty, std::optional<double>(4.0));

    // Everything else is carried over: both write the same JSON but for price and qty.
    Json written = copy.toJson();
    // Puts the two changed values back to the original's. They are doubles so that they dump as
    // 10.0 and 4.0, as the original's do; any other field that copyWith() lost or altered then
    // shows up as a difference in the text.
    written["price"] = 10.0;
    written["qty"] = 4.0;
    QCOMPARE(rec::dumpText(written), rec::dumpText(original.toJson()));
}

QTEST_GUILESS_MAIN(TestArticle)
#include "tst_article.moc"
