// The sale's pure rules for adding a line: which line it merges into and the stock the
// bill then needs.
#include "core/utils/bill_rules.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {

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

} // namespace

class TstBillRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mergeTarget_data()
    {
        QTest::addColumn<QString>("change"); // what sets the added line apart from line 1
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<std::optional<qsizetype>>("target");

        using T = std::optional<qsizetype>;
        QTest::newRow("equal line") << "" << true << T(1);
        QTest::newRow("grouping off") << "" << false << T();
        QTest::newRow("quantity does not count") << "quantity" << true << T(1);
        QTest::newRow("barcode and PLU do not count") << "codes" << true << T(1);
        QTest::newRow("tax category does not count") << "taxCategory" << true << T(1);
        QTest::newRow("other price") << "price" << true << T();
        QTest::newRow("other discount") << "discount" << true << T();
        QTest::newRow("other labels") << "labels" << true << T();
        QTest::newRow("a promotion against none") << "promotion" << true << T();
        QTest::newRow("the same promotion") << "samePromotion" << true << T(1);
        QTest::newRow("another promotion") << "otherPromotion" << true << T();
    }
    void mergeTarget()
    {
        QFETCH(QString, change);
        QFETCH(bool, grouping);

        ItemPromotion promo;
        promo.uuid = QStringLiteral("p-1");
        Item kept = lineOf(QStringLiteral("Кафа"), 2);
        if (change == u"samePromotion" || change == u"otherPromotion")
            kept.promotion = promo;
        const QList<Item> lines{lineOf(QStringLiteral("Чај"), 1), kept,
                                lineOf(QStringLiteral("Кафа"), 1, 12)};

        Item added = lineOf(QStringLiteral("Кафа"), 1);
        if (change == u"quantity")
            added.quantity = 5;
        else if (change == u"codes") {
            added.gtin = QStringLiteral("8600000000001");
            added.plu = QStringLiteral("7");
        } else if (change == u"taxCategory")
            added.taxCategory = QStringLiteral("S");
        else if (change == u"price")
            added.unitPrice = 11;
        else if (change == u"discount")
            added.discount = 5;
        else if (change == u"labels")
            added.labels = {QStringLiteral("Е")};
        else if (change == u"promotion" || change == u"samePromotion")
            added.promotion = promo;
        else if (change == u"otherPromotion") {
            added.promotion = promo;
            added.promotion->uuid = QStringLiteral("p-2");
        }

        QTEST(bill_rules::mergeTarget(lines, added, grouping), "target");
        QCOMPARE(bill_rules::isEqualLine(kept, added), bill_rules::mergeTarget(lines, added, true) == 1);
    }

    void stockNeeded_data()
    {
        QTest::addColumn<double>("added");
        QTest::addColumn<bool>("replaceQuantity");
        QTest::addColumn<double>("needed");

        // On the bill: 2 and 0.333 of article "a" (the first equal to the added line), 5 of "b".
        QTest::newRow("adds to every line of the article") << 1.0 << false << 3.333;
        QTest::newRow("a new quantity replaces the equal line's") << 4.0 << true << 4.333;
        QTest::newRow("brought to 3 decimals") << 0.0004 << false << 2.333;
    }
    void stockNeeded()
    {
        QFETCH(double, added);
        QFETCH(bool, replaceQuantity);
        const QString a = QStringLiteral("a");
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
