// The sales pages as a cashier uses them, against the stand-in: keys typed at the window
// without a click first reach the keypad of the page shown, a barcode scanner's code and
// Enter put the article on the bill once, the article list asks for the chosen category
// and puts a tapped article on the bill, and the total button follows the bill.
#include "support/timer_fired.h"
#include "core/pos_mw_test_support.h"
#include "support/scripted_ui_bridge.h"

#include "core/localization/localization.h"
#include "core/models/auth/cashier.h"
#include "core/models/json_rules.h"
#include "support/test_standin.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/middleware/ws_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/models/article_list_model.h"
#include "ui/screens/sales/articles_list.h"
#include "ui/screens/sales/home_page.h"
#include "ui/screens/sales/cash_register_keypad.h"
#include "ui/screens/sales/main_button.h"
#include "ui/screens/sales/standard_layout.h"
#include "ui/utils/toasts.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/services/position_store.h"

#include <QAbstractButton>
#include <cmath>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <QToolButton>

using pos_mw_testing::StandinSession;

namespace {

// It consists of digits, so typeAtWindow() sends it key by key like a scanner. It also serves
// listSearches() as the text that tells a code look-up from the list's own search.
const QString kBreadBarcode = QStringLiteral("8600123000011"); // article 1, 65,00
const QString kBreadCategory = QStringLiteral("fce98f1b-a20f-5a53-9721-86d1e13f9a4e");

// Keys as the keyboard sends them: to whatever holds the focus in the window.
void typeAtWindow(QWidget *window, const QString &text)
{
    // The keys go to the native window, which passes them to the widget in focus, so a test sees
    // where the keyboard really is. The window must have been shown, or windowHandle() is null.
    // The last branch relies on Qt's letter keys having the codes of the capital letters: 'X' and
    // 'x' both become Qt::Key_X. Other signs would need a branch of their own.
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        else if (c == u',')
            QTest::keyClick(window->windowHandle(), Qt::Key_Comma);
        else if (c.isDigit())
            QTest::keyClick(window->windowHandle(), Qt::Key(Qt::Key_0 + c.digitValue()));
        else
            QTest::keyClick(window->windowHandle(), Qt::Key(c.toUpper().unicode()));
    }
}

} // namespace

class TstSalesScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    // The service gets a bare pointer to these preferences, so cleanup() leaves them in place
    // while that service is still installed.
    std::unique_ptr<MemoryPreferences> m_prefs;
    std::unique_ptr<ScriptedUiBridge> m_ui;
    std::unique_ptr<QWidget> m_window;
    // Handed to the page's constructor in openPage(), so a test that sets a part, such as the
    // scanner, does so before it opens the page.
    sales::Parts m_parts;

    // "home" gives the HomePage and any other text the StandardLayout; callers may cast the result
    // to HomePage only after asking for "home". The window owns the returned widget through its
    // layout, so the pointer ends with m_window. Preferences that shape the page are set before
    // this call.
    QWidget *openPage(const QString &page, QSize size)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        auto *layout = new QVBoxLayout(m_window.get());
        // Without margins the page is exactly as wide as the window, which the tests that compare
        // widths in pixels count on.
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *content = page == QStringLiteral("home") ? static_cast<QWidget *>(new HomePage(m_parts))
                                                          : static_cast<QWidget *>(new StandardLayout(m_parts));
        layout->addWidget(content);
        // Set before the window is shown, so whatever the page opens over itself already has this
        // window as its root.
        ModalLayer::setRootWindow(m_window.get());
        m_window->show();
        m_window->activateWindow();
        // Keys reach a focus widget only in an active window. A failure here just warns, because
        // the tests that type wait for the focus themselves and fail there with a clearer place.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("the window is not active");
        return content;
    }

    // The list's own searches: every article search but the look-ups of a typed code.
    int listSearches(const QString &code) const
    {
        // The count runs from the start of the session, so it means something only against an
        // earlier count. Look-ups are told apart by their body: one that contains the typed code
        // is left out.
        int n = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path.endsWith(QStringLiteral("articles/search")) && !r.body.contains(code.toUtf8()))
                ++n;
        return n;
    }

    // Stores of a bill into the table; the emptying of a table on its selection is none (it
    // may arrive after a later request, on a connection of its own).
    int storesOf(qint64 position) const
    {
        int n = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests()) {
            // The slash before the number keeps tables apart: for table 7 a path ending in
            // "positions/17" does not match "positions/7".
            if (r.method != "POST" || !r.path.endsWith(QStringLiteral("positions/%1").arg(position)))
                continue;
            const Json body = rec::parse(r.body);
            // A store carries the bill as a string, so a missing or null invoice adds 0 and a
            // string adds 1. The key is tested first because a const JSON value cannot create it
            // on reading.
            n += body.contains("invoice") && body["invoice"].is_string();
        }
        return n;
    }

    // A request of our own: what the page sent before it has arrived by its answer.
    void marker() { QCoro::waitFor(PosMwUtils::getPositions()); }

    int searchesWith(const QByteArray &fragment) const
    {
        // Matches the fragment against the raw body, so the caller must write it exactly as it is
        // sent, with the same key order and spacing.
        int n = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path.endsWith(QStringLiteral("articles/search")) && r.body.contains(fragment))
                ++n;
        return n;
    }

private Q_SLOTS:
    // Runs before every data row, not just once per test function. The order matters: the service
    // needs the preferences, and the parts need the service that has just been installed.
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_prefs = std::make_unique<MemoryPreferences>();
        // A new service for every row, so that the bill, the signed-in cashier and the pending
        // keypad input of one row do not reach the next.
        DataService::install(std::make_unique<DataService>(m_prefs.get()));
        DataService::instance()->setPromotionApplier({});
        m_ui = std::make_unique<ScriptedUiBridge>();
        // Drops a scanner left by an earlier test; that function holds a reference to a local
        // counter which no longer exists.
        m_parts = sales::Parts{};
        m_parts.state = DataService::instance();
    }

    void cleanup()
    {
        m_window.reset();
        m_ui.reset();
        WsUtils::install(std::make_unique<WsUtils>());
        m_session.reset();
    }

    void keysReachTheKeypadWithoutAClick_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow home page") << "home" << QSize(700, 800);
        QTest::newRow("medium host") << "standard" << QSize(900, 1000);
        QTest::newRow("large host") << "standard" << QSize(1300, 800);
    }

    void keysReachTheKeypadWithoutAClick()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        // Chooses the keypad as the entry form, and must be set before openPage() builds the page.
        pref::kBillInputType.set(*m_prefs, QStringLiteral("legacy"));
        // The middleware takes its time over the promotion: the line lands after the
        // keypad has its answer.
        DataService::instance()->setPromotionApplier([](Item item, double) -> QCoro::Task<std::optional<Item>> {
            // The outer function only moves the item into the inner coroutine, whose parameter
            // lives in the coroutine's own frame and so survives the wait. The inner lambda
            // captures nothing, because its temporary object is gone by the time the coroutine
            // resumes.
            return [](Item line) -> QCoro::Task<std::optional<Item>> {
                // The timer is a local of the coroutine and lives across the co_await. It cannot
                // fire before the await is in place, as nothing returns to the event loop in
                // between.
                QTimer later;
                later.setSingleShot(true);
                later.start(20);
                co_await testing_support::TimerFired{&later};
                co_return line;
            }(std::move(item));
        });
        openPage(page, size);
        // The form is laid out anew for its final size; the keypad shown then takes the focus.
        QPointer<CashRegisterKeypad> keypad;
        // The keypad is looked up again on every try, because a new layout may replace the one
        // found before; QPointer turns null if that happens rather than dangling.
        QTRY_VERIFY((keypad = m_window->findChild<CashRegisterKeypad *>(QStringLiteral("cashRegisterKeypad")))
                    && keypad->hasFocus());

        // The 2 followed by X becomes the quantity, and the 1 after it starts a new input, which
        // is the article's code. So the input line reads "1" and not "21" or "2X1".
        typeAtWindow(m_window.get(), QStringLiteral("2X1"));
        QCOMPARE(DataService::instance()->legacyInputData().quantity, 2.0);
        QCOMPARE(keypad->findChild<QLabel *>(QStringLiteral("keypadInputLine"))->text(), QStringLiteral("1"));
        typeAtWindow(m_window.get(), QStringLiteral("\n"));
        QTRY_COMPARE(DataService::instance()->currentInvoice().items.size(), 1);
        QCOMPARE(DataService::instance()->currentInvoice().items.first().quantity, 2.0);
        QTRY_VERIFY(DataService::instance()->legacyInputData().showOld);
        // The quantity was used up by the line, so the next article does not inherit the 2.
        QVERIFY(!DataService::instance()->legacyInputData().quantity);
        // The first line of a bill is shown as added, though it lands after the answer.
        auto *panel = keypad->findChild<QLabel *>(QStringLiteral("keypadDisplayText"));
        QTRY_VERIFY(panel->text().contains(l10n::tr(QStringLiteral("addedToInvoice"))));
        QVERIFY(DataService::instance()->legacyInputData().showOld);

        // The list's search field may keep the keyboard while it is typed into; once
        // something else is tapped the keypad has it again.
        auto *search = m_window->findChild<QLineEdit *>(QStringLiteral("articleSearchField"));
        // Where the list is not in sight, it has to be brought forward first. The standard layout
        // has a tab bar with the list at index 1; the home page has no such bar and keeps the list
        // at index 2.
        if (!search->isVisible()) {
            auto *tabs = m_window->findChild<QTabBar *>(QStringLiteral("salesTabs"));
            if (tabs)
                tabs->setCurrentIndex(1);
            else
                static_cast<HomePage *>(m_window->findChild<HomePage *>())->setTopIndex(2);
        }
        QTRY_VERIFY(search->isVisible());
        QTest::mouseClick(search, Qt::LeftButton);
        QTRY_VERIFY(search->hasFocus());
        // The service's flag says whether the keypad may claim the keyboard. It has to be off
        // here, or the 5 typed next could land on the keypad instead of in the search field.
        QVERIFY(!DataService::instance()->legacyInputFocus());
        typeAtWindow(m_window.get(), QStringLiteral("5"));
        QCOMPARE(search->text(), QStringLiteral("5"));
        // A tap beside the field (on the list's header) ends the typing.
        auto *count = m_window->findChild<QLabel *>(QStringLiteral("articleCount"));
        QTest::mouseClick(count, Qt::LeftButton);
        QTRY_VERIFY(!search->hasFocus());
        QVERIFY(DataService::instance()->legacyInputFocus());
        // On the narrow page the list takes the keypad's place, so a hidden keypad is accepted
        // without the focus. Where it is visible, it must have the focus, and the 7 typed below
        // proves that the key arrives.
        QTRY_VERIFY(keypad->hasFocus() || !keypad->isVisible());
        if (keypad->isVisible()) {
            typeAtWindow(m_window.get(), QStringLiteral("7"));
            QCOMPARE(keypad->logic()->text(), QStringLiteral("7"));
        }
    }

    void aScannedBarcodeAndEnterAddTheArticleOnce_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow home page") << "home" << QSize(700, 800);
        QTest::newRow("large host") << "standard" << QSize(1300, 800);
    }

    void aScannedBarcodeAndEnterAddTheArticleOnce()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        openPage(page, size);
        auto *code = m_window->findChild<QLineEdit *>(QStringLiteral("inputCode"));
        QVERIFY(code);
        QTRY_VERIFY(code->hasFocus() && code->isVisible());
        // The window grows: the form is laid out anew and the code field keeps the keyboard.
        QPointer<QWidget> laidOut = m_window->findChild<QWidget *>(QStringLiteral("inputBillContent"));
        m_window->resize(size + QSize(80, 60));
        QTRY_VERIFY(!laidOut);
        // The field is the same object as before the resize: it outlives the content around it,
        // and the test keeps using this pointer.
        QVERIFY(code->hasFocus());
        // Enter on the empty field keeps the keyboard there, for the scanner's next code.
        typeAtWindow(m_window.get(), QStringLiteral("\n"));
        QVERIFY(code->hasFocus());
        // A scanner types the code and Enter; an impatient cashier presses Enter again.
        typeAtWindow(m_window.get(), kBreadBarcode + QStringLiteral("\n\n"));
        // The text ends in two Enters, yet one line is expected. The quantity of 1 checked below
        // also rules out that the second Enter raised the line instead of adding another.
        QTRY_COMPARE(DataService::instance()->currentInvoice().items.size(), 1);
        QTRY_VERIFY(code->text().isEmpty());
        const Item line = DataService::instance()->currentInvoice().items.first();
        QCOMPARE(line.quantity, 1.0);
        QCOMPARE(line.unitPrice, 65.0);
        QTRY_VERIFY(code->hasFocus());
        // The next scan goes in the same way, without a click.
        typeAtWindow(m_window.get(), kBreadBarcode + QStringLiteral("\n"));
        // The same article scanned again makes a second line; it is not merged into the first.
        QTRY_COMPARE(DataService::instance()->currentInvoice().items.size(), 2);
    }

    void theScanButtonFeedsTheScannedCode_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<int>("lines");
        QTest::newRow("a code is added") << true << kBreadBarcode << 1;
        QTest::newRow("an empty code is refused") << true << "" << 0;
    }

    void theScanButtonFeedsTheScannedCode()
    {
        QFETCH(bool, camera);
        QFETCH(QString, scanned);
        QFETCH(int, lines);
        // Changed before the page opens, so the page finds the camera in the device's status and
        // can offer the scan button.
        m_session->standin.state().deviceStatus["hasCamera"] = camera;
        int opened = 0;
        // Takes the place of the camera dialog and hands over the code at once, inside the click.
        // The counter is captured by reference, which holds because the click comes while this
        // function still runs.
        m_parts.scanner = [&opened, scanned](QWidget *, std::function<void(QString)> onCode) {
            ++opened;
            onCode(scanned);
        };
        openPage(QStringLiteral("standard"), QSize(1300, 800));
        QPointer<QToolButton> scan;
        QTRY_VERIFY((scan = m_window->findChild<QToolButton *>(QStringLiteral("inputScan"))) && scan->isVisible());
        QTest::mouseClick(scan, Qt::LeftButton);
        QCOMPARE(opened, 1);
        // With no line expected, an empty bill alone would prove nothing, as it is empty before
        // the click too. The refusal is therefore read from the toast.
        if (lines)
            QTRY_COMPARE(DataService::instance()->currentInvoice().items.size(), lines);
        else
            QTRY_COMPARE(ToastMessenger::of(m_window.get())->currentText(), l10n::tr(QStringLiteral("errorBarcode")));
    }

    void theListAsksForTheCategoryAndAddsATappedArticle()
    {
        // The pending price differs from the article's: the sale rules ask for the right.
        Cashier admin;
        admin.name = QStringLiteral("Ана");
        admin.isAdmin = true;
        DataService::instance()->signIn(admin);
        LegacyInputData pending;
        // Far from the 65 of a scanned loaf, so the line's price at the end shows where it came
        // from.
        pending.price = 5;
        DataService::instance()->setLegacyInputData(pending);
        // The list stands in a bare window without a sales page. It needs to be exposed but not
        // active, because this test uses the mouse and types nothing.
        m_window = std::make_unique<QWidget>();
        m_window->resize(500, 700);
        auto *layout = new QVBoxLayout(m_window.get());
        ArticlesList::Options options;
        options.forSale = true;
        auto *list = new ArticlesList(DataService::instance(), options);
        layout->addWidget(list);
        ModalLayer::setRootWindow(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(list->model()->rowCount() > 0);
        QTRY_VERIFY(m_window->findChild<QToolButton *>(QStringLiteral("chooseCategory"))->isVisible());

        list->selectCategory(kBreadCategory);
        // Compared as raw text with the request's body, so it spells out the condition with its
        // keys in the order property, op, value and without spaces.
        const QByteArray condition = "{\"property\":\"categoryUuid\",\"op\":\"==\",\"value\":\""
                                     + kBreadCategory.toUtf8() + "\"}";
        QTRY_VERIFY(searchesWith(condition) > 0);
        QTRY_VERIFY(m_window->findChild<QToolButton *>(QStringLiteral("clearCategory"))->isVisible());
        // The answer to the category's search replaces the rows.
        const auto onlyTheCategory = [list] {
            const QList<Article> &rows = list->model()->articles();
            // An empty list is refused explicitly, since all_of is true for no rows and the check
            // would pass while the model is being refilled. An article without a category counts
            // as an empty string and does not match.
            return !rows.isEmpty() && std::all_of(rows.cbegin(), rows.cend(), [](const Article &a) {
                return a.categoryUuid.value_or(QString()) == kBreadCategory;
            });
        };
        QTRY_VERIFY(onlyTheCategory());
        const QString count = m_window->findChild<QLabel *>(QStringLiteral("articleCount"))->text();
        // The label ends with the number of rows in brackets: with 4 rows the text must end in "
        // (4)".
        QVERIFY2(count.endsWith(QStringLiteral(" (%1)").arg(list->model()->rowCount())), qPrintable(count));

        QListView *rows = list->view();
        const QModelIndex first = list->model()->index(0);
        // Read before the tap, so the comparison below does not depend on what the list does once
        // the line is added.
        const QString name = list->model()->articleAt(0)->name;
        // The click goes to the viewport, because visualRect() gives the row's place in the
        // viewport's coordinates.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(first).center());
        QTRY_COMPARE(DataService::instance()->currentInvoice().items.size(), 1);
        const Item line = DataService::instance()->currentInvoice().items.first();
        // A prefix is enough, because the name on a line may carry more after the article's name,
        // such as a unit.
        QVERIFY(line.name.startsWith(name));
        QCOMPARE(line.unitPrice, 5.0);
        QCOMPARE(line.quantity, 1.0);
    }

    void homePageStartsOnItsTabAndSwipesToNeighbours_data()
    {
        QTest::addColumn<int>("stored"); // -1: absent
        QTest::addColumn<int>("dragX");  // the finger's move; 0: no drag
        QTest::addColumn<int>("shown");
        QTest::newRow("absent opens the entry form") << -1 << 0 << 0;
        QTest::newRow("2 opens the list") << 2 << 0 << 2;
        QTest::newRow("list, finger to the left: stays") << 2 << -200 << 2;
        QTest::newRow("list, finger to the right: tiles") << 2 << 200 << 1;
        QTest::newRow("entry form, finger to the right: stays") << 0 << 200 << 0;
        QTest::newRow("entry form, finger to the left: tiles") << 0 << -200 << 1;
    }

    void homePageStartsOnItsTabAndSwipesToNeighbours()
    {
        QFETCH(int, stored);
        QFETCH(int, dragX);
        QFETCH(int, shown);
        // For -1 nothing is written, so that row tests an absent preference and not a stored
        // negative number.
        if (stored >= 0)
            pref::kHomeTabIndex.set(*m_prefs, stored);
        auto *home = static_cast<HomePage *>(openPage(QStringLiteral("home"), QSize(600, 800)));
        auto *pages = m_window->findChild<QWidget *>(QStringLiteral("homePages"));
        if (dragX != 0) {
            // The drag starts on the innermost child under the middle, as a finger would touch it,
            // so it also shows that the children do not keep the swipe from the page. If no child
            // lies there, the container itself is used.
            QWidget *target = pages->childAt(pages->rect().center());
            target = target ? target : pages;
            // Starts half the distance to the other side of the middle so that the drag is
            // centred: for 200 it runs from 100 left of the middle to 100 right of it, for -200
            // the other way. The point is converted to the child's coordinates, which the mouse
            // calls expect.
            const QPoint from = target->mapFrom(pages, pages->rect().center() - QPoint(dragX / 2, 0));
            const QPoint to = from + QPoint(dragX, 0);
            QTest::mousePress(target, Qt::LeftButton, {}, from);
            QTest::mouseMove(target, to);
            QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        }
        // A finger moving right leads to the lower index, so 2 with +200 gives 1, while 0 with
        // +200 has no neighbour and stays 0.
        QCOMPARE(home->topIndex(), shown);
        auto *segment = m_window->findChild<QAbstractButton *>(QStringLiteral("homeSegment_%1").arg(shown));
        QVERIFY(segment->isChecked());
    }

    void collapsingTheEntryFormBringsThePositionsTab()
    {
        pref::kHomeThemeName.set(*m_prefs, QStringLiteral("expandableOnLarge"));
        pref::kOpenAccounts.set(*m_prefs, true);
        pref::kHomeTabIndex.set(*m_prefs, 2);
        openPage(QStringLiteral("standard"), QSize(1500, 800));
        auto *tabs = m_window->findChild<QTabBar *>(QStringLiteral("salesTabs"));
        QCOMPARE(tabs->count(), 2);
        // The stored 2 is the list's index on the home page. Here the entry form has a box of its
        // own and is no tab, so the list is found at index 1.
        QCOMPARE(tabs->currentIndex(), 1);
        auto *entry = m_window->findChild<QWidget *>(QStringLiteral("entryBox"));
        QCOMPARE(entry->width(), 420);
        QCOMPARE(m_window->findChild<QWidget *>(QStringLiteral("tabsBox"))->width(), 610);
        auto *arrow = m_window->findChild<QToolButton *>(QStringLiteral("collapseArrow"));
        QVERIFY(arrow->isVisible());
        QTest::mouseClick(arrow, Qt::LeftButton);
        // The collapse is kept as a preference, and it is written within the click, so no waiting
        // is needed.
        QCOMPARE(pref::kShowInputBill.get(*m_prefs), std::optional<bool>(false));
        QTRY_VERIFY(!entry->isVisible());
        // Looked up again, since the new layout may have built another tab bar. The open accounts
        // come as a third tab only now that the entry form is collapsed.
        tabs = m_window->findChild<QTabBar *>(QStringLiteral("salesTabs"));
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(2), l10n::tr(QStringLiteral("openAccountsTab")));
        // 1500 - 420 - 32 = 1048, so the tabs grow from 610 into the room the entry form gave up.
        QCOMPARE(m_window->findChild<QWidget *>(QStringLiteral("tabsBox"))->width(), 1500 - 420 - 32);
    }

    void aLongPressDiscardsTheBillOnlyWithTheRight_data()
    {
        // The numbers are user ids in the fixture: user 1 has the right to remove lines and user 3
        // does not.
        QTest::addColumn<int>("cashier"); // a user of the tests' shop
        QTest::addColumn<bool>("asked");
        QTest::newRow("may remove lines") << 1 << true;
        QTest::newRow("may not remove lines") << 3 << false;
    }

    void aLongPressDiscardsTheBillOnlyWithTheRight()
    {
        QFETCH(int, cashier);
        QFETCH(bool, asked);
        QFile shop(TestShopStandin::fixturePath());
        QVERIFY(shop.open(QIODevice::ReadOnly));
        const Json users = rec::parse(shop.readAll())["users"];
        // Each user is copied, because the rights are rewritten as text below before
        // Cashier::fromJson() reads them.
        for (Json user : users) {
            if (user["id"].get<int>() != cashier)
                continue;
            // The middleware hands the rights over as JSON text.
            user["accessRights"] = user["accessRights"].dump();
            DataService::instance()->signIn(Cashier::fromJson(user));
        }
        // Fails here if the fixture has no user with this id; otherwise the test would go on with
        // nobody signed in.
        QVERIFY(DataService::instance()->cashier());
        openPage(QStringLiteral("home"), QSize(700, 800));
        auto *code = m_window->findChild<QLineEdit *>(QStringLiteral("inputCode"));
        QTRY_VERIFY(code->hasFocus());
        typeAtWindow(m_window.get(), kBreadBarcode + QStringLiteral("\n"));
        QTRY_COMPARE(DataService::instance()->currentInvoice().items.size(), 1);

        auto *total = m_window->findChild<MainButton *>(QStringLiteral("mainButton"));
        // The answer is put in place before the press, because the question comes up while the
        // button is still held down.
        m_ui->answerYesNo(true);
        // Pressed and not released: the long press runs out while the QTRY checks below keep the
        // event loop going. The release at the end comes after the outcome has been checked.
        QTest::mousePress(total, Qt::LeftButton);
        if (asked) {
            QTRY_COMPARE(m_ui->requests(ScriptedUiBridge::Kind::YesNo).size(), 1);
            QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::YesNo), QStringList{l10n::tr(QStringLiteral("clearInvoice"))});
            QTRY_VERIFY(DataService::instance()->currentInvoice().items.isEmpty());
            QTRY_COMPARE(total->text(), MainButton::labelFor(0));
        } else {
            QTRY_COMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert),
                         QStringList{l10n::tr(QStringLiteral("discardInvoiceNotAllowed"))});
            // Without the right there is an alert and no question, so the yes prepared above stays
            // unused and the line remains on the bill.
            QVERIFY(m_ui->requests(ScriptedUiBridge::Kind::YesNo).isEmpty());
            QCOMPARE(DataService::instance()->currentInvoice().items.size(), 1);
        }
        QTest::mouseRelease(total, Qt::LeftButton);
    }

    // The bill panel's buttons take the focus on a press. The keypad takes it back only
    // after the release: a button that loses the focus in between drops the click.
    void aHeldPressOnAFocusableButtonStillClicks()
    {
        openPage(QStringLiteral("standard"), QSize(1300, 800));
        auto *button = new QPushButton(QStringLiteral("button"), m_window.get());
        m_window->layout()->addWidget(button);
        button->show();
        auto *code = m_window->findChild<QLineEdit *>(QStringLiteral("inputCode"));
        QTRY_VERIFY(code->hasFocus());
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QWindow *window = m_window->windowHandle();
        // The press is sent to the native window, so Qt itself finds the widget under the point
        // and moves the focus as for a real press. That needs the button's middle in the window's
        // coordinates, reached by way of the global ones.
        const QPoint at = window->mapFromGlobal(button->mapToGlobal(button->rect().center()));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QVERIFY(button->hasFocus());
        // A finger rests on the button: the event loop runs before the release comes.
        QTest::qWait(50);
        // Had the code field taken the focus back during the wait, the button would no longer be
        // down and the release would give no click.
        QVERIFY(button->isDown());
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QCOMPARE(clicks.count(), 1);
        QTRY_VERIFY(code->hasFocus());
    }

    // The list is shown beside the entry form: a line on the bill or a value typed on the
    // keypad changes no row, so the list asks nothing.
    void aLineOrAKeypadValueSendsNoListSearch_data()
    {
        QTest::addColumn<bool>("keypad");
        QTest::newRow("a scanned line") << false;
        QTest::newRow("keypad quantity and price") << true;
    }
    void aLineOrAKeypadValueSendsNoListSearch()
    {
        QFETCH(bool, keypad);
        if (keypad)
            pref::kBillInputType.set(*m_prefs, QStringLiteral("legacy"));
        openPage(QStringLiteral("standard"), QSize(1300, 800));
        m_window->findChild<QTabBar *>(QStringLiteral("salesTabs"))->setCurrentIndex(1);
        auto *list = m_window->findChild<ArticlesList *>();
        QTRY_VERIFY(list->isVisible() && list->model()->rowCount() > 0);
        // Waits until the searches sent while opening the page have arrived, so they are counted
        // in the number before and not mistaken for new ones.
        marker();
        const int before = listSearches(kBreadBarcode);
        // Shows that the counter does see the list's searches; with 0 here, an unchanged count at
        // the end would mean nothing.
        QVERIFY(before > 0);

        if (keypad) {
            QTRY_VERIFY(m_window->findChild<CashRegisterKeypad *>()->hasFocus());
            // 2 and X set the quantity, 3 and C set the price. Nothing is added to the bill, so
            // the pending input is the only change.
            typeAtWindow(m_window.get(), QStringLiteral("2X3C"));
            QCOMPARE(DataService::instance()->legacyInputData().quantity, 2.0);
            QCOMPARE(DataService::instance()->legacyInputData().price, 3.0);
        } else {
            QTRY_VERIFY(m_window->findChild<QLineEdit *>(QStringLiteral("inputCode"))->hasFocus());
            typeAtWindow(m_window.get(), kBreadBarcode + QStringLiteral("\n"));
            // The scan does send a search for its code, but that body contains the barcode and
            // listSearches() leaves it out.
            QTRY_COMPARE(DataService::instance()->currentInvoice().items.size(), 1);
        }
        marker();
        QCOMPARE(listSearches(kBreadBarcode), before);
    }

    // The table's bill is stored by the state once its changes came to rest, whatever page
    // is shown: one store for a quick run of lines.
    void aRunOfLineChangesStoresTheTableOnce_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow home page") << "home" << QSize(700, 800);
        QTest::newRow("large host") << "standard" << QSize(1300, 800);
        QTest::newRow("no sales page") << "" << QSize(400, 400);
    }
    void aRunOfLineChangesStoresTheTableOnce()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        pref::kOpenAccounts.set(*m_prefs, true);
        DataService *data = DataService::instance();
        Position table;
        table.position = 7;
        table.name = QStringLiteral("Сто 7");
        const std::optional<Position> created = QCoro::waitFor(PosMwUtils::addPosition(table));
        // The id is given by the middleware and need not be the table's number 7; the requests
        // below are counted by the id.
        QVERIFY(created && created->id);
        const qint64 id = *created->id;
        QCoro::waitFor(data->selectPosition(id));
        // Without a sales page the window is empty, so a store in that row can come from the
        // service alone and not from a widget.
        if (page.isEmpty()) {
            m_window = std::make_unique<QWidget>();
            m_window->show();
        } else {
            openPage(page, size);
        }
        marker();
        // Taken after the table was selected and the page opened, so that the run of lines is
        // measured on its own.
        const int before = storesOf(id);

        Item bread = Item::blank();
        bread.name = QStringLiteral("Хлеб /ком");
        bread.unitPrice = 65;
        bread.quantity = 1;
        bread.totalAmount = 65;
        bread.labels = {QStringLiteral("Ђ")};
        // The quiet period at its full length, so the run is quick against it on a loaded
        // machine too.
        timeouts::setScaleForTests(1.0);
        for (int i = 0; i < 3; ++i)
            QVERIFY(QCoro::waitFor(data->addToInvoice(bread)));
        // The lines were added on the service directly and not through a page, so the change is
        // announced here once for the whole run.
        data->notifyListeners();
        QTRY_COMPARE(storesOf(id), before + 1);
        QTRY_VERIFY(!data->positionStore()->pending()); // the answer follows the request
        marker();
        // Checked a second time after the store has been answered and a later request has gone
        // through, to catch a second store that follows the first.
        QCOMPARE(storesOf(id), before + 1);
        const std::optional<Position> stored = QCoro::waitFor(PosMwUtils::getPosition(id));
        QVERIFY(stored && stored->invoice);
        double quantity = 0;
        // The quantities are added up instead of counting lines: three lines of 1 and one merged
        // line of 3 both give 3, which is what must not get lost.
        for (const Item &line : invoiceFromJson(stored->invoice->toUtf8()).items)
            quantity += line.quantity;
        QCOMPARE(quantity, 3.0);
    }

    // A refused line is not shown on the keypad as the one just added.
    void theKeypadShowsNoRefusedLineAsAdded()
    {
        pref::kBillInputType.set(*m_prefs, QStringLiteral("legacy"));
        openPage(QStringLiteral("home"), QSize(700, 800));
        QPointer<CashRegisterKeypad> keypad;
        QTRY_VERIFY((keypad = m_window->findChild<CashRegisterKeypad *>()) && keypad->hasFocus());
        // Locked only after the keypad has the focus, so the page opens as usual and it is the new
        // line that is refused.
        DataService::instance()->bill()->setReadOnly(true);
        typeAtWindow(m_window.get(), QStringLiteral("1\n"));
        QTRY_COMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast), QStringList{l10n::tr(QStringLiteral("readOnlyInvoice"))});
        // The refused input is cleared as well, so the next code does not begin with the old 1.
        QTRY_VERIFY(keypad->logic()->text().isEmpty());
        QVERIFY(DataService::instance()->currentInvoice().items.isEmpty());
        QVERIFY(!DataService::instance()->legacyInputData().showOld);
        auto *panel = keypad->findChild<QLabel *>(QStringLiteral("keypadDisplayText"));
        QVERIFY(!panel->text().contains(l10n::tr(QStringLiteral("addedToInvoice"))));
    }

    // The help mark stays off the last tab; the chosen segment of the narrow page reads
    // clearly on its colour.
    void theHeadersKeepTheirTextsClear_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("700") << 700;
        QTest::newRow("900") << 900;
        QTest::newRow("1280") << 1280;
    }
    void theHeadersKeepTheirTextsClear()
    {
        QFETCH(int, width);
        pref::kOpenAccounts.set(*m_prefs, true);
        // With the entry form collapsed the standard layout has the open accounts as its last tab,
        // the one closest to the help mark.
        pref::kShowInputBill.set(*m_prefs, false);
        // 700 opens the home page, 900 and 1280 the standard layout. The home page is checked for
        // contrast and returns early; the others are checked for overlap.
        openPage(width < 750 ? QStringLiteral("home") : QStringLiteral("standard"), QSize(width, 800));
        if (width < 750) {
            auto *chosen = m_window->findChild<QPushButton *>(QStringLiteral("homeSegment_0"));
            QVERIFY(chosen->isChecked());
            const QPalette p = chosen->palette();
            // Relative luminance of an sRGB colour: each channel is made linear and then weighted,
            // which gives 0 for black and 1 for white.
            const auto luminance = [](QColor c) {
                const auto channel = [](double v) {
                    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                };
                return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
            };
            const double a = luminance(p.color(QPalette::Button));
            const double b = luminance(p.color(QPalette::ButtonText));
            // The lighter colour goes on top, so the ratio is at least 1 whichever of the two is
            // the text. White on black gives 1.05 / 0.05 = 21, equal colours give 1; the 3.0 asked
            // for below goes together with bold type.
            const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            QVERIFY2(ratio >= 3.0 && chosen->font().bold(), qPrintable(QString::number(ratio)));
            return;
        }
        auto *tabs = m_window->findChild<QTabBar *>(QStringLiteral("salesTabs"));
        auto *help = m_window->findChild<QWidget *>(QStringLiteral("salesHelp"));
        QTRY_VERIFY(tabs->isVisible() && help->isVisible());
        QCOMPARE(tabs->tabText(tabs->count() - 1), l10n::tr(QStringLiteral("openAccountsTab")));
        const QRect last = tabs->tabRect(tabs->count() - 1);
        // tabRect() is relative to the tab bar and the help mark has another parent, so both are
        // brought into the window's coordinates before they are compared.
        const QRect lastInWindow(tabs->mapTo(m_window.get(), last.topLeft()), last.size());
        const QRect helpInWindow(help->mapTo(m_window.get(), QPoint(0, 0)), help->size());
        QVERIFY2(!lastInWindow.intersects(helpInWindow),
                 qPrintable(QStringLiteral("tab %1,%2 %3 help %4,%5").arg(lastInWindow.x()).arg(lastInWindow.y())
                                .arg(lastInWindow.width()).arg(helpInWindow.x()).arg(helpInWindow.y())));
    }

    void theTotalButtonFollowsTheBill()
    {
        pref::kOpenAccounts.set(*m_prefs, true);
        openPage(QStringLiteral("home"), QSize(700, 600));
        auto *total = m_window->findChild<MainButton *>(QStringLiteral("mainButton"));
        QVERIFY(total);
        // Exact pixels for a window 700 wide; the button beside it must have the same height of
        // 40.
        QCOMPARE(total->size(), QSize(578, 40));
        QCOMPARE(m_window->findChild<QWidget *>(QStringLiteral("horecaButton"))->height(), 40);
        QCOMPARE(total->text(), MainButton::labelFor(0));
        auto *code = m_window->findChild<QLineEdit *>(QStringLiteral("inputCode"));
        QTRY_VERIFY(code->hasFocus());
        typeAtWindow(m_window.get(), kBreadBarcode + QStringLiteral("\n"));
        // One loaf at 65,00 takes the label from that of 0 to that of 65, without any touch on the
        // button itself.
        QTRY_COMPARE(total->text(), MainButton::labelFor(65));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file included after it
// holds the code for the Q_OBJECT class declared in this source file.
QTEST_MAIN(TstSalesScreen)
#include "tst_sales_screen.moc"
