// The names on the tile cards: wrapped between words only, a word too wide for the card
// cut with an ellipsis, never broken inside.
#include "ui/screens/tiles/tile_cards.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QTest>

namespace {

QFont cardFont()
{
    // The same font measures the widths and is passed to wrapLines, so the expected breaks do not
    // depend on which font family is installed.
    QFont font;
    font.setPixelSize(15);
    return font;
}

qreal advance(const QString &text)
{
    return QFontMetricsF(cardFont()).horizontalAdvance(text);
}

} // namespace

// Gives wrapLines widths measured from the words themselves and compares the lines it returns.
class TstTileCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesWrapBetweenWordsOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("lines");
        const QString drinks = QStringLiteral("Безалкохолна пића");
        QTest::newRow("both words on one line") << drinks << advance(drinks) + 4 << 3 << QStringList{drinks};
        // Two pixels more than the longer word, too little for a space and the second word beside
        // it.
        QTest::newRow("a word a line")
            << drinks << advance(QStringLiteral("Безалкохолна")) + 2 << 3
            << QStringList{QStringLiteral("Безалкохолна"), QStringLiteral("пића")};
        // The width fits the first two words but hardly an ellipsis too, so the expected line is
        // elided from those words with the ellipsis already added.
        QTest::newRow("one line left: the rest is cut")
            << QStringLiteral("Хлеб бели 500 г") << advance(QStringLiteral("Хлеб бели")) + 2 << 1
            << QStringList{QFontMetricsF(cardFont()).elidedText(QStringLiteral("Хлеб бели…"), Qt::ElideRight,
                                                                advance(QStringLiteral("Хлеб бели")) + 2)};
    }
    void namesWrapBetweenWordsOnly()
    {
        QFETCH(QString, name);
        QFETCH(qreal, width);
        QFETCH(int, maxLines);
        QFETCH(QStringList, lines);
        QCOMPARE(tile_cards::wrapLines(name, cardFont(), width, maxLines), lines);
    }

    void aWordWiderThanTheCardIsCutNotBroken()
    {
        const QString drinks = QStringLiteral("Безалкохолна пића");
        // At 60 % of its width the first word cannot fit whole.
        const qreal width = advance(QStringLiteral("Безалкохолна")) * 0.6;
        const QStringList lines = tile_cards::wrapLines(drinks, cardFont(), width, 3);
        // Three lines are allowed but two are used: the cut word takes one, and its remainder is
        // not carried over.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.first().endsWith(QStringLiteral("…")), qPrintable(lines.first()));
        // Without the ellipsis, a single character, the line must be a beginning of the word.
        QVERIFY(QStringLiteral("Безалкохолна").startsWith(lines.first().chopped(1)));
        QCOMPARE(lines.at(1), QStringLiteral("пића"));
        for (const QString &line : lines)
            QVERIFY2(advance(line) <= width + 0.5, qPrintable(line));
    }
};

QTEST_MAIN(TstTileCards)
#include "tst_tile_cards.moc"
