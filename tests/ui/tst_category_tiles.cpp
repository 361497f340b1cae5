// The tile-size toolbar and its category tiles: the slider and edit mode, the names switch,
// and filling the grid with one tile per category (or clearing them) against the stand-in.
#include "core/pos_mw_test_support.h"
#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/middleware/category_tiles.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "support/widget_parts.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/populate_category_dialog.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/shortcut_size_slider.h"

#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using pos_mw_testing::StandinSession;

namespace {

// Builds only what the tile code is tested on. A category without a colour is made by leaving out
// the last argument, so the field stays unset instead of holding an empty string.
Category category(const QString &uuid, const QString &name, std::optional<QString> color = {})
{
    Category c;
    c.uuid = uuid;
    c.categoryName = name;
    c.color = std::move(color);
    return c;
}

// Makes a grid tile by hand. An empty position is a real case here, a tile that was never
// numbered, and the id stays unset unless a test needs ids back.
Shortcut tile(std::optional<qint64> position, const QString &target, std::optional<qint64> id = {})
{
    Shortcut s;
    s.id = id;
    s.position = position;
    s.articleUuid = target;
    return s;
}

// A tile without a position is listed as -1, a value no expected list contains, so a new tile left
// unnumbered fails the comparison.
QList<qint64> positionsOf(const QList<Shortcut> &tiles)
{
    QList<qint64> out;
    for (const Shortcut &t : tiles)
        out << t.position.value_or(-1);
    return out;
}

} // namespace

class TstCategoryTiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinSession> m_session;
    // Owned here although the data service uses it too. It must outlive that service, which is why
    // cleanup replaces the service before deleting this.
    MemoryPreferences *m_prefs = nullptr;
    std::unique_ptr<QWidget> m_window;
    // Counts the refresh requests of toolbars built by makeToolbar. It starts at 0 for each test,
    // so a test expects 1 after its first change and 2 after its second.
    int m_refreshes = 0;

    // Returns a visible toolbar that belongs to the window, so callers must not delete it. The
    // starting size of 110 is what the slider test later reads from the value label.
    ShortcutSizeSlider *makeToolbar(double width = 500, std::function<void(double)> onSize = {},
                                    std::function<void(bool)> onEdit = {})
    {
        ShortcutSizeSlider::Options options;
        options.availableWidth = width;
        options.size = 110;
        // A missing size callback becomes one that does nothing, so the toolbar has something to
        // call. The edit callback is handed on as it came and may be empty.
        options.onSizeChanged = onSize ? onSize : [](double) {};
        options.onRefresh = [this] { ++m_refreshes; };
        // Needed by openPopulateDialog, which looks for this button. The side-panel test leaves
        // the option out and finds no such button.
        options.showCategoriesButton = true;
        options.onEditModeChanged = std::move(onEdit);
        auto *toolbar = new ShortcutSizeSlider(std::move(options), m_window.get());
        m_window->layout()->addWidget(toolbar);
        // A child added to a window already on screen is not visible at once. Showing it here lets
        // tests click it and check visibility without first running the event loop.
        toolbar->show();
        return toolbar;
    }

    // Top-level tiles in the stand-in that point at a category, with their positions.
    QList<qint64> categoryTilePositions() const
    {
        const StandinState &state = m_session->standin.state();
        // Articles and categories share the tile's target field, so the only way to recognise a
        // category tile is to look its target up among the category uuids.
        QSet<QString> uuids;
        for (const Json &c : state.categories)
            uuids.insert(QString::fromStdString(c.value("uuid", std::string())));
        QList<qint64> positions;
        for (const Json &t : state.catalogue["shortcuts"]) {
            if (!t.value("parentId", Json(nullptr)).is_null())
                continue;
            // The target can be null or absent, and reading a string out of such a value would
            // throw, so the type is checked first.
            const Json target = t.value("articleUuid", Json(nullptr));
            if (target.is_string() && uuids.contains(QString::fromStdString(target.get<std::string>())))
                positions << t.value("position", qint64(0));
        }
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    qsizetype categoryCount() const { return qsizetype(m_session->standin.state().categories.size()); }
    // Looks at article and group tiles as well as category tiles, since new tiles must be numbered
    // after all of them. A grid without top-level tiles gives 0, so the first new tile would get
    // 1.
    qint64 highestTopPosition() const
    {
        qint64 highest = 0;
        for (const Json &t : m_session->standin.state().catalogue["shortcuts"])
            if (t.value("parentId", Json(nullptr)).is_null())
                highest = std::max(highest, t.value("position", qint64(0)));
        return highest;
    }

    // Returns null when the button is missing or the dialog doesn't become visible in time.
    // QVERIFY leaves a function with a bare return, so it can't be used here and callers check the
    // pointer instead.
    PopulateCategoryDialog *openPopulateDialog(ShortcutSizeSlider *toolbar)
    {
        auto *button = toolbar->findChild<QToolButton *>(QStringLiteral("categoryTilesButton"));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        PopulateCategoryDialog *dialog = nullptr;
        // Each poll searches again and writes the result to the outer variable, so after a
        // successful wait it holds the visible dialog. A dialog that exists but stays hidden
        // counts as not shown.
        const bool shown = QTest::qWaitFor([&] {
            dialog = m_window->findChild<PopulateCategoryDialog *>();
            return dialog && dialog->isVisible();
        });
        return shown ? dialog : nullptr;
    }
    // Finds a dialog button by object name. The tests use the result directly, so a renamed button
    // has to be renamed in them too.
    KitButton *dialogButton(PopulateCategoryDialog *dialog, const char *name)
    {
        return dialog->findChild<KitButton *>(QLatin1String(name));
    }
    ToastMessenger *toasts() const { return ToastMessenger::of(m_window.get()); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row.
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_prefs = new MemoryPreferences;
        DataService::install(std::make_unique<DataService>(m_prefs));
        // The flag is static and outlives any toolbar. A test that stopped halfway with edit mode
        // on would otherwise hand it to the next one.
        ShortcutSizeSlider::editMode = false;
        m_refreshes = 0;
        m_window = std::make_unique<QWidget>();
        // The layout attaches itself to the window through its constructor, and makeToolbar relies
        // on finding it there.
        new QVBoxLayout(m_window.get());
        // The width matters to addMissingThenDeleteAll: 80 % of 800 is 640, which is more than the
        // populate dialog may take.
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ModalLayer::setRootWindow(m_window.get());
    }
    // The order matters. The widgets go first, while the service they may use still exists. Then a
    // service without preferences takes over, so that no installed service points at the
    // preferences when they are deleted. The session ends last.
    void cleanup()
    {
        m_window.reset();
        DataService::install(std::make_unique<DataService>(nullptr));
        delete m_prefs;
        m_session.reset();
    }

    void newTilesNumberOnFromTheHighest_data()
    {
        QTest::addColumn<QList<qint64>>("existing"); // -1: a tile without position
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("no tiles") << QList<qint64>{} << QList<qint64>{1, 2, 3};
        // The unsorted list shows that the maximum decides: 3, 7, 2 leads to 8. Numbering after
        // the last tile would start at 3, and numbering by count at 4.
        QTest::newRow("highest 7") << QList<qint64>{3, 7, 2} << QList<qint64>{8, 9, 10};
        // Two tiles exist but neither has a number, so the numbering starts at 1 as on an empty
        // grid.
        QTest::newRow("tiles without position") << QList<qint64>{-1, -1} << QList<qint64>{1, 2, 3};
    }
    void newTilesNumberOnFromTheHighest()
    {
        QFETCH(QList<qint64>, existing);
        QFETCH(QList<qint64>, expected);
        QList<Shortcut> tiles;
        // Turns the -1 of the data rows back into a missing position. The target "a" is none of
        // the categories, so these tiles only influence the numbering.
        for (qint64 p : existing)
            tiles << tile(p < 0 ? std::nullopt : std::optional<qint64>(p), QStringLiteral("a"));
        // The three colours cover the three forms: six digits, none, and eight digits.
        const QList<Category> categories{category("c1", "Пекара", "f4a261"), category("c2", "Пића"),
                                         category("c3", "Воће", "ff90be6d")};
        const QList<Shortcut> made = category_tiles::newTiles(categories, tiles);
        QCOMPARE(positionsOf(made), expected);
        QCOMPARE(made.at(0).articleUuid, std::optional<QString>("c1"));
        QCOMPARE(made.at(0).name, std::optional<QString>("Пекара"));
        // A six-digit colour gets "ff" put in front, so f4a261 becomes fff4a261. The eight-digit
        // colour of the third category passes through unchanged.
        QCOMPARE(made.at(0).color, std::optional<QString>("fff4a261"));
        QCOMPARE(made.at(1).color, std::nullopt); // no colour: the grid's default
        QCOMPARE(made.at(2).color, std::optional<QString>("ff90be6d"));
        // A new tile has no id yet, and the missing parent puts it at the top level.
        QVERIFY(!made.at(0).id && !made.at(0).parentId && !made.at(0).quantity);
    }

    void onlyTopLevelTilesCount()
    {
        const QList<Category> categories{category("c1", "A"), category("c2", "B"), category("c3", "C")};
        // c2 has a tile only inside a group: that tile is not among the top-level ones.
        const QList<Shortcut> top{tile(1, "c1", 10), tile(2, "", 11), tile(3, "article-x", 12)};
        // The function knows only the list it is given, so leaving out tiles inside groups is up
        // to the caller. The result keeps the order of the categories.
        const QList<Category> missing = category_tiles::missingCategories(categories, top);
        QCOMPARE(missing.size(), 2);
        QCOMPARE(missing.at(0).uuid, std::optional<QString>("c2"));
        QCOMPARE(missing.at(1).uuid, std::optional<QString>("c3"));
        // Of the three tiles only id 10 is returned: 11 has an empty target and 12 points at an
        // article.
        QCOMPARE(category_tiles::categoryTileIds(categories, top), QList<qint64>{10});
    }

    // One continuous session: add the missing tiles, delete all of them, then look once more. Each
    // stage needs the grid that the previous one left behind.
    void addMissingThenDeleteAll()
    {
        const qsizetype all = categoryCount();
        QVERIFY(all >= 3);
        // The fixture's grid already holds one category tile among article and group tiles.
        QCOMPARE(categoryTilePositions().size(), 1);
        // Must be read before anything is added. With a highest position of 12 and five
        // categories, four tiles are added as 13 to 16, and 16 is 12 + 5 - 1.
        const qint64 highest = highestTopPosition();
        ShortcutSizeSlider *toolbar = makeToolbar();

        PopulateCategoryDialog *dialog = openPopulateDialog(toolbar);
        QVERIFY(dialog);
        QCOMPARE(dialogButton(dialog, "populateAddAll")->text(),
                 l10n::tr("addAllCategories", {{"count", QString::number(all)}}));
        // One category already has its tile, so this count is one lower than that of the button
        // that adds them all.
        QCOMPARE(dialogButton(dialog, "populateAddMissing")->text(),
                 l10n::tr("addMissingCategories", {{"count", QString::number(all - 1)}}));
        QVERIFY(dialogButton(dialog, "populateAddMissing")->isEnabled());
        QVERIFY(dialogButton(dialog, "populateDeleteAll")->isEnabled());

        QTest::mouseClick(dialogButton(dialog, "populateAddMissing"), Qt::LeftButton);
        // Adding tiles takes requests that finish later, so the toast is polled for instead of
        // checked right after the click.
        QTRY_COMPARE(toasts()->currentText(),
                     l10n::tr("missingCategoriesAdded", {{"count", QString::number(all - 1)}}));
        QCOMPARE(toasts()->currentColor(), toastColor(ToastType::Success));
        QTRY_COMPARE(m_refreshes, 1);
        // A closed dialog may be already deleted or only hidden, and both are accepted.
        QVERIFY(!m_window->findChild<PopulateCategoryDialog *>() ||
                !m_window->findChild<PopulateCategoryDialog *>()->isVisible());
        QList<qint64> positions = categoryTilePositions();
        QCOMPARE(positions.size(), all);
        // The new tiles follow the highest top-level position, one after the other.
        QCOMPARE(positions.last(), highest + all - 1);
        // Clears the old message so that the next wait can't be met by it.
        toasts()->dismiss();

        // Every category has a tile now: nothing is missing.
        dialog = openPopulateDialog(toolbar);
        QVERIFY(dialog);
        QVERIFY(!dialogButton(dialog, "populateAddMissing")->isEnabled());
        QTest::mouseClick(dialogButton(dialog, "populateDeleteAll"), Qt::LeftButton);
        YesNoDialog *question = nullptr;
        // The assignment sits inside the polled condition, so the search is repeated on each try
        // and the pointer is valid for the checks after it.
        QTRY_VERIFY((question = m_window->findChild<YesNoDialog *>()) && question->isVisible());
        QCOMPARE(dialog_parts::text(question), l10n::tr("confirmDeleteAllCategories"));
        QTest::mouseClick(dialog_parts::confirmButton(question), Qt::LeftButton);
        QTRY_COMPARE(toasts()->currentText(),
                     l10n::tr("categoriesDeleted", {{"count", QString::number(all)}}));
        QTRY_COMPARE(m_refreshes, 2);
        QVERIFY(categoryTilePositions().isEmpty());
        toasts()->dismiss();

        // No category tile left: nothing to delete.
        dialog = openPopulateDialog(toolbar);
        QVERIFY(dialog);
        QVERIFY(dialogButton(dialog, "populateAddMissing")->isEnabled());
        QVERIFY(!dialogButton(dialog, "populateDeleteAll")->isEnabled());
        // The box follows the window: 80 % of 800 is above the largest width.
        QCOMPARE(dialog->width(), PopulateCategoryDialog::kMaxWidth);
        // The button spans the box except for 48 pixels.
        QCOMPARE(dialogButton(dialog, "populateDeleteAll")->width(), PopulateCategoryDialog::kMaxWidth - 48);
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("populateClose")), Qt::LeftButton);
        // A hidden dialog would still be found, so this waits until the closed one is really
        // deleted.
        QTRY_VERIFY(!m_window->findChild<PopulateCategoryDialog *>());
    }

    void refusedDeletionsAreNotCounted()
    {
        const qsizetype all = categoryCount();
        // With false the call adds a tile for each category, including the one that already has a
        // tile. That makes one tile more than there are categories.
        QCOMPARE(pos_mw_testing::valueOf(category_tiles::addCategoryTiles(false)), all);
        const QList<Shortcut> top = pos_mw_testing::valueOf(PosMwUtils::getShortcuts());
        const QList<Category> categories = pos_mw_testing::valueOf(category_tiles::getAllCategories());
        const QList<qint64> ids = category_tiles::categoryTileIds(categories, top);
        QCOMPARE(ids.size(), all + 1); // the fixture's own tile and one per category
        // Only this one tile's deletion is refused. With five categories there are six tiles: five
        // are deleted and counted, and the refused one stays in the grid.
        m_session->fault(QStringLiteral("articles/shortcuts/%1").arg(ids.at(1)), "DELETE", 400);
        QCOMPARE(pos_mw_testing::valueOf(category_tiles::deleteCategoryTiles()), all);
        QCOMPARE(categoryTilePositions().size(), 1);
    }

    void unreadableCategoriesGiveTheErrorToast()
    {
        ShortcutSizeSlider *toolbar = makeToolbar();
        PopulateCategoryDialog *dialog = openPopulateDialog(toolbar);
        QVERIFY(dialog);
        // Set only once the dialog is open, so that the failure hits the reading of categories
        // that the add button starts and not an earlier one.
        m_session->fault(QStringLiteral("articles/categories"), "GET", 500);
        QTest::mouseClick(dialogButton(dialog, "populateAddAll"), Qt::LeftButton);
        QTRY_COMPARE(toasts()->currentText(), l10n::tr("errorAddingCategories"));
        QCOMPARE(toasts()->currentColor(), toastColor(ToastType::Error));
        // Still just the fixture's own tile: when the categories can't be read, nothing is added.
        QCOMPARE(categoryTilePositions().size(), 1);
    }

    // The width is 80 % of the window, kept between 280 and 400. A window of 320 would give 256
    // and is raised to 280, 400 gives 320 as it is, and 1600 would give 1280 and is cut to 400.
    void dialogWidthFollowsTheWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("width");
        QTest::newRow("small terminal") << 320 << 280;
        QTest::newRow("80 %") << 400 << 320;
        QTest::newRow("wide") << 1600 << 400;
    }
    void dialogWidthFollowsTheWindow()
    {
        QFETCH(int, window);
        QFETCH(int, width);
        QCOMPARE(PopulateCategoryDialog::widthFor(window), width);
    }

    void sliderRunsFromSmallestToLargest()
    {
        QList<double> sizes;
        QList<bool> edits;
        ShortcutSizeSlider *toolbar = makeToolbar(
            300, [&sizes](double v) { sizes << v; }, [&edits](bool on) { edits << on; });
        // Outside edit mode the slider exists but is hidden, which is why it can be found before
        // the edit button is pressed.
        QVERIFY(!toolbar->findChild<QSlider *>(QStringLiteral("tileSizeSlider"))->isVisible());
        QTest::mouseClick(toolbar->findChild<QToolButton *>(QStringLiteral("tileEditButton")), Qt::LeftButton);
        QVERIFY(ShortcutSizeSlider::editMode);
        QCOMPARE(edits, QList<bool>{true});
        auto *slider = toolbar->findChild<QSlider *>(QStringLiteral("tileSizeSlider"));
        QVERIFY(slider->isVisible());
        // An available width of 300 gives 210, while the second toolbar's 500 gives only 250, so
        // the slider doesn't grow in proportion to the space.
        QCOMPARE(slider->width(), 210);
        auto *value = toolbar->findChild<QLabel *>(QStringLiteral("tileSizeValue"));
        QCOMPARE(value->text(), QStringLiteral("110"));

        // QSlider jumps to its minimum on Home and its maximum on End, so the two keys reveal the
        // whole range, 75 to 160, without dragging.
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(sizes.last(), 75.0);
        QCOMPARE(value->text(), QStringLiteral("75"));
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(sizes.last(), 160.0);
        QCOMPARE(value->text(), QStringLiteral("160"));

        // A toolbar made while editing shows the slider at once.
        ShortcutSizeSlider *second = makeToolbar(500);
        auto *secondSlider = second->findChild<QSlider *>(QStringLiteral("tileSizeSlider"));
        QVERIFY(secondSlider->isVisible());
        QCOMPARE(secondSlider->width(), 250);

        // Confirming on the first toolbar clears the shared flag and reports false to its own
        // callback. The second toolbar was given no edit callback, so the list holds just the two
        // changes.
        QTest::mouseClick(toolbar->findChild<QToolButton *>(QStringLiteral("tileSizeConfirm")), Qt::LeftButton);
        QVERIFY(!ShortcutSizeSlider::editMode);
        QCOMPARE(edits, (QList<bool>{true, false}));
        QVERIFY(!slider->isVisible());
    }

    void namesButtonFlipsThePreference()
    {
        ShortcutSizeSlider *toolbar = makeToolbar();
        auto *names = toolbar->findChild<QToolButton *>(QStringLiteral("articleNamesButton"));
        QVERIFY(names);
        // Names are shown on pictures until the cashier turns them off.
        QCOMPARE(pref::kShowArticleNameOnImage.get(*m_prefs), std::nullopt);
        // An unset preference counts as on. The first click therefore stores false, and the second
        // stores true instead of removing the entry.
        QCOMPARE(names->property("active").toBool(), true);
        QTest::mouseClick(names, Qt::LeftButton);
        QCOMPARE(pref::kShowArticleNameOnImage.get(*m_prefs), std::optional<bool>(false));
        QCOMPARE(names->property("active").toBool(), false);
        QCOMPARE(m_refreshes, 1);
        QTest::mouseClick(names, Qt::LeftButton);
        QCOMPARE(pref::kShowArticleNameOnImage.get(*m_prefs), std::optional<bool>(true));
        QCOMPARE(m_refreshes, 2);
        // No side-panel action given: no side-panel button.
        QCOMPARE(toolbar->findChild<QToolButton *>(QStringLiteral("sidePanelButton")), nullptr);
    }

    void sidePanelButtonAsksForTheOtherState_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }
    // Builds its own options because makeToolbar offers no side-panel action.
    void sidePanelButtonAsksForTheOtherState()
    {
        QFETCH(bool, shown);
        QList<bool> asked;
        ShortcutSizeSlider::Options options;
        options.availableWidth = 400;
        options.onSizeChanged = [](double) {};
        options.sidePanelShown = shown;
        options.onSidePanelToggle = [&asked](bool show) { asked << show; };
        auto *toolbar = new ShortcutSizeSlider(std::move(options), m_window.get());
        m_window->layout()->addWidget(toolbar);
        toolbar->show();
        auto *button = toolbar->findChild<QToolButton *>(QStringLiteral("sidePanelButton"));
        QVERIFY(button);
        QCOMPARE(button->property("active").toBool(), shown);
        QCOMPARE(toolbar->findChild<QToolButton *>(QStringLiteral("categoryTilesButton")), nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // The callback receives the wanted state, not the current one: a panel that is shown leads
        // to a request for false.
        QCOMPARE(asked, QList<bool>{!shown});
    }
};

// Supplies main() and runs the private slots as tests. The include after it is needed because a
// Q_OBJECT class defined in a source file has its generated code compiled into that same file.
QTEST_MAIN(TstCategoryTiles)
#include "tst_category_tiles.moc"
