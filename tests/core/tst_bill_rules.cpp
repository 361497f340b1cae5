// The sale's pure rules for adding a line: which line it merges into and the stock the
// bill then needs.
#include "core/rules/bill_rules.h"

#include <QTest>
#include <functional>

// Lets the expected index, or its absence, be stored in a test data column.
Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {

// Lines built with the same name and price start out equal apart from quantity, so each test row
// can introduce exactly one difference. The article uuid is assigned only when one is given;
// otherwise the Item default stays.
Item lineOf(const QString &name, double quantity, double price = 10, const QString &uuid = {})
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = price;
    item.labels = {QStringLiteral("Ђ")};
    if (!uuid.isEmpty())
        item.articleUuid = uuid;
    return item;
}

ItemPromotion promotion(QStringView uuid)
{
    ItemPromotion p;
    p.uuid = uuid.toString();
    return p;
}

// What sets the added line (and the line on the bill it is compared with) apart.
using Change = std::function<void(Item &kept, Item &added)>;

} // namespace

// Registering the function type lets a row carry a lambda as data. Rows wrap their lambdas in
// Change(...) because the streamed type must match the column type.
Q_DECLARE_METATYPE(Change)

class TstBillRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The target is an index into the three-line bill built in mergeTarget(): T(1) means the
    // middle line, and T() means no merge, so the added line stands alone.
    void mergeTarget_data()
    {
        QTest::addColumn<Change>("change"); // what sets the added line apart from line 1
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<std::optional<qsizetype>>("target");

        using T = std::optional<qsizetype>;
        const Change none = [](Item &, Item &) {};
        QTest::newRow("equal line") << none << true << T(1);
        QTest::newRow("grouping off") << none << false << T();
        QTest::newRow("quantity does not count")
            << Change([](Item &, Item &added) { added.quantity = 5; }) << true << T(1);
        QTest::newRow("barcode and PLU do not count") << Change([](Item &, Item &added) {
            added.gtin = QStringLiteral("8600000000001");
            added.plu = QStringLiteral("7");
        }) << true << T(1);
        QTest::newRow("tax category does not count")
            << Change([](Item &, Item &added) { added.taxCategory = QStringLiteral("S"); }) << true << T(1);
        QTest::newRow("other price") << Change([](Item &, Item &added) { added.unitPrice = 11; }) << true
                                     << T();
        QTest::newRow("other discount") << Change([](Item &, Item &added) { added.discount = 5; }) << true
                                        << T();
        QTest::newRow("other labels")
            << Change([](Item &, Item &added) { added.labels = {QStringLiteral("Е")}; }) << true << T();
        QTest::newRow("a promotion against none")
            << Change([](Item &, Item &added) { added.promotion = promotion(u"p-1"); }) << true << T();
        // Both lines are changed here, since a promotion on one side only already prevents the
        // merge in the row above.
        QTest::newRow("the same promotion") << Change([](Item &kept, Item &added) {
            kept.promotion = promotion(u"p-1");
            added.promotion = promotion(u"p-1");
        }) << true << T(1);
        QTest::newRow("another promotion") << Change([](Item &kept, Item &added) {
            kept.promotion = promotion(u"p-1");
            added.promotion = promotion(u"p-2");
        }) << true << T();
    }
    void mergeTarget()
    {
        QFETCH(Change, change);
        QFETCH(bool, grouping);

        Item kept = lineOf(QStringLiteral("Кафа"), 2);
        Item added = lineOf(QStringLiteral("Кафа"), 1);
        // This has to run before the list is built, because the list takes a copy of kept and
        // later changes would not reach it.
        change(kept, added);
        const QList<Item> lines{lineOf(QStringLiteral("Чај"), 1), kept,
                                lineOf(QStringLiteral("Кафа"), 1, 12)};

        QTEST(bill_rules::mergeTarget(lines, added, grouping), "target");
        // Grouping is forced on here, so the two functions must agree even in the "grouping off"
        // row. An empty optional compared with 1 is false, which covers the rows without a target.
        QCOMPARE(bill_rules::isEqualLine(kept, added), bill_rules::mergeTarget(lines, added, true) == 1);
    }

    // Article "b" never counts. Adding 1 gives 2 + 0.333 + 1 = 3.333; replacing with 4 drops only
    // the 2 and gives 4 + 0.333 = 4.333.
    void stockNeeded_data()
    {
        QTest::addColumn<double>("added");
        QTest::addColumn<bool>("replaceQuantity");
        QTest::addColumn<double>("needed");

        // On the bill: 2 and 0.333 of article "a" (the first equal to the added line), 5 of "b".
        QTest::newRow("adds to every line of the article") << 1.0 << false << 3.333;
        QTest::newRow("a new quantity replaces the equal line's") << 4.0 << true << 4.333;
        // The raw sum is 2.3334, which becomes 2.333. The comparison of doubles tolerates only
        // tiny floating-point noise, so an unrounded result would fail.
        QTest::newRow("brought to 3 decimals") << 0.0004 << false << 2.333;
    }
    void stockNeeded()
    {
        QFETCH(double, added);
        QFETCH(bool, replaceQuantity);
        const QString a = QStringLiteral("a");
        // The third line has another name but the same article uuid, so stock is summed by article
        // while replacement touches only the equal line.
        const QList<Item> lines{lineOf(QStringLiteral("Кафа"), 2, 10, a),
                                lineOf(QStringLiteral("Хлеб"), 5, 10, QStringLiteral("b")),
                                lineOf(QStringLiteral("Кафа мала"), 0.333, 10, a)};
        QTEST(bill_rules::stockNeeded(lines, lineOf(QStringLiteral("Кафа"), added, 10, a),
                                      replaceQuantity),
              "needed");
    }
};

QTEST_GUILESS_MAIN(TstBillRules)
#include "tst_bill_rules.moc"
