// The tile grid, its category content, forms and kiosk side panel, and the HoReCa
// positions grid, offscreen against the stand-in, driven by real clicks, presses and drops.
#include "core/pos_mw_test_support.h"
#include "core/localization/localization.h"
#include "core/models/invoice/item.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/rules/promotion_utils.h"
#include "core/rules/tile_rules.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/horeca/horeca_button.h"
#include "ui/screens/horeca/horeca_positions.h"
#include "support/scripted_ui_bridge.h"
#include "ui/models/positions_model.h"
#include "ui/models/tile_level_model.h"
#include "ui/screens/tiles/card_delegate.h"
#include "ui/screens/tiles/card_grid_view.h"
#include "ui/screens/tiles/common_category_list.h"
#include "ui/screens/tiles/kiosk_group_button.h"
#include "ui/screens/tiles/tile_drag.h"
#include "ui/screens/tiles/tile_forms.h"
#include "ui/screens/tiles/tile_grid.h"
#include "ui/utils/article_image_provider.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/shortcut_size_slider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using pos_mw_testing::StandinSession;

namespace {

const char *kDrinks = "5f349f8d-c0d3-5137-ad78-dc27b2293c63"; // three sub-categories
const char *kSoftDrinks = "3c8a4848-1a61-5463-a0ec-8fc1b43c0e32";
const char *kFruit = "a7b3150a-0b6b-5e58-bce6-b25a4088e4d6";

// One call of the sell routine that parts() installs, kept so that a test can check what a tap
// would have sold without going through the invoice.
struct Sale
{
    QString name;
    double quantity;
    QString source;
};

Json tileJson(qint64 id, std::optional<qint64> parent, qint64 position, const QString &uuid, const QString &name,
              std::optional<double> quantity = std::nullopt)
{
    Json t = Json::object();
    t["id"] = id;
    t["articleUuid"] = uuid.toStdString();
    t["parentId"] = parent ? Json(*parent) : Json(nullptr);
    t["position"] = position;
    t["name"] = name.toStdString();
    t["color"] = "ff2a9d8f";
    t["imageUrl"] = nullptr;
    t["quantity"] = quantity ? Json(*quantity) : Json(nullptr);
    return t;
}

void click(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// cellRect() is in the viewport's coordinates, so the click must go to the viewport and not to the
// view around it.
void clickCell(CardGridView *grid, int row)
{
    click(grid->viewport(), grid->cellRect(row).center());
}

// The cast is unchecked, so the grid passed in must hold a CardCellModel. Tests call this again
// after each reload rather than keep the result.
const QList<CardCell> &cellsOf(CardGridView *grid)
{
    return static_cast<CardCellModel *>(grid->model())->cells();
}

// A press held until the long press has opened its menu.
QMenu *longPress(QWidget *window, CardGridView *grid, int row, const QString &menuName)
{
    // The point is taken once, before the press, so that press and release hit the same spot even
    // if the grid changes while the menu opens.
    const QPoint at = grid->cellRect(row).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QMenu *menu = nullptr;
    QElapsedTimer waited;
    waited.start();
    // The menu that opened now: earlier ones are closed and on their way out.
    const auto openMenu = [&] {
        // Menus are looked up below the window by object name and filtered by visibility, because
        // a closed menu can still be among the children when the next one opens.
        for (QMenu *candidate : window->findChildren<QMenu *>(menuName))
            if (candidate->isVisible())
                return candidate;
        return static_cast<QMenu *>(nullptr);
    };
    // qWait() runs the event loop, without which the grid's long press could not fire. The loop
    // gives up after 3 seconds and the result is then null, which chooseMenu() reports as a
    // failure.
    while (!(menu = openMenu()) && waited.elapsed() < 3000)
        QTest::qWait(20);
    // The release goes to the grid even though a menu may now be open, so the view is not left
    // with a button held down.
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    return menu;
}

// Picks the entry by object name, so the tests do not depend on translated texts. A failed check
// here marks the test as failed but returns only from this helper; the calling test runs on.
void chooseMenu(QMenu *menu, const QString &action)
{
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    for (QAction *a : menu->actions()) {
        if (a->objectName() == action) {
            // Clicking the entry's own rectangle takes the path of a real choice, including the
            // closing of the menu, which triggering the action directly would skip.
            click(menu, menu->actionGeometry(a).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + action));
}

// Delivers a drop without running a drag loop. The enter event goes first, as in a real drag,
// where the target accepts the drag before it is given the drop. Both events point at the same
// mime data, which therefore has to outlive them.
void drop(QWidget *target, QPoint at, const QString &payload)
{
    QMimeData mime;
    mime.setData(kTileMimeType, payload.toUtf8());
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &dropped);
}

} // namespace

// Swaps its page when the window crosses the small width class, as the sales shell does:
// the page goes while the sheets it opened stand on the window's layer.
class WidthClassHost : public QWidget
{
public:
    // No page is made here. The first resize event builds it, so page() is null until the host has
    // been sized and shown.
    explicit WidthClassHost(std::function<QWidget *()> make) : m_make(std::move(make))
    {
        new QVBoxLayout(this);
    }
    QWidget *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The first event builds a page whatever the width, because m_page is still null. After
        // that only a change of class does: going from 1300 to 1200 keeps the page if both are
        // wide, while going to 700 replaces it.
        const bool small = width() < tile_rules::kWideWidth;
        if (m_page && small == m_small)
            return;
        m_small = small;
        // The old page is deleted at once, not later, and before the new one is made, so two pages
        // never stand side by side. On the first run the pointer is null and the delete does
        // nothing.
        delete m_page;
        m_page = m_make();
        layout()->addWidget(m_page);
    }

private:
    std::function<QWidget *()> m_make;
    // Clears itself when the page is destroyed, so neither page() nor the width check can see a
    // dangling pointer.
    QPointer<QWidget> m_page;
    bool m_small = false;
};

// Qt Test runs init() and cleanup() around every test function and every data row, so a test may
// change tiles, positions and preferences freely. The one test object serves them all, which is
// why init() also clears the recorded values.
class TstTileGrid : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinSession> m_session;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<MemoryPreferences> m_prefs;
    QList<Sale> m_sales;
    // The quantities proposed to the asking routine, in call order. Its size tells how often a
    // quantity was asked for.
    QList<double> m_asked;
    // What the asking routine answers. Empty stands for a question closed without a quantity.
    std::optional<double> m_answer;
    // Refers to the service handed over to DataService::install(); it is not owned here and is set
    // anew by each init().
    DataService *m_ds = nullptr;

    Json &tiles() { return m_session->standin.state().catalogue["shortcuts"]; }
    // Finds a tile by id and returns null when there is none. The pointer leads into the tile
    // array, so it must not be kept across a push_back, which can move the elements.
    Json *storedTile(qint64 id)
    {
        for (Json &t : tiles())
            if (t.value("id", qint64(-1)) == id)
                return &t;
        return nullptr;
    }
    Json &positions() { return m_session->standin.state().operations["positions"]; }

    // The grid's parts: a recorded sale (or the sales rules' own road), the quantity answered.
    TileGrid::Parts parts(bool recordSales = true)
    {
        TileGrid::Parts parts;
        // Without a recorder the sell part stays unset and the grid rings the article up on the
        // current invoice, which the promotion and variant tests read back.
        if (recordSales)
            parts.sell = [this](Article article, double quantity, QString source) -> QCoro::Task<bool> {
                m_sales.append({article.name, quantity, source});
                co_return true;
            };
        parts.askQuantity = [this](QWidget *, Article, double proposed) -> QCoro::Task<std::optional<double>> {
            // Answers at once with m_answer, so no dialog opens. The proposal is noted first, so
            // it is on record even when the answer is empty.
            m_asked.append(proposed);
            co_return m_answer;
        };
        return parts;
    }

    // Returns only after the first load, so callers can use the cells at once. The width matters:
    // the kiosk tests pass 1300, since the kiosk panel is expected on a wide window.
    TileGrid *showGrid(int width = 800, bool recordSales = true)
    {
        m_window->resize(width, 700);
        auto *grid = new TileGrid(*m_ds, parts(recordSales), m_window.get());
        m_window->layout()->addWidget(grid);
        QSignalSpy loaded(grid, &TileGrid::loaded);
        m_window->show();
        // QVERIFY cannot be used in a function that returns a value, so the helper ends the whole
        // run with qFatal() when there is no grid to return.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("no window");
        if (!loaded.wait(5000))
            qFatal("the grid did not load");
        return grid;
    }

    // The spy is set up before refresh() so that the signal cannot slip past, and the helper
    // returns only when the new cells are in.
    void reload(TileGrid *grid)
    {
        QSignalSpy loaded(grid, &TileGrid::loaded);
        grid->refresh();
        QVERIFY(loaded.wait(5000));
    }

    HorecaPositions *showPositions(int width = 800)
    {
        auto *grid = new HorecaPositions(*m_ds, false, m_window.get());
        m_window->layout()->addWidget(grid);
        m_window->resize(width, 700);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("no window");
        QSignalSpy loaded(grid, &HorecaPositions::loaded);
        // Waiting for the window runs the event loop, so the positions may have arrived before the
        // spy existed. The cells are therefore looked at first, and the signal is awaited only if
        // there are none.
        if (grid->model()->cells().isEmpty() && !loaded.wait(5000))
            qFatal("the positions did not load");
        return grid;
    }

    // A bill line for the table tests. Each one carries the same article uuid and differs by name,
    // price and quantity; two names still make two lines, as switchingTablesKeepsBothBills counts.
    Item line(const QString &name, double price, double quantity)
    {
        Article a;
        a.uuid = QStringLiteral("96169c57-3eec-5790-9550-c8b9c4805dc7");
        a.name = name;
        a.price = price;
        a.taxGroups = {QStringLiteral("Ђ")};
        return Item::fromArticle(a, quantity);
    }

    int storedLines(int index)
    {
        const Json &p = positions()[std::size_t(index)];
        if (!p["invoice"].is_string())
            return 0;
        return int(invoiceFromJson(QByteArray::fromStdString(p["invoice"].get<std::string>())).items.size());
    }

    // Counts the posts to the shortcuts since the record was last cleared. Reads of the same path
    // do not count, so a reload does not disturb the result.
    int shortcutWrites() const
    {
        int count = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.method == "POST" && r.path.startsWith(QLatin1String("articles/shortcuts")))
                ++count;
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_prefs = std::make_unique<MemoryPreferences>();
        pref::kHomeThemeName.set(*m_prefs, QStringLiteral("expandableOnLarge"));
        m_ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        // Hands every line back unchanged, so tests that are not about promotions send no
        // promotion requests and see the plain price.
        m_ds->setPromotionApplier([](Item item, double) -> QCoro::Task<std::optional<Item>> { co_return item; });
        m_ds->setCommonNavigation({});
        // The flag is static and outlives the grids, so a test that left edit mode on would
        // otherwise turn the next test's taps into edits.
        ShortcutSizeSlider::editMode = false;
        m_sales.clear();
        m_asked.clear();
        m_answer.reset();
        m_window = std::make_unique<QWidget>();
        new QVBoxLayout(m_window.get());
        // Sheets and forms are laid over the root window, so it has to name this test's window
        // before anything opens one.
        ModalLayer::setRootWindow(m_window.get());
        // The stand-in sets its state up at the first request.
        QCOMPARE(pos_mw_testing::valueOf(PosMwUtils::getPositions()).size(), 4);
    }
    void cleanup()
    {
        // Undoes the source set by the promotion test, which is global and would otherwise reach
        // the tests after it.
        promotion_utils::setPromotionSource({});
        m_window.reset();
        m_session.reset();
    }

    void articleTilesSellTheirQuantity()
    {
        tiles().push_back(tileJson(60, std::nullopt, 6, QStringLiteral("e355a3a1-9acd-5d9e-8155-c00ae5e523f0"),
                                   QStringLiteral("Кола"), 2.5));
        TileGrid *grid = showGrid();
        // Blank cells are cells too: the top level has 100 of them, however few hold a tile.
        QCOMPARE(cellsOf(grid->grid()).size(), 100);
        clickCell(grid->grid(), 0); // bread, quantity 1
        clickCell(grid->grid(), 1); // coffee, no quantity
        clickCell(grid->grid(), 5); // cola, 2.5
        // Sales run as coroutines, so their number is awaited. The checks below rely on them being
        // recorded in the order of the clicks.
        QTRY_COMPARE(m_sales.size(), 3);
        QCOMPARE(m_sales.at(0).quantity, 1.0);
        QCOMPARE(m_sales.at(1).name, QStringLiteral("Кафа еспресо"));
        QCOMPARE(m_sales.at(1).quantity, 1.0); // never 0
        QCOMPARE(m_sales.at(2).quantity, 2.5);
        QCOMPARE(m_sales.at(2).source, QStringLiteral("tile"));
        // A pending keypad quantity goes first.
        LegacyInputData pending;
        pending.quantity = 4;
        // Bread sells 1 on its own, as the first click showed, so the 4 recorded below can only
        // come from this input.
        m_ds->setLegacyInputData(pending);
        clickCell(grid->grid(), 0);
        QTRY_COMPARE(m_sales.size(), 4);
        QCOMPARE(m_sales.at(3).quantity, 4.0);
    }

    void theKeyboardMovesAndTaps()
    {
        TileGrid *grid = showGrid();
        CardGridView *view = grid->grid();
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->hasFocus());
        // The arrow key moves from the current cell, so the start is fixed at cell 0 and one step
        // right must give cell 1.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->currentIndex().row(), 1);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(m_sales.size(), 1);
        QCOMPARE(m_sales.first().name, QStringLiteral("Кафа еспресо"));
        // What a screen reader says: the tile's name and price.
        const QString spoken = view->model()->index(1, 0).data(Qt::AccessibleTextRole).toString();
        // The name with its comma and space is 14 characters long, so more than 15 means that at
        // least two characters of a price follow. The price itself is left open.
        QVERIFY2(spoken.startsWith(QStringLiteral("Кафа еспресо, ")) && spoken.size() > 15, qPrintable(spoken));
    }

    void aVariableQuantityTileSellsTheQuantityAsked_data()
    {
        QTest::addColumn<std::optional<double>>("answer");
        QTest::newRow("answered") << std::optional<double>(1.25);
        QTest::newRow("closed without a quantity") << std::optional<double>();
    }
    void aVariableQuantityTileSellsTheQuantityAsked()
    {
        QFETCH(std::optional<double>, answer);
        m_answer = answer;
        // A quantity of 0.0 is what makes this tile ask. Position 7 puts it in cell 6.
        tiles().push_back(tileJson(61, std::nullopt, 7, QStringLiteral("4ed8cc0c-b2da-59fc-8fe4-9885108c276e"),
                                   QStringLiteral("Јабуке"), 0.0));
        // The settings name a scale and the preference switches it on; with both in place the
        // proposal below is a weight and not a fixed number.
        m_session->standin.state().settings["scaleDeviceName"] = "CAS-PD2";
        pref::kPrefScaleEnabled.set(*m_prefs, true);
        TileGrid *grid = showGrid();
        clickCell(grid->grid(), 6);
        QTRY_COMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first(), 0.755); // the scale's reading is proposed
        if (answer) {
            // The same road as every tile: the sell routine, with the quantity asked.
            QTRY_COMPARE(m_sales.size(), 1);
            QCOMPARE(m_sales.first().quantity, *answer);
            QCOMPARE(m_sales.first().source, QStringLiteral("tile"));
        } else {
            // The answer came at once: nothing follows it.
            QVERIFY(m_sales.isEmpty());
        }
    }

    // The promotions of a tile's line are asked for while the finger rests on the tile; the
    // line takes that answer when it lifts, without asking again.
    void aTapAsksForItsPromotionsOnceWhileTheFingerRests()
    {
        // Uses the real road to the invoice, since the promotion has to be seen on the finished
        // line and a recorded sale would not show it.
        TileGrid *grid = showGrid(800, false);
        // Every tile's article has the offer, whichever the cell shows.
        for (const Json &t : tiles()) {
            Json offer = Json::object();
            offer["uuid"] = "p-1";
            offer["name"] = "Јутарња кафа";
            offer["articleUuid"] = t["articleUuid"];
            offer["discountType"] = "PERCENT";
            offer["discountValue"] = 10;
            m_session->standin.state().operations["promotions"].push_back(offer);
        }
        m_ds->setPromotionApplier({});
        promotion_utils::setPromotionSource(&PosMwUtils::getPromotionsForArticle);
        // The promotions' time-out at its full 5 s: cut down, a loaded machine can miss it,
        // and the line then rightly goes on without the offer.
        timeouts::setScaleForTests(1.0);
        // Counts the promotion requests by the end of their path, so the number covers the whole
        // test, before and after the finger lifts.
        const auto asked = [this] {
            int count = 0;
            for (const StandinRequest &r : m_session->standin.receivedRequests())
                count += r.path.endsWith(QLatin1String("promotions/for-article")) ? 1 : 0;
            return count;
        };
        const QPoint at = grid->grid()->cellRect(1).center();
        QTest::mousePress(grid->grid()->viewport(), Qt::LeftButton, {}, at);
        // The request must go out on the press alone. That the bill is still empty afterwards
        // shows that asking has not sold anything yet.
        QTRY_COMPARE(asked(), 1);
        QVERIFY(m_ds->currentInvoice().items.isEmpty());
        QTest::mouseRelease(grid->grid()->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(m_ds->currentInvoice().items.size(), 1);
        QVERIFY(m_ds->currentInvoice().items.first().promotion);
        QCOMPARE(m_ds->currentInvoice().items.first().promotion->uuid, QStringLiteral("p-1"));
        QCOMPARE(m_ds->currentInvoice().items.first().discount, 10.0);
        // Still one request after the line was added: the answer fetched during the press was
        // used. A second lookup on release would make this 2.
        QCOMPARE(asked(), 1);
    }

    void aVariableQuantityTileOfAFamilyAsksForTheVariant()
    {
        // The ice-cream family: a sellable head with two sellable variants.
        tiles().push_back(tileJson(64, std::nullopt, 9, QStringLiteral("3e372fda-7b14-5794-8168-7ce938986bb3"),
                                   QStringLiteral("Сладолед"), 0.0));
        // Stands in for the variant dialog, so it has to exist, with its answer ready, before the
        // tile is clicked.
        ScriptedUiBridge ui;
        ui.answerPick(1);
        // The quantity asked for must end up on the chosen variant: one line of 3 and not three
        // lines, nor a line for the family's head.
        m_answer = 3;
        TileGrid *grid = showGrid(800, false);
        clickCell(grid->grid(), 8);
        QTRY_COMPARE(m_ds->currentInvoice().items.size(), 1);
        QCOMPARE(ui.requests(ScriptedUiBridge::Kind::Pick).size(), 1);
        QCOMPARE(m_ds->currentInvoice().items.first().name, QStringLiteral("Сладолед куглица ванила /ком"));
        QCOMPARE(m_ds->currentInvoice().items.first().quantity, 3.0);
    }

    void aPictureTileNamesItsArticle()
    {
        const QString coffee = QString::fromStdString((*storedTile(3))["articleUuid"].get<std::string>());
        // The time of the last image change is what tells the grid that the coffee has a picture
        // to fetch. The other articles are left as they are.
        for (Json &article : m_session->standin.state().articles)
            if (article.value("uuid", std::string()) == coffee.toStdString())
                article["imageLastModified"] = "2024-03-01T10:00:00";
        // The cache is shared by the whole process. It is emptied here so that nothing kept from
        // earlier answers for the coffee, and again at the end so that this picture stays in no
        // later test.
        ArticleImageCache::instance()->clear();
        ArticleImageCache::setFetcher([](QString) -> QCoro::Task<std::optional<QByteArray>> {
            QImage image(40, 40, QImage::Format_ARGB32);
            image.fill(Qt::darkGreen);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            co_return bytes;
        });
        TileGrid *grid = showGrid();
        // The picture is fetched apart from the tiles and can arrive after the grid reports itself
        // loaded, so it is waited for.
        QTRY_VERIFY(cellsOf(grid->grid()).at(1).card->picture.has_value());
        // Named on the picture, unless the cashier turned the names off.
        QCOMPARE(cellsOf(grid->grid()).at(1).card->nameBand, std::optional<QString>(QStringLiteral("Кафа еспресо")));
        pref::kShowArticleNameOnImage.set(*m_prefs, false);
        // The name band is worked out when the cells are built, so the test reloads before it
        // looks for the changed preference.
        reload(grid);
        QCOMPARE(cellsOf(grid->grid()).at(1).card->nameBand, std::nullopt);
        ArticleImageCache::setFetcher({});
        ArticleImageCache::instance()->clear();
    }

    void aGroupOpensAndTheBreadcrumbLeadsBack()
    {
        TileGrid *grid = showGrid();
        QSignalSpy loaded(grid, &TileGrid::loaded);
        clickCell(grid->grid(), 2); // the group "Доручак"
        QVERIFY(loaded.wait(5000));
        // Navigation holds the opened levels without the root: one entry inside the group, none on
        // the top level.
        QCOMPARE(grid->navigation().size(), 1);
        QCOMPARE(grid->shortcuts().size(), 2);
        auto *root = m_window->findChild<QToolButton *>(QStringLiteral("breadcrumbRoot"));
        QVERIFY(root);
        QVERIFY(root->isVisibleTo(m_window.get()));
        QVERIFY(m_window->findChild<QToolButton *>(QStringLiteral("breadcrumbItem0")));
        click(root, root->rect().center());
        QVERIFY(loaded.wait(5000));
        QVERIFY(grid->navigation().isEmpty());
        QCOMPARE(cellsOf(grid->grid()).size(), 100);
        // On the top level the breadcrumb is gone and not just hidden. Its buttons may be deleted
        // a little later, so the check waits until the search finds nothing.
        QTRY_VERIFY(!m_window->findChild<QToolButton *>(QStringLiteral("breadcrumbRoot")));
    }

    void aSubCategoryOpensInPlace()
    {
        tiles().push_back(tileJson(62, std::nullopt, 8, QString::fromLatin1(kDrinks), QStringLiteral("Пића")));
        TileGrid *grid = showGrid();
        clickCell(grid->grid(), 7);
        QTRY_VERIFY(grid->categoryContent() != nullptr);
        CommonCategoryList *content = grid->categoryContent();
        // Category content is not filled up with blank cells as the tile grid is: three
        // sub-categories give exactly three cells.
        QTRY_COMPARE(cellsOf(content->grid()).size(), 3);
        QCOMPARE(content->subCategories().first().uuid, std::optional<QString>(QString::fromLatin1(kSoftDrinks)));
        clickCell(content->grid(), 0);
        QTRY_COMPARE(content->articles().size(), 4);
        // Two levels deep now: the category tile and the sub-category opened inside its content.
        // The second step changes the existing content and does not build a new one.
        QCOMPARE(grid->navigation().size(), 2);
        QCOMPARE(content->currentUuid(), QString::fromLatin1(kSoftDrinks));
        QTRY_VERIFY(m_window->findChild<QToolButton *>(QStringLiteral("breadcrumbItem1")));
        // The grid rebuilding does not take it back to the category it was made for.
        grid->setTileSize(110);
        // The same object must survive the rebuild. A new one would start again at the category of
        // the tile and lose the cashier's place.
        QCOMPARE(grid->categoryContent(), content);
        QCOMPARE(content->currentUuid(), QString::fromLatin1(kSoftDrinks));
        // An article sells 1 from here.
        clickCell(content->grid(), 0);
        QTRY_COMPARE(m_sales.size(), 1);
        QCOMPARE(m_sales.first().quantity, 1.0);
        QCOMPARE(m_sales.first().source, QStringLiteral("category"));
    }

    void cutCategoryContentSaysSo()
    {
        Json &articles = m_session->standin.state().articles;
        // Taken by value on purpose: the loop appends to the same array, which may move its
        // elements and leave a reference dangling.
        Json model = articles[25]; // Јабуке, a fruit
        for (int i = 0; i < 160; ++i) {
            Json copy = model;
            // Pads the counter with zeros to twelve digits, so 7 becomes 000000000007. Each copy
            // gets its own well-formed uuid and is not taken for a duplicate.
            copy["uuid"] = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')).toStdString();
            copy["name"] = QStringLiteral("Воће %1").arg(i).toStdString();
            copy["articleId"] = 9000 + i;
            copy["gtin"] = nullptr;
            articles.push_back(copy);
        }
        tiles().push_back(tileJson(63, std::nullopt, 8, QString::fromLatin1(kFruit), QStringLiteral("Воће")));
        TileGrid *grid = showGrid();
        clickCell(grid->grid(), 7);
        // The 160 copies alone are more than the list takes, so it has to stop at exactly 150 and
        // show the note checked below.
        QTRY_VERIFY(grid->categoryContent() && grid->categoryContent()->articles().size() == 150);
        auto *cut = grid->categoryContent()->findChild<QLabel *>(QStringLiteral("categoryContentCut"));
        QVERIFY(cut->isVisibleTo(grid));
        QVERIFY(cut->text().contains(QStringLiteral("150+")));
    }

    void theGroupFormsCancelClosesIt()
    {
        TileGrid *grid = showGrid();
        // Cell 10 holds no tile, and a tap on a blank cell opens the menu for adding one.
        clickCell(grid->grid(), 10);
        auto *menu = m_window->findChild<QMenu *>(QStringLiteral("tileAddMenu"));
        QVERIFY(menu);
        chooseMenu(menu, QStringLiteral("addCommonGroup"));
        GroupForm *form = nullptr;
        QTRY_VERIFY((form = m_window->findChild<GroupForm *>()) != nullptr);
        // Becomes null when the form is destroyed, so the test can tell a form that is gone from
        // one that is merely hidden.
        const QPointer<GroupForm> guard(form);
        auto *buttons = form->findChild<ActionButtons *>();
        click(buttons->cancelButton(), buttons->cancelButton()->rect().center());
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());

        // Saved, the new group takes the cell's number.
        clickCell(grid->grid(), 10);
        QTRY_VERIFY((menu = m_window->findChild<QMenu *>(QStringLiteral("tileAddMenu"))) != nullptr);
        chooseMenu(menu, QStringLiteral("addCommonGroup"));
        QTRY_VERIFY((form = m_window->findChild<GroupForm *>()) != nullptr);
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("groupFormName"));
        // The spaces around the name are deliberate: the card must show it trimmed, as the check
        // on "Pekara" expects.
        QTest::keyClicks(name, QStringLiteral("  Pekara "));
        buttons = form->findChild<ActionButtons *>();
        click(buttons->confirmButton(), buttons->confirmButton()->rect().center());
        QTRY_VERIFY(cellsOf(grid->grid()).at(10).card.has_value());
        QCOMPARE(cellsOf(grid->grid()).at(10).card->name, QStringLiteral("Pekara"));
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
    }

    void aFormClosesWithItsPage_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("kiosk group form") << "group";
        QTest::newRow("article tile form") << "tile";
        QTest::newRow("table form") << "table";
    }
    void aFormClosesWithItsPage()
    {
        QFETCH(QString, form);
        const bool table = form == QLatin1String("table");
        if (table) {
            pref::kOpenAccounts.set(*m_prefs, true);
        } else if (form == QLatin1String("group")) {
            pref::kKioskModeEnabled.set(*m_prefs, true);
        }
        // The plain window from init() gives way to a host that swaps its page. ModalLayer must
        // then be pointed at the host, or the forms would look for a window that is gone.
        m_window.reset();
        auto *host = new WidthClassHost([this, table]() -> QWidget * {
            if (table)
                return new HorecaPositions(*m_ds, false);
            return new TileGrid(*m_ds, parts());
        });
        m_window.reset(host);
        ModalLayer::setRootWindow(host);
        host->resize(1300, 700);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        if (table) {
            auto *page = static_cast<HorecaPositions *>(host->page());
            QTRY_VERIFY(!page->model()->cells().isEmpty() && page->model()->cells().at(1).card);
            chooseMenu(longPress(host, page->grid(), 1, QStringLiteral("positionMenu")),
                       QStringLiteral("positionEdit"));
        } else {
            auto *page = static_cast<TileGrid *>(host->page());
            QTRY_VERIFY(!page->model()->cells().isEmpty() && page->model()->cells().at(0).card);
            if (form == QLatin1String("group")) {
                QTRY_VERIFY(page->isKioskActive());
                auto *add = host->findChild<KioskGroupButton *>(QStringLiteral("kioskAddGroup"));
                QVERIFY(add);
                click(add, add->rect().center());
            } else {
                chooseMenu(longPress(host, page->grid(), 0, QStringLiteral("tileMenu")), QStringLiteral("tileEdit"));
            }
        }
        QWidget *opened = nullptr;
        // The tile form is an AddItemForm, while kiosk groups and tables share GroupForm, so two
        // searches cover the three rows.
        QTRY_VERIFY((opened = form == QLatin1String("tile") ? static_cast<QWidget *>(host->findChild<AddItemForm *>())
                                                            : host->findChild<GroupForm *>())
                    != nullptr);
        const QPointer<QWidget> guard(opened);
        // Held weakly, because the button may go together with the form during the resize below.
        // It is pressed only if it is still there.
        const QPointer<QAbstractButton> confirm(opened->findChild<ActionButtons *>()->confirmButton());
        // From here on any post to the shortcuts would come from the orphaned form. The number and
        // name of the tables are noted for the same reason: one would reveal a table created, the
        // other a table edited.
        m_session->standin.clearReceived();
        const std::size_t positionsBefore = positions().size();
        const QString nameBefore = QString::fromStdString(positions()[1]["name"].get<std::string>());

        // Across the small width class and back: the page that opened the form is gone.
        host->resize(700, 700);
        // Both resizes replace the page, so at the end a wide page is shown again, but it is not
        // the one that opened the form.
        QTRY_VERIFY(host->page() && host->width() == 700);
        host->resize(1300, 700);
        // Confirming what may still be shown reaches no page that is gone.
        if (confirm)
            QTest::keyClick(confirm.data(), Qt::Key_Space);
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(ModalLayer::layersOf(host).isEmpty());
        QCOMPARE(shortcutWrites(), 0);
        QCOMPARE(positions().size(), positionsBefore);
        QCOMPARE(QString::fromStdString(positions()[1]["name"].get<std::string>()), nameBefore);
    }

    void aDropOnAnOccupiedCellSwaps()
    {
        // Set before the grid is built, because a new grid takes its edit mode from this flag.
        ShortcutSizeSlider::editMode = true;
        TileGrid *grid = showGrid();
        QVERIFY(grid->isEditing());
        QSignalSpy loaded(grid, &TileGrid::loaded);
        drop(grid->grid()->viewport(), grid->grid()->cellRect(1).center(), cellsOf(grid->grid()).at(0).dragPayload);
        QVERIFY(loaded.wait(5000));
        // Bread, id 2, and coffee, id 3, change places: bread goes from position 1 to 2 and coffee
        // from 2 to 1. Both tiles must be stored, or two would claim the same cell after the next
        // load.
        QCOMPARE((*storedTile(2))["position"].get<qint64>(), 2);
        QCOMPARE((*storedTile(3))["position"].get<qint64>(), 1);
        QCOMPARE(cellsOf(grid->grid()).at(0).card->name, QStringLiteral("Кафа еспресо"));
        QCOMPARE(cellsOf(grid->grid()).at(1).card->name, QStringLiteral("Хлеб бели 500 г"));
    }

    void editModeIsOneFlagForEveryGrid()
    {
        TileGrid *grid = showGrid();
        QVERIFY(!grid->isEditing());
        auto *edit = grid->findChild<QToolButton *>(QStringLiteral("tileEditButton"));
        QVERIFY(edit);
        click(edit, edit->rect().center());
        QVERIFY(grid->isEditing());
        QVERIFY(ShortcutSizeSlider::editMode);
        // A grid built later, as after a resize, starts editing.
        TileGrid later(*m_ds, parts());
        // This grid is neither shown nor clicked, so its edit mode can only come from the shared
        // flag.
        QVERIFY(later.isEditing());
        auto *done = grid->findChild<QToolButton *>(QStringLiteral("tileSizeConfirm"));
        click(done, done->rect().center());
        QVERIFY(!grid->isEditing());
        QVERIFY(!ShortcutSizeSlider::editMode);
    }

    void kioskDropMovesAnArticleIntoAGroup()
    {
        pref::kKioskModeEnabled.set(*m_prefs, true);
        ShortcutSizeSlider::editMode = true;
        TileGrid *grid = showGrid(1300);
        // The kiosk panel needs both the preference and enough width; with the usual 800 there
        // might be no group button to drop on.
        QVERIFY(grid->isKioskActive());
        QTRY_COMPARE(grid->kioskGroups().size(), 1);
        auto *group = m_window->findChild<KioskGroupButton *>(QStringLiteral("kioskGroup0"));
        QVERIFY(group);
        // The packed grid: bread, coffee, ice cream; the group and category tiles stand aside.
        QCOMPARE(cellsOf(grid->grid()).at(1).card->name, QStringLiteral("Кафа еспресо"));
        QSignalSpy loaded(grid, &TileGrid::loaded);
        drop(group, group->rect().center(), cellsOf(grid->grid()).at(1).dragPayload);
        QVERIFY(loaded.wait(5000));
        QCOMPARE((*storedTile(3))["parentId"].get<qint64>(), 1);
        // The group already holds two tiles, so the coffee is added behind them at position 3 and
        // does not keep the 2 it had on the top level.
        QCOMPARE((*storedTile(3))["position"].get<qint64>(), 3);
        // The packed grid closes the gap: ice cream moves up from cell 2 to cell 1.
        QCOMPARE(cellsOf(grid->grid()).at(1).card->name, QStringLiteral("Сладолед"));
    }

    void aMoveIntoAnUnreadableGroupIsRefused()
    {
        pref::kKioskModeEnabled.set(*m_prefs, true);
        ShortcutSizeSlider::editMode = true;
        TileGrid *grid = showGrid(1300);
        QTRY_COMPARE(grid->kioskGroups().size(), 1);
        auto *group = m_window->findChild<KioskGroupButton *>(QStringLiteral("kioskGroup0"));
        QVERIFY(group);
        // The payload is read before the fault is set, while the cells are known to be good.
        const QString coffee = cellsOf(grid->grid()).at(1).dragPayload;
        // Only reads of the shortcuts fail. A move has to read the group first to find the next
        // free position, and without that answer it must not guess one.
        m_session->fault(QStringLiteral("articles/shortcuts"), "GET", 500);
        m_session->standin.clearReceived();
        drop(group, group->rect().center(), coffee);
        ToastMessenger *toasts = ToastMessenger::of(m_window.get());
        QTRY_COMPARE(toasts->currentText(), l10n::tr(QStringLiteral("tileMoveGroupUnreadable")));
        // Nothing written: the coffee tile stays where it was, on no other tile's cell.
        QCOMPARE(shortcutWrites(), 0);
        QVERIFY((*storedTile(3))["parentId"].is_null());
        QCOMPARE((*storedTile(3))["position"].get<qint64>(), 2);
    }

    void aReloadRepaintsOnlyTheCellsThatChanged()
    {
        TileGrid *grid = showGrid();
        // Both spies start after the first load, so they see only what the refresh does to the
        // model.
        QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
        (*storedTile(3))["name"] = "Кафа дупла";
        QSignalSpy loaded(grid, &TileGrid::loaded);
        grid->refresh();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(changed.size(), 1);
        // The two arguments are the first and last index of the changed range. Both being row 1
        // shows that the coffee's cell alone is repainted.
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), 1);
        QCOMPARE(cellsOf(grid->grid()).at(1).card->name, QStringLiteral("Кафа дупла"));
    }

    // ---- table positions ----

    void switchingTablesKeepsBothBills()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        HorecaPositions *grid = showPositions();
        QSignalSpy chosen(grid, &HorecaPositions::selected);
        clickCell(grid->grid(), 0);
        QVERIFY(chosen.wait(5000));
        QCOMPARE(m_ds->currentPosition()->id, std::optional<qint64>(1));
        // waitFor() runs the event loop until the coroutine has finished, so the line is on the
        // bill before the next click.
        QVERIFY(QCoro::waitFor(m_ds->addToInvoice(line(QStringLiteral("Кафа /ком"), 120, 1))));
        // Table 2, with table 1's line not stored yet.
        clickCell(grid->grid(), 1);
        QVERIFY(chosen.wait(5000));
        QCOMPARE(m_ds->currentPosition()->id.value_or(0), qint64(2));
        QCOMPARE(storedLines(0), 1);
        QCOMPARE(m_ds->currentInvoice().items.size(), 0);
        QVERIFY(QCoro::waitFor(m_ds->addToInvoice(line(QStringLiteral("Чај /ком"), 90, 1))));
        QVERIFY(QCoro::waitFor(m_ds->addToInvoice(line(QStringLiteral("Сок /ком"), 150, 1))));
        clickCell(grid->grid(), 0);
        QVERIFY(chosen.wait(5000));
        QCOMPARE(m_ds->currentPosition()->id.value_or(0), qint64(1));
        QCOMPARE(m_ds->currentInvoice().items.size(), 1);
        // Table 2's two lines were stored in the same way when the test went back to table 1.
        QCOMPARE(storedLines(1), 2);

        // The current table again, with a line not stored: nothing older comes back over it.
        QVERIFY(QCoro::waitFor(m_ds->addToInvoice(line(QStringLiteral("Вода /ком"), 80, 1))));
        // A fresh spy, since the first one has already recorded three selections and the count
        // here has to start from zero.
        QSignalSpy selected(grid, &HorecaPositions::selected);
        clickCell(grid->grid(), 0);
        QTRY_COMPARE(selected.size(), 1);
        // Loading the stored bill would bring back one line. Two lines show that choosing the
        // current table again leaves the bill in memory alone.
        QCOMPARE(m_ds->currentInvoice().items.size(), 2);
        // The state stores the line once the bill has come to rest.
        QTRY_COMPARE(storedLines(0), 2);
        // The current table is marked and shows the bill as rung up; the others what they
        // stored, after a reload too.
        QCoro::waitFor(grid->getData());
        QVERIFY(grid->model()->cells().at(0).framed);
        // Table 1 has 120 and 80, hence 200.00; table 2 has 90 and 150, hence 240.00. A table
        // without a bill shows an empty text and not 0.00.
        QCOMPARE(grid->model()->cells().at(0).card->secondLine, QStringLiteral("200.00"));
        QCOMPARE(grid->model()->cells().at(1).card->secondLine, QStringLiteral("240.00"));
        QCOMPARE(grid->model()->cells().at(2).card->secondLine, QString());
    }

    void aTableShowsTheTotalOfItsBill()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        Invoice open;
        open.items.append(line(QStringLiteral("Кафа /ком"), 200, 1));
        open.items.append(line(QStringLiteral("Сок /ком"), 50.25, 1));
        // Stored as JSON text, the form storedLines() reads, and before the grid is built so that
        // its first load finds the bill.
        positions()[2]["invoice"] = invoiceToJson(open).toStdString();
        HorecaPositions *grid = showPositions();
        QCOMPARE(grid->model()->cells().at(2).card->secondLine, QStringLiteral("250.25"));
        QCOMPARE(grid->model()->cells().at(1).card->secondLine, QString());
        // The current table's card follows its bill as it is rung up, before it is stored.
        QSignalSpy chosen(grid, &HorecaPositions::selected);
        clickCell(grid->grid(), 1);
        QVERIFY(chosen.wait(5000));
        QVERIFY(QCoro::waitFor(m_ds->addToInvoice(line(QStringLiteral("Чај /ком"), 90, 2))));
        // Two at 90 make 180.00. This is checked at once, without waiting, because a wait would
        // give the state time to store the bill and storedLines(1) would no longer be 0.
        QCOMPARE(grid->model()->cells().at(1).card->secondLine, QStringLiteral("180.00"));
        QCOMPARE(storedLines(1), 0);
    }

    void aBlankCellCreatesATable()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        HorecaPositions *grid = showPositions();
        QVERIFY(!grid->model()->cells().at(3).card);
        clickCell(grid->grid(), 3);
        QTRY_VERIFY(grid->model()->cells().at(3).card.has_value());
        // The new table is appended to the stored list and takes the number of the tapped cell,
        // index 3 and so position 4. It also becomes the current table straight away.
        QCOMPARE(positions().back()["position"].get<qint64>(), 4);
        QCOMPARE(positions().back()["color"].get<std::string>(), std::string("ffaaaaaa"));
        QCOMPARE(m_ds->currentPosition()->position, std::optional<qint64>(4));
    }

    void removalAndDefaultRules()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        Invoice open;
        open.items.append(line(QStringLiteral("Кафа /ком"), 120, 1));
        // Only the third table gets a bill, so each refusal below has one cause: cell 0 is the
        // default table and cell 2 is not empty.
        positions()[2]["invoice"] = invoiceToJson(open).toStdString();
        HorecaPositions *grid = showPositions();
        CardGridView *view = grid->grid();
        // No preference: table 1 is the default one, for the checkbox as for removal.
        QVERIFY(grid->model()->cells().at(0).checked);
        QVERIFY(!grid->model()->cells().at(1).checked);
        ToastMessenger *toasts = ToastMessenger::of(m_window.get());

        chooseMenu(longPress(m_window.get(), view, 0, QStringLiteral("positionMenu")), QStringLiteral("positionDelete"));
        QTRY_COMPARE(toasts->currentText(), l10n::tr(QStringLiteral("defaultPosition")));
        QCOMPARE(positions().size(), std::size_t(4));

        chooseMenu(longPress(m_window.get(), view, 2, QStringLiteral("positionMenu")), QStringLiteral("positionDelete"));
        // Toasts queue up. The one about the default table may still be showing, so a waiting
        // toast counts as well as the expected text.
        QTRY_VERIFY(toasts->pending() > 0 || toasts->currentText() == l10n::tr(QStringLiteral("notEmptyPosition")));
        QCOMPARE(positions().size(), std::size_t(4));

        // Editing the table with a bill keeps the bill.
        chooseMenu(longPress(m_window.get(), view, 2, QStringLiteral("positionMenu")), QStringLiteral("positionEdit"));
        GroupForm *form = nullptr;
        QTRY_VERIFY((form = m_window->findChild<GroupForm *>()) != nullptr);
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("groupFormName"));
        name->clear();
        QTest::keyClicks(name, QStringLiteral("Terasa"));
        auto *buttons = form->findChild<ActionButtons *>();
        QTRY_VERIFY(buttons->confirmButton()->isVisible());
        // A key, since the mouse's last release (after the long press) went to the menu.
        QTest::keyClick(buttons->confirmButton(), Qt::Key_Space);
        QTRY_COMPARE(positions()[2]["name"].get<std::string>(), std::string("Terasa"));
        // The form knows the table's name but not its bill, so saving it must leave the stored
        // invoice as it was, with its one line.
        QCOMPARE(storedLines(2), 1);
        // The form closes once the answer is in; until then a tap goes to nothing beneath it.
        QTRY_VERIFY(!ModalLayer::topmost(m_window.get()));

        // Ticking another table makes it the default; table 2 empty can go.
        click(view->viewport(), CardDelegate::checkboxRect(QRectF(view->cellRect(1))).center().toPoint());
        QCOMPARE(pref::kDefaultHorecaPosition.get(*m_prefs), std::optional<qint64>(2));
        QVERIFY(grid->model()->cells().at(1).checked);
        // The same removal in cell 0 was refused above while that table was the default. Now
        // another one is, and as cell 0 has no bill, three of the four tables remain.
        chooseMenu(longPress(m_window.get(), view, 0, QStringLiteral("positionMenu")), QStringLiteral("positionDelete"));
        QTRY_COMPARE(positions().size(), std::size_t(3));
    }

    void theCurrentTableWithLinesNotStoredIsKept()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        // Fixes table 1 as the default, so that the refusal for cell 1 cannot come from the
        // default rule.
        pref::kDefaultHorecaPosition.set(*m_prefs, 1);
        HorecaPositions *grid = showPositions();
        QSignalSpy chosen(grid, &HorecaPositions::selected);
        clickCell(grid->grid(), 1);
        QVERIFY(chosen.wait(5000));
        QVERIFY(QCoro::waitFor(m_ds->addToInvoice(line(QStringLiteral("Кафа /ком"), 120, 1))));
        ToastMessenger *toasts = ToastMessenger::of(m_window.get());
        chooseMenu(longPress(m_window.get(), grid->grid(), 1, QStringLiteral("positionMenu")),
                   QStringLiteral("positionDelete"));
        // The check for an empty table has to take in the bill in memory, since the line was only
        // just rung up. The bill must also still be there after the refusal.
        QTRY_COMPARE(toasts->currentText(), l10n::tr(QStringLiteral("notEmptyPosition")));
        QCOMPARE(positions().size(), std::size_t(4));
        QCOMPARE(m_ds->currentInvoice().items.size(), 1);
    }

    void theButtonShowsTheCurrentTable()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        HorecaButton button(*m_ds, 50, 160);
        // With no table chosen yet, the button shows a translated placeholder instead of an empty
        // name.
        QCOMPARE(button.shownName(), l10n::tr(QStringLiteral("horecaUndefinedName")));
        // Selects by the table's id and not its cell. The button is not told directly; it has to
        // follow the service's current position by itself.
        QCoro::waitFor(m_ds->selectPosition(1));
        QCOMPARE(button.shownName(), QStringLiteral("Сто 1"));
        QCOMPARE(button.nameFontSize(), 16);
    }
};

// Creates the QApplication the widgets need and runs the private slots. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstTileGrid)
#include "tst_tile_grid.moc"
