/*
 * Checks how categories are read and written as JSON, how their display paths and depths are
 * derived from parent links, and how the next free position and the tile colour are found. The
 * path tests build small lists with make(), pass them to Category::getMapWithPath() and look
 * results up by uuid in the returned map. Depth comes from the finished path, so it is 0 until a
 * path is set. The theme setting is shared by the whole process; init() sets it again before each
 * test and row, and cleanupTestCase() unloads it at the end.
 */
#include "core/models/category.h"
#include "core/models/json_rules.h"
#include "core/platform/env_config.h"
#include "ui/utils/tile_colors.h"

#include <QTest>

#include <limits>

namespace {

// Null pointers leave uuid and parent unset, while "" stores an empty string; several tests depend
// on that difference. The path stays unset, since getMapWithPath() is what fills it.
Category make(const char *uuid, const char *parent, const char *name,
              std::optional<qint64> position = std::nullopt)
{
    Category c;
    if (uuid)
        c.uuid = QString::fromUtf8(uuid);
    if (parent)
        c.parentUuid = QString::fromUtf8(parent);
    c.categoryName = QString::fromUtf8(name);
    c.position = position;
    return c;
}

QString pathOf(const CategoryMap &map, const char *uuid)
{
    const Category *c = map.find(QString::fromUtf8(uuid));
    return c && c->path ? *c->path : QStringLiteral("<none>");
}

} // namespace

class TestCategories : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanupTestCase();

    void roundTrip_data();
    void roundTrip();
    void badReadsFail_data();
    void badReadsFail();
    void colourValue_data();
    void colourValue();

    void pathsAndDepthsFollowParentLinks();
    void pathStartsAtHighestAncestorFound();
    void duplicateUuidKeepsFirstPlaceWithLaterFields();
    void cycleStopsAtCategoryAlreadyVisited();
    void emptyParentIsTopEvenBesideCategoryWithoutUuid();
    void slashInNameAddsToDepth();

    void nextPosition_data();
    void nextPosition();
    void copyWithKeepsWhatIsNotGiven();
};

// QtTest calls this before each test and each table row. That undoes the theme which colourValue()
// sets for itself.
void TestCategories::init()
{
    EnvConfig::setForTests({{QStringLiteral("THEME"), QStringLiteral("orange")}});
}

void TestCategories::cleanupTestCase()
{
    EnvConfig::unloadForTests();
}

void TestCategories::roundTrip_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // "ff00aa11" goes out as "00aa11": the two leading alpha digits are cut. Path and
    // articlesCount are in the input but not in the output, so they do not survive a round trip.
    QTest::newRow("every key out of order; ARGB colour loses alpha; count and path not written")
        << R"({"path":"X / Y","articlesCount":4,"externalId":"e-1","color":"ff00aa11",)"
           R"("position":2,"categoryName":"Пића","parentUuid":"p-1","uuid":"c-1"})"
        << R"({"uuid":"c-1","parentUuid":"p-1","categoryName":"Пића","position":2,)"
           R"("color":"00aa11","externalId":"e-1"})";
    QTest::newRow("empty: six nulls") << "{}"
        << R"({"uuid":null,"parentUuid":null,"categoryName":null,"position":null,"color":null,"externalId":null})";
    QTest::newRow("6-digit colour and odd length as held")
        << R"({"color":"00aa11","externalId":"abc"})"
        << R"({"uuid":null,"parentUuid":null,"categoryName":null,"position":null,"color":"00aa11","externalId":"abc"})";
}

void TestCategories::roundTrip()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const Category c = Category::fromJson(rec::parseObject(json.toUtf8()));
    // The first row supplies a path, yet it must be ignored on reading. Paths come from the parent
    // links alone, and without one the depth is 0.
    QVERIFY(!c.path);
    QCOMPARE(c.depth(), 0);
    QCOMPARE(rec::dumpText(c.toJson()), expected);
}

// Position must be an integer token, so 2.0 is refused although it is whole. The articlesCount
// type is checked on reading even though the count is not written back.
void TestCategories::badReadsFail_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("position with fraction") << QByteArray(R"({"position":1.5})");
    QTest::newRow("position 2.0") << QByteArray(R"({"position":2.0})");
    QTest::newRow("name a number") << QByteArray(R"({"categoryName":5})");
    QTest::newRow("articlesCount text") << QByteArray(R"({"articlesCount":"3"})");
}

void TestCategories::badReadsFail()
{
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, Category::fromJson(rec::parseObject(json)));
}

void TestCategories::colourValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<quint32>("expected");
    // Six digits get full opacity: "00aa11" becomes 0xff00aa11. With eight digits the first two
    // are the alpha, so 0x80 is kept in the next row.
    QTest::newRow("6 digits are opaque") << QByteArray(R"({"color":"00aa11"})") << "orange" << 0xff00aa11u;
    QTest::newRow("8 digits keep alpha") << QByteArray(R"({"color":"8000aa11"})") << "orange" << 0x8000aa11u;
    // Unreadable and absent colours end in the same fixed fallback when the theme offers no
    // palette.
    QTest::newRow("not hex, no palette") << QByteArray(R"({"color":"zz"})") << "none" << 0xFFFFA500u;
    QTest::newRow("absent, no palette") << QByteArray("{}") << "none" << 0xFFFFA500u;
}

void TestCategories::colourValue()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, theme);
    QFETCH(quint32, expected);
    // Must come before the colour is computed, as it replaces the theme set by init().
    EnvConfig::setForTests({{QStringLiteral("THEME"), theme}});
    QCOMPARE(quint32(categoryColor(Category::fromJson(rec::parseObject(json)))), expected);
}

void TestCategories::pathsAndDepthsFollowParentLinks()
{
    // Children listed before their parents: the walk does not depend on list order.
    const QList<Category> list{make("c", "b", "C"), make("b", "a", "B"), make("a", nullptr, "A")};
    const CategoryMap map = Category::getMapWithPath(list);
    QCOMPARE(map.size(), 3);
    // The map keeps the order of the given list, so a child listed first stays first although its
    // path needs the parents listed after it.
    QCOMPARE(map.values.at(0).uuid, QStringLiteral("c"));
    QCOMPARE(pathOf(map, "a"), QStringLiteral("A"));
    QCOMPARE(pathOf(map, "b"), QStringLiteral("A / B"));
    QCOMPARE(pathOf(map, "c"), QStringLiteral("A / B / C"));
    QCOMPARE(map.find(QStringLiteral("a"))->depth(), 1);
    QCOMPARE(map.find(QStringLiteral("b"))->depth(), 2);
    QCOMPARE(map.find(QStringLiteral("c"))->depth(), 3);
    // The given categories are not touched; only the copies carry paths.
    QVERIFY(!list.at(2).path);
}

// An unknown parent is no error: the link is dropped, and the path begins with the category
// itself. Its children build on that, which gives "X / Y".
void TestCategories::pathStartsAtHighestAncestorFound()
{
    const CategoryMap map = Category::getMapWithPath(
        {make("x", "missing", "X"), make("y", "x", "Y")});
    QCOMPARE(pathOf(map, "x"), QStringLiteral("X"));
    QCOMPARE(pathOf(map, "y"), QStringLiteral("X / Y"));
}

// The second "a" overwrites the fields of the first but keeps its place at index 0. The child "b"
// is listed before that second entry and still gets "New / B", so all entries must be merged
// before paths are built.
void TestCategories::duplicateUuidKeepsFirstPlaceWithLaterFields()
{
    const CategoryMap map = Category::getMapWithPath(
        {make("a", nullptr, "Old"), make("b", "a", "B"), make("a", nullptr, "New", 4)});
    QCOMPARE(map.size(), 2);
    QCOMPARE(map.values.at(0).categoryName, QStringLiteral("New"));
    QCOMPARE(map.values.at(0).position, 4);
    QCOMPARE(pathOf(map, "b"), QStringLiteral("New / B"));
}

// The walk up the parents ends at a category it has already met. For "a" it goes to "b", whose
// parent "a" is known, giving "B / A"; "b" gives "A / B" in the same way. A category that is its
// own parent has just its own name.
void TestCategories::cycleStopsAtCategoryAlreadyVisited()
{
    const CategoryMap map = Category::getMapWithPath(
        {make("a", "b", "A"), make("b", "a", "B"), make("s", "s", "S"),
         make("t", "u", "T"), make("u", "v", "U"), make("v", "u", "V")});
    QCOMPARE(pathOf(map, "a"), QStringLiteral("B / A"));
    QCOMPARE(pathOf(map, "b"), QStringLiteral("A / B"));
    QCOMPARE(pathOf(map, "s"), QStringLiteral("S"));
    // A loop above the category, not through it.
    QCOMPARE(pathOf(map, "t"), QStringLiteral("V / U / T"));
    // Paths are built on their parent's: a three-step loop, and children listed both
    // before and after the loop they hang under, each give the walk's own path.
    const CategoryMap ring = Category::getMapWithPath(
        {make("k1", "c", "K1"), make("a", "b", "A"), make("b", "c", "B"), make("c", "a", "C"),
         make("k2", "k1", "K2")});
    // Members of a loop each need their own walk: "a" has "C / B / A" while its parent "b" has "A
    // / C / B", so adding a name to the parent's path would be wrong. Outside the loop that works:
    // "k1" is the path of "c" plus its own name.
    QCOMPARE(pathOf(ring, "a"), QStringLiteral("C / B / A"));
    QCOMPARE(pathOf(ring, "b"), QStringLiteral("A / C / B"));
    QCOMPARE(pathOf(ring, "c"), QStringLiteral("B / A / C"));
    QCOMPARE(pathOf(ring, "k1"), QStringLiteral("B / A / C / K1"));
    QCOMPARE(pathOf(ring, "k2"), QStringLiteral("B / A / C / K1 / K2"));
}

// A category without uuid is found under the empty key. An empty parent link must not match it, or
// "a" would wrongly get "New / A".
void TestCategories::emptyParentIsTopEvenBesideCategoryWithoutUuid()
{
    const CategoryMap map = Category::getMapWithPath({make(nullptr, nullptr, "New"), make("a", "", "A")});
    QCOMPARE(pathOf(map, ""), QStringLiteral("New"));
    QCOMPARE(pathOf(map, "a"), QStringLiteral("A"));
}

// Depth is counted from the slashes in the path, not from the links, so a top category named
// "Food/Drink" is already at depth 2.
void TestCategories::slashInNameAddsToDepth()
{
    const CategoryMap map = Category::getMapWithPath({make("a", nullptr, "Food/Drink")});
    QCOMPARE(map.find(QStringLiteral("a"))->depth(), 2);
}

// The result is the highest position among the siblings plus one, and at least 1.
void TestCategories::nextPosition_data()
{
    QTest::addColumn<QList<Category>>("categories");
    QTest::addColumn<std::optional<QString>>("parent");
    QTest::addColumn<qint64>("expected");
    // Under "p" the positions are 2, 5 and unset, which gives 6. The 9 belongs to another parent
    // and must not count.
    const QList<Category> family{make("1", "p", "a", 2), make("2", "p", "b", 5), make("3", "p", "c"),
                                 make("4", "q", "d", 9)};
    QTest::newRow("siblings at 2 and 5, one without") << family << std::optional<QString>(QStringLiteral("p")) << qint64(6);
    QTest::newRow("no siblings") << family << std::optional<QString>(QStringLiteral("none")) << qint64(1);
    // Unset and empty parents form one top level: 3 and 7 are compared together and give 8, while
    // the 20 under "p" is ignored.
    const QList<Category> top{make("1", nullptr, "a", 3), make("2", "", "b", 7), make("3", "p", "c", 20)};
    QTest::newRow("absent parent counts like empty") << top << std::optional<QString>() << qint64(8);
    QTest::newRow("empty parent counts like absent") << top << std::optional<QString>(QString()) << qint64(8);
    // Adding one to -4 would give -3; the lower limit lifts it to 1.
    QTest::newRow("negative positions still give 1")
        << QList<Category>{make("1", nullptr, "a", -4)} << std::optional<QString>() << qint64(1);
    // Adding one to the largest qint64 would overflow, which is undefined for signed numbers, so
    // the value is returned unchanged.
    QTest::newRow("highest possible position stays, never wraps")
        << QList<Category>{make("1", nullptr, "a", std::numeric_limits<qint64>::max())}
        << std::optional<QString>() << std::numeric_limits<qint64>::max();
}

void TestCategories::nextPosition()
{
    QFETCH(QList<Category>, categories);
    QFETCH(std::optional<QString>, parent);
    QFETCH(qint64, expected);
    QCOMPARE(Category::getNextPosition(categories, parent), expected);
}

// The name is passed in both calls; a colour or position left out keeps the old value.
void TestCategories::copyWithKeepsWhatIsNotGiven()
{
    Category c = make("a", "p", "Old", 3);
    c.color = QStringLiteral("ff112233");
    c.externalId = QStringLiteral("e");
    c.articlesCount = 8;
    c.path = QStringLiteral("P / Old");

    const Category renamed = c.copyWith(QStringLiteral("New"));
    QCOMPARE(renamed.categoryName, QStringLiteral("New"));
    QCOMPARE(renamed.color, c.color);
    QCOMPARE(renamed.position, 3);
    QCOMPARE(renamed.uuid, c.uuid);
    QCOMPARE(renamed.parentUuid, c.parentUuid);
    QCOMPARE(renamed.externalId, c.externalId);
    QCOMPARE(renamed.articlesCount, 8);
    // Renaming does not rebuild the path: it still reads "P / Old" until a new map is made.
    QCOMPARE(renamed.path, c.path);

    const Category recoloured = c.copyWith(QStringLiteral("N"), QStringLiteral("ff445566"), 1);
    QCOMPARE(recoloured.color, QStringLiteral("ff445566"));
    QCOMPARE(recoloured.position, 1);
}

QTEST_GUILESS_MAIN(TestCategories)
#include "tst_categories.moc"
