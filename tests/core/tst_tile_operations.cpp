// Tile moves and removal, and the table positions' bills, against the stand-in: no failure
// halfway loses a tile or leaves two on one cell, a table's edit keeps its bill, and the
// logout leaves the table's bill stored.
#include "core/pos_mw_test_support.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/tile_operations.h"

#include <QTest>

using pos_mw_testing::StandinSession;
using pos_mw_testing::valueOf;

// Lets MoveResult be a column type, so the expected result can travel from a _data function
// through QFETCH.
Q_DECLARE_METATYPE(tile_ops::MoveResult)

namespace {

const char *kCola = "e355a3a1-9acd-5d9e-8155-c00ae5e523f0";
const char *kBeer = "a0098e1d-8f10-5204-825b-0e557291fa55";

Json tileJson(qint64 id, std::optional<qint64> parent, qint64 position, const char *articleUuid,
              const char *name)
{
    Json t = Json::object();
    t["id"] = id;
    t["articleUuid"] = articleUuid;
    t["parentId"] = parent ? Json(*parent) : Json(nullptr);
    t["position"] = position;
    t["name"] = name;
    t["color"] = "ff2196f3";
    t["imageUrl"] = nullptr;
    t["quantity"] = nullptr;
    return t;
}

} // namespace

class TstTileOperations : public QObject
{
    Q_OBJECT

private:
    // Replaced before each test, so moved tiles and injected faults do not carry over.
    std::unique_ptr<StandinSession> m_session;
    // Unlike the session, this lives as long as the test object, so a preference set in one test
    // is still set in the next. The installed DataService is given its address.
    MemoryPreferences m_prefs;

    Json &tiles() { return m_session->standin.state().catalogue["shortcuts"]; }

    // Root: groups A 1, B 2, C 5 and two article tiles; inside A one article tile at 7.
    void seedLevel()
    {
        // Positions 1 to 5 on the root level are all taken, with the groups at 1, 2 and 5 and the
        // article tiles between them, so reordering groups must step over 3 and 4.
        Json list = Json::array();
        list.push_back(tileJson(10, std::nullopt, 1, "", "A"));
        list.push_back(tileJson(11, std::nullopt, 2, "", "B"));
        list.push_back(tileJson(12, std::nullopt, 5, "", "C"));
        list.push_back(tileJson(20, std::nullopt, 3, kCola, "Кола"));
        list.push_back(tileJson(21, std::nullopt, 4, kBeer, "Пиво"));
        list.push_back(tileJson(30, 10, 7, kCola, "Кола у групи"));
        tiles() = list;
        // Above every id the tests seed, which run from 10 to 40.
        m_session->standin.state().catalogue["nextShortcutId"] = 100;
    }

    // Where the stand-in holds the tile: (parentId or -1, position) per copy.
    QList<QPair<qint64, qint64>> placesOf(qint64 id)
    {
        // A list instead of one place, so that a lost tile (no entry) and a duplicated one (two
        // entries) both show up.
        QList<QPair<qint64, qint64>> out;
        for (const Json &t : tiles()) {
            if (t.value("id", qint64(-1)) == id)
                out.append({t["parentId"].is_null() ? -1 : t["parentId"].get<qint64>(),
                            t["position"].get<qint64>()});
        }
        return out;
    }

    // Reads the tile as it is held now, so the operations are handed current positions. An unknown
    // id gives a default Shortcut and not an error.
    Shortcut stored(qint64 id)
    {
        for (const Json &t : tiles()) {
            if (t.value("id", qint64(-1)) == id)
                return Shortcut::fromJson(t);
        }
        return {};
    }

    // Only writes are kept: the operations may also read, and those GET requests must not count.
    QList<StandinRequest> posts() const
    {
        QList<StandinRequest> out;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.method == "POST")
                out.append(r);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the session must exist before its state can be seeded, and the
        // request log is cleared last so that posts() holds only what the test itself caused.
        m_session = std::make_unique<StandinSession>();
        seedLevel();
        m_session->standin.clearReceived();
    }
    void cleanup() { m_session.reset(); }

    void reorderWritesOnlyTheChangedPositions()
    {
        // The list order is the shown order, and the two numbers given to reorderGroups are
        // indexes into it, not positions or ids.
        const QList<Shortcut> groups{stored(10), stored(11), stored(12)};
        // Moving C from index 2 to 0 gives the order C, A, B, which takes the old positions 1, 2
        // and 5 in turn. All three groups end up somewhere new, hence 3 writes.
        QCOMPARE(valueOf(tile_ops::reorderGroups(groups, 2, 0)), 3);
        const QList<StandinRequest> sent = posts();
        QCOMPARE(sent.size(), 3);
        QStringList targets;
        for (const StandinRequest &r : sent) {
            // The query names the only property to write, so a reorder leaves the name, colour and
            // parent alone.
            QCOMPARE(r.query.queryItemValue(QStringLiteral("properties")), QStringLiteral("position"));
            // Joins path and new position into one text, so the comparison below covers target,
            // value and order of the writes together.
            targets.append(r.path + u'=' + QString::number(rec::parse(r.body)["position"].get<qint64>()));
        }
        QCOMPARE(targets, (QStringList{"articles/shortcuts/12=1", "articles/shortcuts/10=2",
                                       "articles/shortcuts/11=5"}));
        QCOMPARE(placesOf(12), (QList<QPair<qint64, qint64>>{{-1, 1}}));
        QCOMPARE(placesOf(10), (QList<QPair<qint64, qint64>>{{-1, 2}}));
        QCOMPARE(placesOf(11), (QList<QPair<qint64, qint64>>{{-1, 5}}));
        // The level comes back in ascending position.
        const QList<Shortcut> level = valueOf(PosMwUtils::getShortcuts(std::nullopt));
        QCOMPARE(level.first().id, std::optional<qint64>(12));

        m_session->standin.clearReceived();
        // The same index twice changes no position, so the count is 0 and nothing is sent. The
        // groups are read again in their new order first.
        QCOMPARE(valueOf(tile_ops::reorderGroups({stored(12), stored(10), stored(11)}, 1, 1)), 0);
        QVERIFY(posts().isEmpty());
    }

    void moveIntoGroupNeverLosesTheTile_data()
    {
        // An empty path means no fault and "*" means the middleware cannot be reached at all;
        // anything else is the path that answers 500 for the given method.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<tile_ops::MoveResult>("result");
        QTest::newRow("no failure") << QString() << QByteArray() << tile_ops::MoveResult::Moved;
        // Position 1 could be another tile's: the move is refused rather than guessed.
        QTest::newRow("the group's tiles cannot be read")
            << "articles/shortcuts" << QByteArray("GET") << tile_ops::MoveResult::GroupUnreadable;
        QTest::newRow("the move is refused")
            << "articles/shortcuts/21" << QByteArray("POST") << tile_ops::MoveResult::Failed;
        QTest::newRow("the middleware is unreachable") << "*" << QByteArray() << tile_ops::MoveResult::GroupUnreadable;
    }
    void moveIntoGroupNeverLosesTheTile()
    {
        QFETCH(QString, failing);
        QFETCH(QByteArray, method);
        QFETCH(tile_ops::MoveResult, result);
        if (failing == QLatin1String("*"))
            m_session->pointAtNothing();
        else if (!failing.isEmpty())
            m_session->fault(failing, method, 500);
        m_session->standin.clearReceived();
        const tile_ops::MoveResult got = valueOf(tile_ops::moveIntoGroup(stored(21), stored(10)));
        // Undone before the checks, because a failing QCOMPARE leaves the function at once and
        // would skip it.
        m_session->pointAtStandin();
        QCOMPARE(got, result);
        // Exactly one copy, with its own id: in the group after its last tile, or where it was.
        const QList<QPair<qint64, qint64>> places = placesOf(21);
        // Checked before places.first() is used, which needs a list that is not empty.
        QCOMPARE(places.size(), 1);
        // The group's last tile stands at 7, so the moved one gets 7 + 1 = 8 with parent 10. In
        // the other rows it must still be at root position 4.
        if (result == tile_ops::MoveResult::Moved)
            QCOMPARE(places.first(), (QPair<qint64, qint64>{10, 8}));
        else
            QCOMPARE(places.first(), (QPair<qint64, qint64>{-1, 4}));
        // Without the group's tiles the free position is unknown, so the move must stop before its
        // first write.
        if (result == tile_ops::MoveResult::GroupUnreadable)
            QVERIFY(posts().isEmpty());
        // A move done as create and delete could lose the tile between the two steps, so no DELETE
        // may appear in any row.
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            QVERIFY2(r.method != "DELETE", "a move never deletes");
    }

    void moveIntoGroupIsOneWrite()
    {
        QCOMPARE(valueOf(tile_ops::moveIntoGroup(stored(20), stored(10))), tile_ops::MoveResult::Moved);
        const QList<StandinRequest> sent = posts();
        // Parent and position travel in a single request, so the tile is never in the group with
        // its old position, nor on the root level with its new one.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("articles/shortcuts/20"));
        QCOMPARE(sent.first().query.queryItemValue(QStringLiteral("properties")), QStringLiteral("parentId,position"));
        // Its name and quantity stay as they were.
        QCOMPARE(stored(20).name, std::optional<QString>(QStringLiteral("Кола")));
    }

    void dropOnAnOccupiedCellSwaps_data()
    {
        // colaAt and beerAt are the positions expected afterwards. Cola starts at 3 and beer at 4,
        // so 4 and 3 mean swapped, while 3 and 4 mean untouched or restored.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<qint64>("colaAt");
        QTest::addColumn<qint64>("beerAt");
        QTest::addColumn<tile_ops::MoveResult>("result");
        QTest::newRow("swapped") << QString() << qint64(4) << qint64(3) << tile_ops::MoveResult::Swapped;
        // The tile in the target cell (21) is written first, so a fault on it stops the swap
        // before anything has changed.
        QTest::newRow("first write fails: nothing moves") << "articles/shortcuts/21" << qint64(3) << qint64(4)
                                                          << tile_ops::MoveResult::Failed;
        // Here beer has already gone to 3 when the write for cola (20) fails. Beer must then be
        // written back to 4, otherwise both tiles would stand at 3.
        QTest::newRow("second write fails: undone") << "articles/shortcuts/20" << qint64(3) << qint64(4)
                                                    << tile_ops::MoveResult::Failed;
    }
    void dropOnAnOccupiedCellSwaps()
    {
        QFETCH(QString, failing);
        QFETCH(qint64, colaAt);
        QFETCH(qint64, beerAt);
        QFETCH(tile_ops::MoveResult, result);
        if (!failing.isEmpty())
            m_session->fault(failing, "POST", 500);
        // The level is passed to the move, which needs it to know whether the target cell is
        // occupied and by which tile.
        const QList<Shortcut> level = valueOf(PosMwUtils::getShortcuts(std::nullopt));
        QCOMPARE(valueOf(tile_ops::moveToPosition(stored(20), 4, level)), result);
        QCOMPARE(placesOf(20), (QList<QPair<qint64, qint64>>{{-1, colaAt}}));
        QCOMPARE(placesOf(21), (QList<QPair<qint64, qint64>>{{-1, beerAt}}));
    }

    void dropOnAFreeCellMovesOnlyTheTile()
    {
        const QList<Shortcut> level = valueOf(PosMwUtils::getShortcuts(std::nullopt));
        // The highest root position is 5, so 9 is free: there is no tile to swap with and one POST
        // is enough.
        QCOMPARE(valueOf(tile_ops::moveToPosition(stored(20), 9, level)), tile_ops::MoveResult::Moved);
        QCOMPARE(posts().size(), 2 - 1);
        QCOMPARE(placesOf(20), (QList<QPair<qint64, qint64>>{{-1, 9}}));
    }

    void removal()
    {
        // A group that holds a tile stays, with what it holds.
        QCOMPARE(valueOf(tile_ops::removeTile(stored(10))), tile_ops::RemoveResult::NotEmpty);
        // The refusal must also leave the group's content in place: tile 30 still exists once.
        QCOMPARE(placesOf(30).size(), 1);
        // Group B (11) has no tiles inside, so it can be removed, unlike A.
        QCOMPARE(valueOf(tile_ops::removeTile(stored(11))), tile_ops::RemoveResult::Removed);
        QVERIFY(placesOf(11).isEmpty());
        // A category tile's content is the catalogue's: it can go.
        Json category = tileJson(40, std::nullopt, 9, "5f349f8d-c0d3-5137-ad78-dc27b2293c63", "Пића");
        tiles().push_back(category);
        QCOMPARE(valueOf(tile_ops::removeTile(stored(40))), tile_ops::RemoveResult::Removed);
        // A group whose content cannot be read is kept: it may hold tiles.
        m_session->fault(QStringLiteral("articles/shortcuts"), "GET", 500);
        // The same group that gave NotEmpty before now gives Failed: an unreadable level must not
        // be taken for an empty one.
        QCOMPARE(valueOf(tile_ops::removeTile(stored(10))), tile_ops::RemoveResult::Failed);
        QCOMPARE(placesOf(10).size(), 1);
        QCOMPARE(placesOf(30).size(), 1);
        // This time the DELETE itself is refused, and the tile must be reported as not removed and
        // still be held.
        m_session->fault(QStringLiteral("articles/shortcuts/20"), "DELETE", 500);
        QCOMPARE(valueOf(tile_ops::removeTile(stored(20))), tile_ops::RemoveResult::Failed);
        QCOMPARE(placesOf(20).size(), 1);
    }

    // ---- table positions ----

    void editingAPositionKeepsItsBill()
    {
        pref::kOpenAccounts.set(m_prefs, true);
        // install takes over the service and hands back a plain pointer, so the test does not
        // delete it.
        DataService *ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        // The stand-in sets its state up at the first request.
        QCOMPARE(valueOf(PosMwUtils::getPositions()).size(), 4);
        // A live reference, so the checks further down see what each later write did to the stored
        // table.
        Json &positions = m_session->standin.state().operations["positions"];
        Invoice open;
        Item line;
        // One line of 2 x 120 = 240 is enough to tell a kept bill from an emptied one.
        line.name = QStringLiteral("Кафа /ком");
        line.quantity = 2;
        line.unitPrice = 120;
        line.labels = {QStringLiteral("Ђ")};
        line.totalAmount = 240;
        open.items.append(line);
        // The stored text is kept aside so that it can be compared exactly after the edit, not
        // just by its number of lines.
        const std::string bill = invoiceToJson(open).toStdString();
        positions[0]["invoice"] = bill;
        // Selecting the table loads its stored bill, so the service holds both the position and
        // the bill before the edit.
        QVERIFY(!pos_mw_testing::outcome(ds->selectPosition(1)).error);
        QCOMPARE(ds->currentInvoice().items.size(), 1);

        // The edited position deliberately has no invoice. If the update wrote the whole object,
        // the table's bill would be wiped.
        Position edited;
        edited.id = 1;
        edited.position = 1;
        edited.name = QStringLiteral("Башта 1");
        edited.color = QStringLiteral("ff4caf50");
        QVERIFY(valueOf(ds->updatePositionDetails(edited)));
        QCOMPARE(positions[0]["invoice"].get<std::string>(), bill);
        QCOMPARE(positions[0]["name"].get<std::string>(), std::string("Башта 1"));
        // The three named properties are the whole write; invoice is not among them, which is why
        // the bill survives.
        QCOMPARE(m_session->last().query.queryItemValue(QStringLiteral("properties")),
                 QStringLiteral("position,name,color"));
        // The current position takes the new name and keeps its bill.
        QCOMPARE(ds->currentPosition()->name, edited.name);
        QVERIFY(ds->currentPosition()->invoice.has_value());
        QCOMPARE(ds->currentInvoice().items.size(), 1);

        // A refused write must be reported as false and not pass for a saved edit.
        m_session->fault(QStringLiteral("positions/1"), "POST", 500);
        QVERIFY(!valueOf(ds->updatePositionDetails(edited)));
    }

    void logoutKeepsTheTablesBill()
    {
        pref::kOpenAccounts.set(m_prefs, true);
        DataService *ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        // Returns each item unchanged, so promotions cannot alter the line and the quantity
        // checked at the end is the one added here. The item is taken by value and therefore lives
        // as long as the coroutine.
        ds->setPromotionApplier([](Item item, double) -> QCoro::Task<std::optional<Item>> { co_return item; });
        QVERIFY(!pos_mw_testing::outcome(ds->selectPosition(2)).error);
        Article coffee;
        coffee.uuid = QStringLiteral("96169c57-3eec-5790-9550-c8b9c4805dc7");
        coffee.name = QStringLiteral("Кафа еспресо");
        coffee.price = 120;
        coffee.taxGroups = {QStringLiteral("Ђ")};
        QVERIFY(valueOf(ds->addToInvoice(Item::fromArticle(coffee, 2))));
        // Stores the bill on table 2 before the logout steps. Those steps must then leave the
        // stored copy alone.
        QVERIFY(!pos_mw_testing::outcome(ds->updatePositionInvoice()).error);
        // What the logout does: the table is forgotten before the bill is reset.
        ds->forgetPosition();
        // With no current table any more, the emptied bill belongs to none and cannot replace the
        // one stored for table 2.
        ds->clearInvoice();
        QTRY_VERIFY(m_session->standin.receivedRequests().size() > 0);
        // The list counts from 0, so index 1 is the table that was selected with id 2.
        const Json &stored = m_session->standin.state().operations["positions"][1];
        QVERIFY(stored["invoice"].is_string());
        // Parsed back from the stored text, so the check covers what another session would read
        // and not what this service still remembers.
        const Invoice kept = invoiceFromJson(QByteArray::fromStdString(stored["invoice"].get<std::string>()));
        QCOMPARE(kept.items.size(), 1);
        QCOMPARE(kept.items.first().quantity, 2.0);
        // The next cashier finds it.
        QVERIFY(!pos_mw_testing::outcome(ds->selectPosition(2)).error);
        QCOMPARE(ds->currentInvoice().items.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstTileOperations)
#include "tst_tile_operations.moc"
