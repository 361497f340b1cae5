// What the category list shows for a search, its count, where it offers a sub-category, and
// what the category form sends.
#include "core/rules/category_rules.h"

#include <QTest>

namespace {

// Here the name may be null too, which gives the nameless category that the search test needs.
// Position and colour stay unset.
Category make(const char *uuid, const char *parent, const char *name)
{
    Category c;
    if (uuid)
        c.uuid = QString::fromUtf8(uuid);
    if (parent)
        c.parentUuid = QString::fromUtf8(parent);
    if (name)
        c.categoryName = QString::fromUtf8(name);
    return c;
}

// The order is part of the fixture, because treeStopsAtThreeLevels picks categories by index: 0 to
// 2 are a chain of three levels, 5 is the name with a slash and 6 its child. New entries belong at
// the end, and the expected lists of the search test must follow.
QList<Category> shop()
{
    return {make("d", nullptr, "Pića"),         make("j", "d", "Sokovi"),
            make("o", "j", "Narandža"),        make("oj", "d", "Sok od narandže"),
            make("n", nullptr, nullptr),       make("ab", nullptr, "A/B"),
            make("abc", "ab", "C"),            make(nullptr, nullptr, "Bez ključa")};
}

QStringList names(const QList<Category> &categories)
{
    QStringList out;
    for (const Category &c : categories)
        out << c.categoryName.value_or(QStringLiteral("<none>"));
    return out;
}

} // namespace

class TestCategoryRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An unset search and an emptied one differ: the first returns all eight categories, the
    // second the seven that have a name.
    void searchLooksAtTheOwnNameOnly_data()
    {
        QTest::addColumn<std::optional<QString>>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no search: all, nameless too")
            << std::optional<QString>() << names(shop());
        QTest::newRow("emptied search hides the nameless")
            << std::optional<QString>(QString())
            << QStringList{"Pića", "Sokovi", "Narandža", "Sok od narandže", "A/B", "C", "Bez ključa"};
        // Narandža lies under Sokovi, but its own name does not hold "sok".
        QTest::newRow("own name, any case") << std::optional<QString>("SOK")
                                            << QStringList{"Sokovi", "Sok od narandže"};
        QTest::newRow("Cyrillic and Latin case") << std::optional<QString>("narand")
                                                 << QStringList{"Narandža", "Sok od narandže"};
        QTest::newRow("nothing") << std::optional<QString>("xyz") << QStringList{};
    }
    // The lists are compared in sequence, so filtering must also keep the original order.
    void searchLooksAtTheOwnNameOnly()
    {
        QFETCH(std::optional<QString>, search);
        QFETCH(QStringList, shown);
        QCOMPARE(names(category_rules::filter(shop(), search)), shown);
    }

    // The limit itself already reads "500+"; 499 is the last number shown exactly.
    void countIsCappedAt500_data()
    {
        QTest::addColumn<qsizetype>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qsizetype(0) << "0";
        QTest::newRow("499") << qsizetype(499) << "499";
        QTest::newRow("500") << qsizetype(500) << "500+";
        QTest::newRow("1000") << qsizetype(1000) << "500+";
    }
    void countIsCappedAt500()
    {
        QFETCH(qsizetype, shown);
        QFETCH(QString, text);
        QCOMPARE(category_rules::countText(shown), text);
    }

    // A child is offered below depth 3. Row 2 has the path "Pića / Sokovi / Narandža" and so gets
    // none. Row 6 has "A/B / C", which counts as three as well, although it has just one parent.
    void treeStopsAtThreeLevels_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("offered");
        QTest::newRow("top") << 0 << true;
        QTest::newRow("second level") << 1 << true;
        QTest::newRow("third level") << 2 << false;
        // "A/B" counts two levels by its slash, so its child is at the third.
        QTest::newRow("slash in a top name") << 5 << true;
        QTest::newRow("child of the slashed name") << 6 << false;
        QTest::newRow("not in the map") << 7 << true;
    }
    // The map is built from the same list the row is taken from, so the index and the path belong
    // to the same category.
    void treeStopsAtThreeLevels()
    {
        QFETCH(int, row);
        QFETCH(bool, offered);
        const QList<Category> categories = shop();
        const CategoryMap paths = Category::getMapWithPath(categories);
        QCOMPARE(category_rules::offersChild(paths, categories.at(row)), offered);
    }

    // The path of "a" is "B / A", depth 2. That stays under the limit, so even a category in a
    // loop can still be given a child.
    void cycleStillEndsInALimitedDepth()
    {
        // Each names the other as parent: the paths stop at the loop instead of growing.
        const QList<Category> loop{make("a", "b", "A"), make("b", "a", "B")};
        const CategoryMap paths = Category::getMapWithPath(loop);
        QVERIFY(paths.find("a")->depth() <= 2);
        QVERIFY(category_rules::offersChild(paths, loop.first()));
    }

    // Colour and position each have a case where nothing usable is given. What is sent then
    // depends on whether a stored category exists to fall back on.
    void formComposesWhatItSends_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("position");
        QTest::addColumn<std::optional<qint64>>("sentPosition");
        QTest::addColumn<bool>("withColor");
        QTest::addColumn<std::optional<QString>>("sentColor");
        const std::optional<QString> storedColor("ff112233");
        QTest::newRow("stored, typed position, new colour")
            << true << "4" << std::optional<qint64>(4) << true << std::optional<QString>("ff2196f3");
        // An emptied field is a deliberate value and sends 0, unlike text that cannot be read.
        QTest::newRow("stored, emptied position sends 0, colour kept")
            << true << "" << std::optional<qint64>(0) << false << storedColor;
        // Twenty digits do not fit in a qint64, so the text gives no number and the stored 7
        // stays. In the next row there is nothing stored, so no position is sent.
        QTest::newRow("stored, unreadable position keeps the stored one")
            << true << "99999999999999999999" << std::optional<qint64>(7) << false << storedColor;
        QTest::newRow("new top, unreadable position sends none")
            << false << "99999999999999999999" << std::optional<qint64>() << false << std::optional<QString>();
        QTest::newRow("new top") << false << "8" << std::optional<qint64>(8) << true
                                 << std::optional<QString>("ff2196f3");
    }
    void formComposesWhatItSends()
    {
        QFETCH(bool, stored);
        QFETCH(QString, position);
        QFETCH(std::optional<qint64>, sentPosition);
        QFETCH(bool, withColor);
        QFETCH(std::optional<QString>, sentColor);
        // Left unset for a new category. Otherwise it carries fields that the form does not edit,
        // so the checks at the end can see whether they get lost.
        std::optional<Category> given;
        if (stored) {
            Category c = make("u1", "p1", "Staro");
            c.position = 7;
            c.color = QStringLiteral("ff112233");
            c.externalId = QStringLiteral("ext-9");
            given = c;
        }
        const std::optional<QRgb> color = withColor ? std::optional<QRgb>(0xFF2196F3) : std::nullopt;
        // The typed text passes through positionValue() first, so this covers both functions
        // together. The QRgb 0xFF2196F3 is expected back as lower-case "ff2196f3" with its alpha
        // digits.
        const Category sent = category_rules::compose(given, QStringLiteral(" Novo "), color,
                                                      category_rules::positionValue(position), QString());
        // The spaces around the name are kept: compose() does not trim what it is given.
        QCOMPARE(sent.categoryName, std::optional<QString>(" Novo "));
        QCOMPARE(sent.position, sentPosition);
        QCOMPARE(sent.color, sentColor);
        // The uuid, parent and external id come from the stored category. For a new one they stay
        // unset, and the empty parent passed above is not sent as an empty string.
        QCOMPARE(sent.uuid, stored ? std::optional<QString>("u1") : std::nullopt);
        QCOMPARE(sent.parentUuid, stored ? std::optional<QString>("p1") : std::nullopt);
        QCOMPARE(sent.externalId, stored ? std::optional<QString>("ext-9") : std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestCategoryRules)
#include "tst_category_rules.moc"
