// The tile grid, its category content, forms and kiosk side panel, and the HoReCa
// positions grid, offscreen against the stand-in, driven by real clicks, presses and drops.
#include "core/pos_mw_test_support.h"
#include "core/localization/localization.h"
#include "core/models/invoice/item.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/horeca/horeca_button.h"
#include "ui/screens/horeca/horeca_positions.h"
#include "ui/screens/tiles/common_category_list.h"
#include "ui/screens/tiles/kiosk_group_button.h"
#include "ui/screens/tiles/most_common.h"
#include "ui/screens/tiles/tile_drag.h"
#include "ui/screens/tiles/tile_edit_mode.h"
#include "ui/screens/tiles/tile_forms.h"
#include "ui/screens/tiles/tile_grid_view.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using pos_mw_testing::StandinSession;

namespace {

const char *kDrinks = "5f349f8d-c0d3-5137-ad78-dc27b2293c63"; // three sub-categories
const char *kSoftDrinks = "3c8a4848-1a61-5463-a0ec-8fc1b43c0e32";
const char *kFruit = "a7b3150a-0b6b-5e58-bce6-b25a4088e4d6";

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

void clickCell(TileGridView *grid, int index)
{
    click(grid, grid->cellRect(index).center().toPoint());
}

// A press held until the long press has opened its menu.
QMenu *longPress(QWidget *window, TileGridView *grid, int index, const QString &menuName)
{
    const QPoint at = grid->cellRect(index).center().toPoint();
    QTest::mousePress(grid, Qt::LeftButton, {}, at);
    QMenu *menu = nullptr;
    QElapsedTimer waited;
    waited.start();
    // The menu that opened now: earlier ones are closed and on their way out.
    const auto openMenu = [&] {
        for (QMenu *candidate : window->findChildren<QMenu *>(menuName))
            if (candidate->isVisible())
                return candidate;
        return static_cast<QMenu *>(nullptr);
    };
    while (!(menu = openMenu()) && waited.elapsed() < 3000)
        QTest::qWait(20);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, at);
    return menu;
}

void chooseMenu(QMenu *menu, const QString &action)
{
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    for (QAction *a : menu->actions()) {
        if (a->objectName() == action) {
            click(menu, menu->actionGeometry(a).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + action));
}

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

class TstTileGrid : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinSession> m_session;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<MemoryPreferences> m_prefs;
    QList<Sale> m_sales;
    QList<double> m_asked;
    DataService *m_ds = nullptr;

    Json &tiles() { return m_session->standin.state().catalogue["shortcuts"]; }
    Json *storedTile(qint64 id)
    {
        for (Json &t : tiles())
            if (t.value("id", qint64(-1)) == id)
                return &t;
        return nullptr;
    }
    Json &positions() { return m_session->standin.state().operations["positions"]; }

    MostCommon *showGrid(int width = 800)
    {
        m_window->resize(width, 700);
        auto *grid = new MostCommon(m_window.get(), [this](Article article, double quantity, QString source)
                                                        -> QCoro::Task<bool> {
            m_sales.append({article.name, quantity, source});
            co_return true;
        });
        m_window->layout()->addWidget(grid);
        QSignalSpy loaded(grid, &MostCommon::loaded);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("no window");
        if (!loaded.wait(5000))
            qFatal("the grid did not load");
        return grid;
    }

    void reload(MostCommon *grid)
    {
        QSignalSpy loaded(grid, &MostCommon::loaded);
        grid->refresh();
        QVERIFY(loaded.wait(5000));
    }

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

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_prefs = std::make_unique<MemoryPreferences>();
        pref::kHomeThemeName.set(*m_prefs, QStringLiteral("expandableOnLarge"));
        m_ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        m_ds->setPromotionApplier([](Item item, double) -> QCoro::Task<std::optional<Item>> { co_return item; });
        m_ds->setCommonNavigation({});
        tiles::setShortcutEditMode(false);
        MostCommon::setLineDialog([this](QWidget *, Article, double proposed) -> QCoro::Task<> {
            m_asked.append(proposed);
            co_return;
        });
        m_sales.clear();
        m_asked.clear();
        m_window = std::make_unique<QWidget>();
        new QVBoxLayout(m_window.get());
        ModalLayer::setRootWindow(m_window.get());
        // The stand-in sets its state up at the first request.
        QCOMPARE(pos_mw_testing::valueOf(PosMwUtils::getPositions()).size(), 4);
    }
    void cleanup()
    {
        MostCommon::setLineDialog({});
        m_window.reset();
        m_session.reset();
    }

    void articleTilesSellTheirQuantity()
    {
        tiles().push_back(tileJson(60, std::nullopt, 6, QStringLiteral("e355a3a1-9acd-5d9e-8155-c00ae5e523f0"),
                                   QStringLiteral("Кола"), 2.5));
        MostCommon *grid = showGrid();
        QCOMPARE(grid->grid()->cells().size(), 100);
        clickCell(grid->grid(), 0); // bread, quantity 1
        clickCell(grid->grid(), 1); // coffee, no quantity
        clickCell(grid->grid(), 5); // cola, 2.5
        QTRY_COMPARE(m_sales.size(), 3);
        QCOMPARE(m_sales.at(0).quantity, 1.0);
        QCOMPARE(m_sales.at(1).name, QStringLiteral("Кафа еспресо"));
        QCOMPARE(m_sales.at(1).quantity, 1.0); // never 0
        QCOMPARE(m_sales.at(2).quantity, 2.5);
        QCOMPARE(m_sales.at(2).source, QStringLiteral("tile"));
        // A pending keypad quantity goes first.
        LegacyInputData pending;
        pending.quantity = 4;
        m_ds->setLegacyInputData(pending);
        clickCell(grid->grid(), 0);
        QTRY_COMPARE(m_sales.size(), 4);
        QCOMPARE(m_sales.at(3).quantity, 4.0);
    }

    void aVariableQuantityTileAsksWithTheScaleReading()
    {
        tiles().push_back(tileJson(61, std::nullopt, 7, QStringLiteral("4ed8cc0c-b2da-59fc-8fe4-9885108c276e"),
                                   QStringLiteral("Јабуке"), 0.0));
        m_session->standin.state().settings["scaleDeviceName"] = "CAS-PD2";
        pref::kPrefScaleEnabled.set(*m_prefs, true);
        MostCommon *grid = showGrid();
        clickCell(grid->grid(), 6);
        QTRY_COMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first(), 0.755);
        QVERIFY(m_sales.isEmpty());
    }

    void aGroupOpensAndTheBreadcrumbLeadsBack()
    {
        MostCommon *grid = showGrid();
        QSignalSpy loaded(grid, &MostCommon::loaded);
        clickCell(grid->grid(), 2); // the group "Доручак"
        QVERIFY(loaded.wait(5000));
        QCOMPARE(MostCommon::navigation().size(), 1);
        QCOMPARE(grid->shortcuts().size(), 2);
        auto *root = m_window->findChild<QToolButton *>(QStringLiteral("breadcrumbRoot"));
        QVERIFY(root);
        QVERIFY(m_window->findChild<QToolButton *>(QStringLiteral("breadcrumbItem0")));
        click(root, root->rect().center());
        QVERIFY(loaded.wait(5000));
        QVERIFY(MostCommon::navigation().isEmpty());
        QCOMPARE(grid->grid()->cells().size(), 100);
        QTRY_VERIFY(!m_window->findChild<QToolButton *>(QStringLiteral("breadcrumbRoot")));
    }

    void aSubCategoryOpensInPlace()
    {
        tiles().push_back(tileJson(62, std::nullopt, 8, QString::fromLatin1(kDrinks), QStringLiteral("Пића")));
        MostCommon *grid = showGrid();
        clickCell(grid->grid(), 7);
        QTRY_VERIFY(grid->categoryContent() != nullptr);
        CommonCategoryList *content = grid->categoryContent();
        QTRY_COMPARE(content->grid()->cells().size(), 3);
        QCOMPARE(content->subCategories().first().uuid, std::optional<QString>(QString::fromLatin1(kSoftDrinks)));
        clickCell(content->grid(), 0);
        QTRY_COMPARE(content->articles().size(), 4);
        QCOMPARE(MostCommon::navigation().size(), 2);
        QCOMPARE(content->currentUuid(), QString::fromLatin1(kSoftDrinks));
        QVERIFY(m_window->findChild<QToolButton *>(QStringLiteral("breadcrumbItem1")));
        // The grid rebuilding does not take it back to the category it was made for.
        grid->setTileSize(110);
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
        Json model = articles[25]; // Јабуке, a fruit
        for (int i = 0; i < 160; ++i) {
            Json copy = model;
            copy["uuid"] = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')).toStdString();
            copy["name"] = QStringLiteral("Воће %1").arg(i).toStdString();
            copy["articleId"] = 9000 + i;
            copy["gtin"] = nullptr;
            articles.push_back(copy);
        }
        tiles().push_back(tileJson(63, std::nullopt, 8, QString::fromLatin1(kFruit), QStringLiteral("Воће")));
        MostCommon *grid = showGrid();
        clickCell(grid->grid(), 7);
        QTRY_VERIFY(grid->categoryContent() && grid->categoryContent()->articles().size() == 150);
        auto *cut = grid->categoryContent()->findChild<QLabel *>(QStringLiteral("categoryContentCut"));
        QVERIFY(cut->isVisibleTo(grid));
        QVERIFY(cut->text().contains(QStringLiteral("150+")));
    }

    void theGroupFormsCancelClosesIt()
    {
        MostCommon *grid = showGrid();
        clickCell(grid->grid(), 10);
        auto *menu = m_window->findChild<QMenu *>(QStringLiteral("tileAddMenu"));
        QVERIFY(menu);
        chooseMenu(menu, QStringLiteral("addCommonGroup"));
        GroupForm *form = nullptr;
        QTRY_VERIFY((form = m_window->findChild<GroupForm *>()) != nullptr);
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
        QTest::keyClicks(name, QStringLiteral("  Pekara "));
        buttons = form->findChild<ActionButtons *>();
        click(buttons->confirmButton(), buttons->confirmButton()->rect().center());
        QTRY_VERIFY(grid->grid()->cells().at(10).card.has_value());
        QCOMPARE(grid->grid()->cells().at(10).card->name, QStringLiteral("Pekara"));
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
    }

    void aDropOnAnOccupiedCellSwaps()
    {
        tiles::setShortcutEditMode(true);
        MostCommon *grid = showGrid();
        QVERIFY(grid->isEditing());
        QSignalSpy loaded(grid, &MostCommon::loaded);
        drop(grid->grid(), grid->grid()->cellRect(1).center().toPoint(),
             grid->grid()->cells().at(0).dragPayload);
        QVERIFY(loaded.wait(5000));
        QCOMPARE((*storedTile(2))["position"].get<qint64>(), 2);
        QCOMPARE((*storedTile(3))["position"].get<qint64>(), 1);
        QCOMPARE(grid->grid()->cells().at(0).card->name, QStringLiteral("Кафа еспресо"));
        QCOMPARE(grid->grid()->cells().at(1).card->name, QStringLiteral("Хлеб бели 500 г"));
    }

    void kioskDropMovesAnArticleIntoAGroup()
    {
        pref::kKioskModeEnabled.set(*m_prefs, true);
        tiles::setShortcutEditMode(true);
        MostCommon *grid = showGrid(1300);
        QVERIFY(grid->isKioskActive());
        QTRY_COMPARE(grid->kioskGroups().size(), 1);
        auto *group = m_window->findChild<KioskGroupButton *>(QStringLiteral("kioskGroup0"));
        QVERIFY(group);
        // The packed grid: bread, coffee, ice cream; the group and category tiles stand aside.
        QCOMPARE(grid->grid()->cells().at(1).card->name, QStringLiteral("Кафа еспресо"));
        QSignalSpy loaded(grid, &MostCommon::loaded);
        drop(group, group->rect().center(), grid->grid()->cells().at(1).dragPayload);
        QVERIFY(loaded.wait(5000));
        QCOMPARE((*storedTile(3))["parentId"].get<qint64>(), 1);
        QCOMPARE((*storedTile(3))["position"].get<qint64>(), 3);
        QCOMPARE(grid->grid()->cells().at(1).card->name, QStringLiteral("Сладолед"));
    }

    // ---- table positions ----

    void switchingTablesKeepsBothBills()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        auto *grid = new HorecaPositions(false, m_window.get());
        m_window->layout()->addWidget(grid);
        m_window->resize(800, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(grid->grid()->cells().at(0).card.has_value());
        QSignalSpy chosen(grid, &HorecaPositions::selected);
        clickCell(grid->grid(), 0);
        QVERIFY(chosen.wait(5000));
        QCOMPARE(m_ds->currentPosition()->id, std::optional<qint64>(1));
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
        QCOMPARE(storedLines(1), 2);

        // The current table again, with a line not stored: nothing older comes back over it.
        QVERIFY(QCoro::waitFor(m_ds->addToInvoice(line(QStringLiteral("Вода /ком"), 80, 1))));
        QSignalSpy selected(grid, &HorecaPositions::selected);
        clickCell(grid->grid(), 0);
        QTRY_COMPARE(selected.count(), 1);
        QCOMPARE(m_ds->currentInvoice().items.size(), 2);
        // The state stores the line once the bill has come to rest.
        QTRY_COMPARE(storedLines(0), 2);
        // The current table is marked and its total shown after a reload.
        QSignalSpy loaded(grid, &HorecaPositions::loaded);
        QCoro::waitFor(grid->getData());
        QVERIFY(grid->grid()->cells().at(0).framed);
        QCOMPARE(grid->grid()->cells().at(0).card->secondLine, QStringLiteral("200.00"));
        QCOMPARE(grid->grid()->cells().at(1).card->secondLine, QStringLiteral("240.00"));
        QCOMPARE(grid->grid()->cells().at(2).card->secondLine, QString());
    }

    void aBlankCellCreatesATable()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        auto *grid = new HorecaPositions(false, m_window.get());
        m_window->layout()->addWidget(grid);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(grid->grid()->cells().at(0).card.has_value());
        QVERIFY(!grid->grid()->cells().at(3).card);
        clickCell(grid->grid(), 3);
        QTRY_VERIFY(grid->grid()->cells().at(3).card.has_value());
        QCOMPARE(positions().back()["position"].get<qint64>(), 4);
        QCOMPARE(positions().back()["color"].get<std::string>(), std::string("ffaaaaaa"));
        QCOMPARE(m_ds->currentPosition()->position, std::optional<qint64>(4));
    }

    void removalAndDefaultRules()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        Invoice open;
        open.items.append(line(QStringLiteral("Кафа /ком"), 120, 1));
        positions()[2]["invoice"] = invoiceToJson(open).toStdString();
        auto *grid = new HorecaPositions(false, m_window.get());
        m_window->layout()->addWidget(grid);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(grid->grid()->cells().at(0).card.has_value());
        // No preference: table 1 is the default one, for the checkbox as for removal.
        QVERIFY(grid->grid()->cells().at(0).checked);
        QVERIFY(!grid->grid()->cells().at(1).checked);
        ToastMessenger *toasts = ToastMessenger::of(m_window.get());

        chooseMenu(longPress(m_window.get(), grid->grid(), 0, QStringLiteral("positionMenu")), QStringLiteral("positionDelete"));
        QTRY_COMPARE(toasts->currentText(), l10n::tr(QStringLiteral("defaultPosition")));
        QCOMPARE(positions().size(), std::size_t(4));

        chooseMenu(longPress(m_window.get(), grid->grid(), 2, QStringLiteral("positionMenu")), QStringLiteral("positionDelete"));
        QTRY_VERIFY(toasts->pending() > 0 || toasts->currentText() == l10n::tr(QStringLiteral("notEmptyPosition")));
        QCOMPARE(positions().size(), std::size_t(4));

        // Editing the table with a bill keeps the bill.
        chooseMenu(longPress(m_window.get(), grid->grid(), 2, QStringLiteral("positionMenu")), QStringLiteral("positionEdit"));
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
        QCOMPARE(storedLines(2), 1);

        // Ticking another table makes it the default; table 2 empty can go.
        click(grid->grid(), grid->grid()->checkboxRect(1).center().toPoint());
        QCOMPARE(pref::kDefaultHorecaPosition.get(*m_prefs), std::optional<qint64>(2));
        QVERIFY(grid->grid()->cells().at(1).checked);
        chooseMenu(longPress(m_window.get(), grid->grid(), 0, QStringLiteral("positionMenu")), QStringLiteral("positionDelete"));
        QTRY_COMPARE(positions().size(), std::size_t(3));
    }

    void theButtonShowsTheCurrentTable()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        HorecaButton button(50, 160);
        QCOMPARE(button.shownName(), l10n::tr(QStringLiteral("horecaUndefinedName")));
        QCoro::waitFor(m_ds->selectPosition(1));
        QCOMPARE(button.shownName(), QStringLiteral("Сто 1"));
        QCOMPARE(button.nameFontSize(), 16);
    }
};

QTEST_MAIN(TstTileGrid)
#include "tst_tile_grid.moc"
