// The tile grid's and the positions grid's rules from tables: which tile stands in which
// cell, columns, what a tap sells, colours, reordering, drops, card texts, open totals and
// when a position may be removed.
#include "core/models/invoice/invoice.h"
#include "core/rules/horeca_rules.h"
#include "core/rules/tile_rules.h"

#include <QTest>

// These types are used as test data columns, which requires Qt's meta-type system to know them.
Q_DECLARE_METATYPE(QList<Shortcut>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(tile_rules::SaleAction)

namespace {

// The id is also used in the name and the article's uuid, so tiles stay distinguishable. Without
// an article the tile has an empty articleUuid, which is how the tests here make a group.
Shortcut tile(qint64 id, std::optional<qint64> position, bool article = true,
              std::optional<double> quantity = std::nullopt)
{
    Shortcut t;
    t.id = id;
    t.position = position;
    t.name = QStringLiteral("t%1").arg(id);
    if (article) {
        Article a;
        a.uuid = QStringLiteral("a%1").arg(id);
        a.name = *t.name;
        a.price = 100;
        t.article = a;
        t.articleUuid = a.uuid;
    } else {
        t.articleUuid = QString();
    }
    t.quantity = quantity;
    return t;
}

// Cell -> tile id, -1 for an empty cell.
QList<qint64> cellIds(const QList<Shortcut> &tiles, bool kiosk, int cells)
{
    QList<qint64> out;
    for (int i = 0; i < cells; ++i) {
        const std::optional<Shortcut> t = tile_rules::tileAt(tiles, i, kiosk);
        // An empty cell gives -1, while a tile without an id gives 0, so the two cannot be mixed
        // up in a comparison.
        out.append(t ? t->id.value_or(0) : -1);
    }
    return out;
}

// The invoice is the stored bill as JSON text. Left out, the table has no bill at all, which
// differs from a bill without lines.
Position position(qint64 id, qint64 cell, std::optional<QString> invoice = std::nullopt)
{
    Position p;
    p.id = id;
    p.position = cell;
    p.name = QStringLiteral("Сто %1").arg(id);
    p.invoice = invoice;
    return p;
}

// Each total becomes one line with quantity 1, so unit price and line total agree. The text comes
// from invoiceToJson, so the rules parse the same format the application writes. An empty list
// gives a valid bill without lines.
QString billWithLines(QList<double> totals)
{
    Invoice invoice;
    for (double total : totals) {
        Item line;
        line.name = QStringLiteral("x");
        line.quantity = 1;
        line.unitPrice = total;
        line.totalAmount = total;
        invoice.items.append(line);
    }
    return QString::fromUtf8(invoiceToJson(invoice));
}

} // namespace

// The rules are called directly with small hand-made tiles and positions, with no session or
// server. Most tests are tables: the _data function names each case, and the function of the same
// name compares one rule, or a few related ones, with the row's expected values.
class TstTileRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsFollowPositions_data()
    {
        // firstCells lists only the start of the grid; the total number of cells is checked
        // separately through count.
        QTest::addColumn<QList<Shortcut>>("tiles");
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("firstCells");

        // The grid never starts smaller than 100 cells, even with nothing to show.
        QTest::newRow("no tiles: 100 empty cells") << QList<Shortcut>{} << false << 100
                                                   << QList<qint64>{-1, -1, -1};
        // Positions count from 1 and cells from 0, so position 3 is drawn in cell 2. The order in
        // the list does not matter here.
        QTest::newRow("positions 1 and 3") << QList<Shortcut>{tile(7, 3), tile(8, 1)} << false << 100
                                           << QList<qint64>{8, -1, 7};
        // The limit case: 99 still gives the minimum of 100 cells, while a highest position of 100
        // in the next row adds three spare cells and gives 103.
        QTest::newRow("highest 99: 100 cells") << QList<Shortcut>{tile(1, 99)} << false << 100
                                               << QList<qint64>{-1, -1, -1};
        QTest::newRow("highest 100: 103 cells") << QList<Shortcut>{tile(1, 100)} << false << 103
                                                << QList<qint64>{-1, -1, -1};
        // Positions 0 and none have no cell of their own, so only tile 3 shows, at position 2.
        QTest::newRow("position 0 or none is not drawn")
            << QList<Shortcut>{tile(1, 0), tile(2, std::nullopt), tile(3, 2)} << false << 100
            << QList<qint64>{-1, 3, -1};
        QTest::newRow("same position: the first in reply order")
            << QList<Shortcut>{tile(5, 1), tile(6, 1)} << false << 100 << QList<qint64>{5, -1, -1};
        // The kiosk ignores gaps: tile 3 (position 2) comes before tile 1 (position 9) in
        // neighbouring cells, and tile 2 is left out because it is a group.
        QTest::newRow("kiosk packs article tiles by position, groups left out")
            << QList<Shortcut>{tile(1, 9), tile(2, 4, false), tile(3, 2)} << true << 100
            << QList<qint64>{3, 1, -1};
        // Tile 2 still uses up cell 0 although that cell shows as empty, which pushes tile 1 to
        // cell 1.
        QTest::newRow("kiosk: a tile without position sorts first and shows empty")
            << QList<Shortcut>{tile(1, 5), tile(2, std::nullopt)} << true << 100
            << QList<qint64>{-1, 1, -1};
    }
    void cellsFollowPositions()
    {
        QFETCH(QList<Shortcut>, tiles);
        QFETCH(bool, kiosk);
        QFETCH(int, count);
        QFETCH(QList<qint64>, firstCells);
        QCOMPARE(tile_rules::cellCount(tiles, kiosk), count);
        QCOMPARE(cellIds(tiles, kiosk, int(firstCells.size())), firstCells);
    }

    void kioskCellsGrowWithArticles()
    {
        QList<Shortcut> tiles;
        for (int i = 1; i <= 120; ++i)
            tiles.append(tile(i, i));
        // 120 article tiles go past the minimum, and the kiosk grid gets the same three spare
        // cells: 120 + 3 = 123.
        QCOMPARE(tile_rules::cellCount(tiles, true), 123);
    }

    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("expandable");
        QTest::addColumn<int>("columns");
        // 800 / 90 is about 8.9 and is cut to 8; rounding up would make the tiles narrower than
        // asked for.
        QTest::newRow("800 at 90") << 800.0 << 90.0 << true << 8;
        // About 17 tiles would fit into 1600, but a grid that may not expand stays at 3.
        QTest::newRow("not expandable: 3 at any width") << 1600.0 << 90.0 << false << 3;
        // The division gives 0 here, which has to be lifted to 1, since a grid needs at least one
        // column.
        QTest::newRow("narrower than a tile: 1") << 60.0 << 90.0 << true << 1;
        QTest::newRow("400 at 90") << 400.0 << 90.0 << true << 4;
        // The width is that of the grid, not of the layout: 1000 leaves 852, and 852 / 90 is about
        // 9.5, so 9 columns. With the full 1000 it would be 11.
        QTest::newRow("kiosk grid of layout 1000") << tile_rules::kioskGridWidth(1000) << 90.0 << true << 9;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(double, size);
        QFETCH(bool, expandable);
        QFETCH(int, columns);
        QCOMPARE(tile_rules::columnCount(width, size, expandable), columns);
    }

    void kioskGeometry()
    {
        QCOMPARE(tile_rules::kioskGridWidth(1000), 852.0);
        // (852 - 40) / 9 is about 90.2, so the nine columns from the table above are just wide
        // enough for the 90 asked for.
        QCOMPARE(tile_rules::columnWidth(852, 9), (852.0 - 40) / 9);
        // The tile size is held between 75 and 160: a value below or above is replaced by the
        // nearer limit.
        QCOMPARE(tile_rules::boundedSize(40), 75.0);
        QCOMPARE(tile_rules::boundedSize(200), 160.0);
    }

    void saleDecision_data()
    {
        // The tile's quantity has three meanings: absent sells 1, zero means the quantity varies
        // and must be asked for, and any other value is sold as it is. What the cashier has
        // already typed (pending) takes precedence.
        QTest::addColumn<bool>("article");
        QTest::addColumn<std::optional<double>>("tileQuantity");
        QTest::addColumn<std::optional<double>>("pendingQuantity");
        QTest::addColumn<std::optional<double>>("pendingPrice");
        QTest::addColumn<bool>("scale");
        QTest::addColumn<tile_rules::SaleAction>("action");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("readScale");
        using A = tile_rules::SaleAction;
        // A typed empty value: the columns hold std::optional<double>, and the streamed value must
        // have exactly that type.
        const std::optional<double> none;
        QTest::newRow("no article: nothing") << false << none << none << none << false << A::Nothing << 0.0 << false;
        QTest::newRow("tile quantity 2") << true << std::optional(2.0) << none << none << false << A::Add << 2.0 << false;
        QTest::newRow("no quantity sells 1, never 0") << true << none << none << none << false << A::Add << 1.0 << false;
        QTest::newRow("variable: asks") << true << std::optional(0.0) << none << none << false << A::AskQuantity << 0.0 << false;
        // A scale does not change the action, only sets readScale; the quantity stays 0 until it
        // is known.
        QTest::newRow("variable with scale: reads it") << true << std::optional(0.0) << none << none << true << A::AskQuantity << 0.0 << true;
        // A typed quantity settles the question, so neither the dialog nor the scale is needed,
        // even though a scale is present.
        QTest::newRow("variable, pending quantity 3") << true << std::optional(0.0) << std::optional(3.0) << none << true << A::Add << 3.0 << false;
        // A typed price alone also suppresses the question, and the sale falls back to a quantity
        // of 1.
        QTest::newRow("variable, only a pending price: 1") << true << std::optional(0.0) << none << std::optional(50.0) << false << A::Add << 1.0 << false;
        QTest::newRow("pending quantity wins over the tile's") << true << std::optional(2.0) << std::optional(5.0) << none << false << A::Add << 5.0 << false;
    }
    void saleDecision()
    {
        QFETCH(bool, article);
        QFETCH(std::optional<double>, tileQuantity);
        QFETCH(std::optional<double>, pendingQuantity);
        QFETCH(std::optional<double>, pendingPrice);
        QFETCH(bool, scale);
        QFETCH(tile_rules::SaleAction, action);
        QFETCH(double, quantity);
        QFETCH(bool, readScale);
        Shortcut t = tile(1, 1, article, tileQuantity);
        LegacyInputData pending;
        pending.quantity = pendingQuantity;
        pending.price = pendingPrice;
        const tile_rules::SaleDecision decision = tile_rules::decideSale(t, pending, scale);
        QCOMPARE(decision.action, action);
        QCOMPARE(decision.quantity, quantity);
        QCOMPARE(decision.readScale, readScale);
        // The pending price is passed on unchanged in every case; when none was typed, the
        // decision carries none either.
        QCOMPARE(decision.price, pendingPrice);
    }

    void colours_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<uint>("colour");
        const uint fallback = 0xFF123456;
        QTest::newRow("ARGB as it is") << std::optional<QString>(QStringLiteral("ffaaaaaa")) << 0xFFAAAAAAu;
        // The text is read as a plain hexadecimal number, so with six digits the top byte, which
        // is the alpha, stays 00.
        QTest::newRow("six digits: transparent") << std::optional<QString>(QStringLiteral("aaaaaa")) << 0x00AAAAAAu;
        QTest::newRow("not hexadecimal: fallback") << std::optional<QString>(QStringLiteral("blue")) << fallback;
        // Ten digits do not fit into 32 bits. The fallback is used, not a cut-off value.
        QTest::newRow("too long: fallback") << std::optional<QString>(QStringLiteral("ffaaaaaa00")) << fallback;
        QTest::newRow("absent: fallback") << std::optional<QString>() << fallback;
    }
    void colours()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(uint, colour);
        QCOMPARE(uint(tile_rules::parseGroupColor(text, 0xFF123456)), colour);
    }

    void colourTextIsLowerCaseArgb()
    {
        // The form parseGroupColor reads back as the same colour: eight digits with the alpha
        // first, so no transparency slips in.
        QCOMPARE(tile_rules::colorText(0xFF2196F3), QStringLiteral("ff2196f3"));
    }

    void reorderDealsOutTheSamePositions()
    {
        // The gap between 2 and 5 shows that positions are reused and not renumbered: 3 and 4 may
        // belong to article tiles.
        const QList<Shortcut> groups{tile(1, 1, false), tile(2, 2, false), tile(3, 5, false)};
        // C to the top: C 1, A 2, B 5, three writes.
        const QList<tile_rules::PositionChange> changes = tile_rules::reorder(groups, 2, 0);
        // Each change carries the tile with its new position already set, listed in the new order.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.at(0).tile.id, std::optional<qint64>(3));
        QCOMPARE(changes.at(0).tile.position, std::optional<qint64>(1));
        QCOMPARE(changes.at(1).tile.id, std::optional<qint64>(1));
        QCOMPARE(changes.at(1).tile.position, std::optional<qint64>(2));
        QCOMPARE(changes.at(2).tile.id, std::optional<qint64>(2));
        QCOMPARE(changes.at(2).tile.position, std::optional<qint64>(5));
        // When no position changes the list is empty, so the caller has nothing to write.
        QVERIFY(tile_rules::reorder(groups, 1, 1).isEmpty());
    }

    void dropPosition_data()
    {
        QTest::addColumn<QList<Shortcut>>("tiles");
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<qint64>("position");
        // Two article tiles at 4 and 9, and a group at 12 that the kiosk does not draw but whose
        // position is still taken.
        const QList<Shortcut> level{tile(1, 4), tile(2, 9), tile(3, 12, false)};
        // Cell 6 is position 7 on the standard grid, whatever tiles the level holds.
        QTest::newRow("standard: the cell's number") << level << 6 << false << qint64(7);
        // The kiosk draws tile 1 in cell 0 and tile 2 in cell 1, so a drop on cell 1 means tile
        // 2's position, 9, and not 2.
        QTest::newRow("kiosk: the shown tile's position") << level << 1 << true << qint64(9);
        // Past the last drawn tile the drop goes after the highest position of the whole level,
        // the hidden group included: 12 + 1 = 13, not 10.
        QTest::newRow("kiosk: after the highest") << level << 5 << true << qint64(13);
        QTest::newRow("kiosk, empty level: 1") << QList<Shortcut>{} << 3 << true << qint64(1);
    }
    void dropPosition()
    {
        QFETCH(QList<Shortcut>, tiles);
        QFETCH(int, cell);
        QFETCH(bool, kiosk);
        QFETCH(qint64, position);
        QCOMPARE(tile_rules::dropPosition(tiles, cell, kiosk), position);
    }

    void cardTexts()
    {
        Shortcut t = tile(1, 1, true, 2.5);
        t.article->uom = QStringLiteral("kg");
        // Decimals take a comma and thousands a dot, and an article without a unit falls back to
        // "ком", as the next case shows.
        QCOMPARE(tile_rules::quantityStripText(t), std::optional<QString>(QStringLiteral("2,5 kg")));
        t = tile(1, 1, true, 1000);
        QCOMPARE(tile_rules::quantityStripText(t), std::optional<QString>(QStringLiteral("1.000 ком")));
        // Quantity 1, a variable quantity (0) and none at all have no strip, since there is no
        // fixed pack size worth showing.
        for (const std::optional<double> q : {std::optional<double>(1), std::optional<double>(0), std::optional<double>()})
            QVERIFY(!tile_rules::quantityStripText(tile(1, 1, true, q)));
        t.name = QStringLiteral("Сладолед куглица ванила XL");
        // Guards the sample itself: the name must be longer than 20 characters or the next check
        // would not cut anything.
        QCOMPARE(t.name->size(), 26);
        QCOMPARE(tile_rules::nameBandText(t), t.name->left(20) + QStringLiteral("..."));
        // Exactly 20 characters is the longest name shown whole, without dots.
        t.name = QString(20, u'x');
        QCOMPARE(tile_rules::nameBandText(t), QString(20, u'x'));
        QCOMPARE(tile_rules::nameFontSize(100), 16.0);
        QCOMPARE(tile_rules::nameFontSize(160), 22.0);
    }

    void openTotals()
    {
        QCOMPARE(horeca_rules::openTotal(position(1, 1, billWithLines({200, 50.25}))), std::optional<double>(250.25));
        // A bill without lines, no bill and a negative sum all give no total, so such tables do
        // not show an amount.
        QVERIFY(!horeca_rules::openTotal(position(1, 1, billWithLines({}))));
        QVERIFY(!horeca_rules::openTotal(position(1, 1)));
        QVERIFY(!horeca_rules::openTotal(position(1, 1, billWithLines({-5}))));
        // Only tables with an open total get an entry, so table 2 is absent from the hash and its
        // text below is empty.
        const QHash<qint64, double> totals = horeca_rules::totals(
            {position(1, 1, billWithLines({10.005})), position(2, 2)});
        QCOMPARE(totals.size(), 1);
        // Shown with two decimals and a point, unlike the quantity strip, which uses a comma:
        // 10.005 becomes 10.01.
        QCOMPARE(horeca_rules::totalText(totals, position(1, 1)), QStringLiteral("10.01"));
        QCOMPARE(horeca_rules::totalText(totals, position(2, 2)), QString());
    }

    void removal_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<std::optional<qint64>>("preference");
        // The refusal is a short key naming the reason; an empty one means the position may be
        // removed.
        QTest::addColumn<QString>("refusal");
        const std::optional<qint64> absent;
        QTest::newRow("lines: not empty") << qint64(3) << true << std::optional<qint64>(1) << "notEmptyPosition";
        QTest::newRow("the default one") << qint64(3) << false << std::optional<qint64>(3) << "defaultPosition";
        // Without a stored preference position 1 is the default, so it is protected, while
        // position 2 in the next row is not.
        QTest::newRow("absent preference counts as 1") << qint64(1) << false << absent << "defaultPosition";
        QTest::newRow("absent preference, another one") << qint64(2) << false << absent << "";
        QTest::newRow("another, empty") << qint64(2) << false << std::optional<qint64>(3) << "";
    }
    void removal()
    {
        QFETCH(qint64, id);
        QFETCH(bool, withLines);
        QFETCH(std::optional<qint64>, preference);
        QFETCH(QString, refusal);
        const Position p = position(id, id, withLines ? std::optional(billWithLines({5})) : std::nullopt);
        QCOMPARE(horeca_rules::removalRefusal(p, preference).value_or(QString()), refusal);
        // The checkbox reads the same rule.
        QCOMPARE(horeca_rules::isDefault(preference, p), refusal == QLatin1String("defaultPosition"));
    }

    void anUnreadableStoredBillIsNeverEmpty()
    {
        // Text that cannot be parsed counts as one line, so a damaged bill blocks the removal and
        // is not thrown away with the table.
        QCOMPARE(horeca_rules::storedLineCount(position(1, 1, QStringLiteral("{broken"))), 1);
        // The preference is 1 and the position 2, so the refusal cannot come from the default
        // rule.
        QVERIFY(horeca_rules::removalRefusal(position(2, 2, QStringLiteral("{broken")), 1));
    }

    void buttonTextSize_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("size");
        // The longer the text, the smaller the font: 16 at 5 characters, 14 at 8, 11 at 10 and 9
        // at 11.
        QTest::newRow("3") << 3 << 16;
        QTest::newRow("5") << 5 << 16;
        QTest::newRow("8") << 8 << 14;
        QTest::newRow("10") << 10 << 11;
        QTest::newRow("11") << 11 << 9;
    }
    void buttonTextSize()
    {
        QFETCH(int, length);
        QFETCH(int, size);
        QCOMPARE(horeca_rules::buttonFontSize(length), size);
    }

    void sheetClosing()
    {
        // Each closing case differs from one of the two open cases at the end in a single
        // argument: the first call only in the first argument, the second in the third (700
        // against 900), and the third in the last. So each of these three can close the sheet by
        // itself.
        QVERIFY(horeca_rules::closesSheet(true, true, 1300, true));
        QVERIFY(horeca_rules::closesSheet(false, false, 700, true));
        QVERIFY(horeca_rules::closesSheet(false, true, 1300, false));
        QVERIFY(!horeca_rules::closesSheet(false, true, 1300, true));
        QVERIFY(!horeca_rules::closesSheet(false, false, 900, true));
    }
};

QTEST_GUILESS_MAIN(TstTileRules)
#include "tst_tile_rules.moc"
