/*
 * Runs the shell in a real window and checks what it shows for each width, menu and set of rights.
 * One Navigator serves all tests: openShell() replaces its routes with a fresh HomeLayout, and the
 * tests then click the rail, the bar or the pane, or resize the window. The facts reach the shell
 * through ShellState, while the selected menu and the pane's history sit in the static
 * AdaptiveLayoutRoute, so init() puts the facts, the scale and the menu back before each test.
 * Much of the shell's work is posted, so tests process events or use QTRY before they look.
 */
#include "ui/dialogs/modal_layer.h"
#include "support/event_counter.h"
#include "support/widget_parts.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/flexible_layout.h"
#include "ui/layouts/home_layout.h"
#include "ui/layouts/navigator.h"
#include "ui/layouts/secondary_pane.h"
#include "ui/layouts/shell_state.h"
#include "ui/screens/screen_factories.h"
#include "core/platform/env_config.h"
#include "ui/utils/theme.h"
#include "core/middleware/time_outs.h"
#include "ui/widgets/shell/my_navigation.h"
#include "ui/widgets/shell/nav_item_button.h"
#include "ui/widgets/shell/navigation_items.h"
#include "ui/widgets/shell/navigation_rail.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <functional>
#include <QTest>
#include <QToolButton>

namespace {

// A signed-in cashier with the rights these tests need; a test copies the facts and takes away or
// adds just what it is about. The e-document configuration is left unset, so unread counts give no
// badge until a test sets hasEfakturaAndApi or hasEOtpremnicaAndApi.
ShellFacts adminFacts()
{
    ShellFacts f;
    f.cashierSignedIn = true;
    f.holdsInvoice = f.holdsTransactions = f.holdsReports = true;
    f.holdsEInvoiceOverview = f.hasEDespatchOverviewRight = true;
    return f;
}

// The name is also the object name, by which tests recognise the page once the pane or the
// navigator shows it. The page has no parent until it is handed over.
QWidget *namedPage(const QString &name)
{
    auto *page = new QLabel(name);
    page->setObjectName(name);
    return page;
}

using FactsSetup = std::function<void(ShellFacts &)>;

} // namespace

// Lets a std::function stand in a QTest data column. The macro has to be used at global scope, so
// it cannot move into the anonymous namespace above.
Q_DECLARE_METATYPE(FactsSetup)

// Notes the width of every resize of the widget it watches.
class ResizeWatch : public QObject
{
public:
    explicit ResizeWatch(QList<int> *widths) : m_widths(widths) {}
    // Records the new width carried by the event, not the widget's present one, so steps on the
    // way to the final size are kept too. The event is passed on, and the watched widget behaves
    // as it would without the watch.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_widths->append(static_cast<QResizeEvent *>(event)->size().width());
        return QObject::eventFilter(watched, event);
    }

private:
    // Borrowed: the list has to outlive the watch, so tests declare it first.
    QList<int> *m_widths;
};

// The tests share one navigator and the static state behind the shell. A test that pushes a route
// or changes that state should count on nothing beyond what init() and openShell() put back.
class TstShellLayout : public QObject
{
    Q_OBJECT

    Navigator *m_navigator = nullptr;
    // Each text the shell hands to the link, in order. Together with m_connects it stands in for a
    // real connection.
    QStringList m_sent;
    int m_connects = 0;

    // A shell as the route "" shows it, in a window of the given width.
    HomeLayout *openShell(int width, std::optional<int> menu)
    {
        // A replaced shell is deleted later, not at once. Sending the pending deletions here keeps
        // the previous test's shell from living on beside the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An absent menu is passed as a missing key and not as 0, because 0 is the sales menu. The
        // empty name is the one the route generator answers with a HomeLayout.
        m_navigator->pushNamedAndRemoveAll(QString(), menu ? QVariantMap{{"selectedIndex", *menu}} : QVariantMap{});
        m_navigator->window()->resize(width, 700);
        auto *shell = qobject_cast<HomeLayout *>(m_navigator->top());
        // QVERIFY returns without a value when it fails, which does not compile in a function that
        // returns a pointer. The lambda takes that return, so a failure is recorded but
        // openShell() still runs on.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_navigator->window())); }();
        QCoreApplication::processEvents();
        // Null when the top route is no HomeLayout.
        return shell;
    }

private Q_SLOTS:
    // Runs once before all tests, so what is set here stays: the short timeouts, the theme, the
    // navigator, its routes, the link and the rule for the sales menu.
    void initTestCase()
    {
        timeouts::setScaleForTests(0.01);
        EnvConfig::setForTests({{"THEME", "orange"}});
        m_navigator = new Navigator;
        Navigator::setRoot(m_navigator);
        // Answers the empty name only. Any other name that is not in the route table gets null,
        // which is how "noSuchRoute" comes to be refused in pushNamedByWidthClass.
        m_navigator->setGeneratedRoute([](const QString &name, const QVariantMap &args) -> QWidget * {
            if (!name.isEmpty())
                return nullptr;
            std::optional<int> index;
            // Asks for the key first, since toInt() on a missing value gives 0 and would silently
            // choose the sales menu.
            if (args.contains("selectedIndex"))
                index = args.value("selectedIndex").toInt();
            return new HomeLayout(index);
        });
        // Each entry has a name, a builder for the page as a route and an optional builder for the
        // page in the pane. Only "articleForm" has the second one, and its two object names let a
        // test tell which builder was used.
        m_navigator->setRoutes({
            {"settings", [](const QVariantMap &) { return namedPage("settingsRoute"); }, {}},
            {"info", [](const QVariantMap &) { return namedPage("infoRoute"); }, {}},
            {"articleForm", [](const QVariantMap &) { return namedPage("articleEditRoute"); },
             [](const QVariantMap &) { return namedPage("articleFormBare"); }},
        });
        m_navigator->show();
        ShellState::instance()->setLink({[this] { ++m_connects; },
                                         [this](const QString &text) { m_sent << text; }});
        // Reads the facts at every call, so a test that swaps the facts source changes the answer
        // at once.
        AdaptiveLayoutRoute::setSalesMenuAllowed([] { return ShellState::instance()->facts().holdsInvoice; });
    }

    void init()
    {
        ShellState::instance()->setFactsSource([] { return adminFacts(); });
        ShellState::instance()->setUiScale(1.0);
        AdaptiveLayoutRoute::setSelectedMenu(0);
        m_sent.clear();
        m_connects = 0;
    }

    // Each limit is tried from both sides: 749 and 750 for bar against rail, 1019 and 1020 for the
    // extendable rail. The pane needs the large class and a menu other than sales, so 1300 with
    // menu 0 has none.
    void widthClassesShowBarRailOrExtendedRailWithPane_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("menu");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<bool>("extendable");
        QTest::addColumn<bool>("pane");
        QTest::newRow("700 small") << 700 << 1 << true << false << false << false;
        QTest::newRow("749 small") << 749 << 1 << true << false << false << false;
        QTest::newRow("750 medium") << 750 << 1 << false << true << false << false;
        QTest::newRow("900 medium") << 900 << 1 << false << true << false << false;
        QTest::newRow("1019 medium") << 1019 << 1 << false << true << false << false;
        QTest::newRow("1020 large") << 1020 << 1 << false << true << true << true;
        QTest::newRow("1300 large") << 1300 << 3 << false << true << true << true;
        QTest::newRow("1300 large, sales: no pane") << 1300 << 0 << false << true << true << false;
    }
    void widthClassesShowBarRailOrExtendedRailWithPane()
    {
        QFETCH(int, width);
        QFETCH(int, menu);
        QFETCH(bool, bar);
        QFETCH(bool, rail);
        QFETCH(bool, extendable);
        QFETCH(bool, pane);
        HomeLayout *shell = openShell(width, menu);
        QVERIFY(shell);
        FlexibleLayout *layout = shell_parts::layout(shell);
        QCOMPARE(shell_parts::bottomBar(layout)->isVisible(), bar);
        QCOMPARE(shell_parts::rail(layout)->isVisible(), rail);
        QCOMPARE(shell_parts::rail(layout)->isExtendable(), extendable);
        QCOMPARE(layout->paneShown(), pane);
        // The static flag has to agree with what is on screen, because code outside the shell goes
        // by it when it chooses between pane and route.
        QCOMPARE(AdaptiveLayoutRoute::isLarge(), width >= 1020);
        QCOMPARE(AdaptiveLayoutRoute::selectedMenu(), menu);
        if (pane) {
            // Body 40 %, pane 60 % of the width beside the rail.
            const int beside = width - shell_parts::rail(layout)->width();
            // Two pixels are left for rounding: with 1000 pixels beside the rail, a pane from 598
            // to 602 wide passes.
            QVERIFY(qAbs(shell_parts::pane(layout)->width() - beside * 0.6) <= 2);
        }
    }

    void scaledDeviceSeesAWiderWindow()
    {
        // The class is taken from the width times the scale. Both widths used here lie below 1020
        // and would be medium at scale 1.0; only the factor 1.2 lifts the second one over the
        // limit.
        ShellState::instance()->setUiScale(1.2);
        HomeLayout *shell = openShell(800, 1); // 960 seen: still medium
        QCOMPARE(shell_parts::layout(shell)->widthClass(), WidthClass::Medium);
        m_navigator->window()->resize(860, 700); // 1032 seen: large
        QCoreApplication::processEvents();
        QCOMPARE(shell_parts::layout(shell)->widthClass(), WidthClass::Large);
        ShellState::instance()->setUiScale(1.0);
    }

    void railExtendsOnlyInTheLargeClass()
    {
        HomeLayout *shell = openShell(1300, 1);
        NavigationRail *rail = shell_parts::rail(shell_parts::layout(shell));
        QCOMPARE(rail->width(), NavigationRail::kCollapsedWidth);
        QTest::mouseClick(shell_parts::extendButton(rail), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(rail->width(), NavigationRail::kExtendedWidth);
        // 900 is medium, where the rail cannot be extended. The rail opened a moment ago has to
        // fold up by itself, since the button to do so is hidden there.
        m_navigator->window()->resize(900, 700);
        QCoreApplication::processEvents();
        QCOMPARE(rail->width(), NavigationRail::kCollapsedWidth);
        QVERIFY(!shell_parts::extendButton(rail)->isVisible());
    }

    // Takes away the reports right only, so item 2 is dead while item 4 still works. The same
    // shell is then narrowed to show that its bar switches menus just as the rail does.
    void railAndBarSwitchMenusOnlyWhenEnabled()
    {
        ShellFacts f = adminFacts();
        f.holdsReports = false;
        ShellState::instance()->setFactsSource([f] { return f; });
        HomeLayout *shell = openShell(900, 0);
        NavigationRail *rail = shell_parts::rail(shell_parts::layout(shell));
        // Listens to the signal that tells others of a change. A click in the shell's own rail
        // swaps the body directly and must not raise it, unlike selectedMenuChanged().
        QSignalSpy notified(AdaptiveLayoutRoute::instance(), &AdaptiveLayoutRoute::changed);
        QTest::mouseClick(rail->itemButton(2), Qt::LeftButton);
        QCOMPARE(AdaptiveLayoutRoute::selectedMenu(), 0); // no reports right
        QTest::mouseClick(rail->itemButton(4), Qt::LeftButton);
        QCOMPARE(AdaptiveLayoutRoute::selectedMenu(), 4);
        QCOMPARE(notified.count(), 0); // only the shell changes
        QCOMPARE(shell_parts::layout(shell)->body()->objectName(), QStringLiteral("placeholder-Settings"));

        m_navigator->window()->resize(700, 700);
        QCoreApplication::processEvents();
        QTest::mouseClick(shell_parts::bottomBar(shell_parts::layout(shell))->itemButton(1), Qt::LeftButton);
        QCOMPARE(AdaptiveLayoutRoute::selectedMenu(), 1);
        QCOMPARE(m_navigator->depth(), 1); // the shell's bar does not push routes
    }

    // The sales page is built once and found again after another menu; the settings or a
    // change of width class build it anew.
    void theSalesPageIsKeptWhileAnotherMenuIsShown()
    {
        ShellState::instance()->setFactsSource([] { return adminFacts(); });
        HomeLayout *shell = openShell(900, 0);
        FlexibleLayout *layout = shell_parts::layout(shell);
        NavigationRail *rail = shell_parts::rail(layout);
        // A QPointer turns null when the page is destroyed, so the test can tell a page that is
        // only hidden (kept) from one that is gone.
        const QPointer<QWidget> sales = layout->body();
        QTest::mouseClick(rail->itemButton(3), Qt::LeftButton);
        QCOMPARE(layout->body()->objectName(), QStringLiteral("placeholder-Info"));
        QVERIFY(sales && !sales->isVisible());
        QTest::mouseClick(rail->itemButton(0), Qt::LeftButton);
        // Compares pointers: a new page that looks the same would not do.
        QCOMPARE(layout->body(), sales.data());
        QVERIFY(sales->isVisible());

        QTest::mouseClick(rail->itemButton(4), Qt::LeftButton);
        QTest::mouseClick(rail->itemButton(0), Qt::LeftButton);
        QTRY_VERIFY(!sales); // the settings may have changed how it is built
        const QPointer<QWidget> again = layout->body();

        // Leaves the sales page at medium width and comes back to it at small width. The page kept
        // from the wider class must not be used again, although no settings were opened in
        // between.
        QTest::mouseClick(rail->itemButton(1), Qt::LeftButton);
        m_navigator->window()->resize(700, 700);
        QCoreApplication::processEvents();
        QTest::mouseClick(shell_parts::bottomBar(layout)->itemButton(0), Qt::LeftButton);
        QTRY_VERIFY(!again); // the narrow page is another page
        QVERIFY(layout->body() && layout->body()->isVisible());
    }

    // The wide row adds a page in the pane, which has to be left behind and destroyed in the same
    // way as the body's page.
    void thePagesLeftBehindGoAfterTheFrameWithoutAnotherPaint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("panePage");
        QTest::newRow("rail") << 900 << false;
        QTest::newRow("rail and pane") << 1300 << true;
    }

    // Back to the sales menu, the other menu's page (and the pane's page) is still there when
    // the sales page is painted, and goes afterwards without painting the sales page again
    // (destroyed inside the window, a hidden page still marked its place for a repaint).
    void thePagesLeftBehindGoAfterTheFrameWithoutAnotherPaint()
    {
        QFETCH(int, width);
        QFETCH(bool, panePage);
        HomeLayout *shell = openShell(width, 0);
        FlexibleLayout *layout = shell_parts::layout(shell);
        NavigationRail *rail = shell_parts::rail(layout);
        QWidget *sales = layout->body();
        QTest::mouseClick(rail->itemButton(3), Qt::LeftButton);
        const QPointer<QWidget> info = layout->body();
        QPointer<QWidget> pane;
        if (panePage) {
            pane = namedPage(QStringLiteral("infoPanePage"));
            AdaptiveLayoutRoute::push(info, pane);
            // The pane's page must really have been shown; otherwise its later disappearance would
            // prove nothing.
            QTRY_VERIFY(pane->isVisible());
        }
        QTRY_VERIFY(info->isVisible());
        // The previous shell, replaced by this one, goes first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        QList<bool> leftBehindAtPaint;
        // At each paint of the sales page, notes whether the pages left behind still exist.
        // Without a pane page only info counts, since !panePage makes the second half true.
        EventCounter watch(QEvent::Paint, [&] { leftBehindAtPaint.append(info && (!panePage || pane)); });
        sales->installEventFilter(&watch);
        QTest::mouseClick(rail->itemButton(0), Qt::LeftButton);
        // Hidden at once, destroyed later: both halves of the switch are checked, this one before
        // any event is processed.
        QVERIFY(!info->isVisible());
        QTRY_VERIFY(!leftBehindAtPaint.isEmpty());
        QCOMPARE(leftBehindAtPaint.first(), true);
        QTRY_VERIFY(!info && !pane);
        // A repaint caused by the destruction would still be waiting in the queue. It is delivered
        // here, before the count, so that exactly one paint means there was no second one.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(leftBehindAtPaint.size(), 1);
    }

    // The shell paints itself whole: a menu switch paints nothing of the window beneath it.
    void aMenuSwitchPaintsNothingBeneathTheShell()
    {
        HomeLayout *shell = openShell(1300, 0);
        NavigationRail *rail = shell_parts::rail(shell_parts::layout(shell));
        EventCounter paints(QEvent::Paint);
        QList<QWidget *> beneath;
        // Walks from the layout's parent up to the window and watches each widget on the way, so a
        // paint at any level beneath the shell is counted.
        for (QWidget *w = shell_parts::layout(shell)->parentWidget(); w; w = w->parentWidget()) {
            beneath.append(w);
            w->installEventFilter(&paints);
        }
        EventCounter railPaints(QEvent::Paint);
        rail->installEventFilter(&railPaints);
        // Goes to another menu and back. At 1300 this also brings the pane in and takes it away,
        // so both directions of that change are covered.
        for (int menu : {3, 0}) {
            QTest::mouseClick(rail->itemButton(menu), Qt::LeftButton);
            // Waits until the rail has painted, which shows that the frame came through. Without
            // it the zero below would hold simply because nothing had been painted yet.
            QTRY_VERIFY(railPaints.total() > 0);
            railPaints.clear();
        }
        QCOMPARE(paints.total(), 0);
    }

    // At the wide width another menu shows the side pane, which narrows the body. The kept
    // sales page leaves and comes back at its own width, never laid out in the narrowed
    // body on the way (the real page then built its keypad twice).
    void theKeptSalesPageIsNeverLaidOutInThePanesWidth()
    {
        ShellState::instance()->setFactsSource([] { return adminFacts(); });
        HomeLayout *shell = openShell(1300, 0);
        FlexibleLayout *layout = shell_parts::layout(shell);
        NavigationRail *rail = shell_parts::rail(layout);
        QWidget *sales = layout->body();
        // The sales menu has no pane, so this is the body's full width, the only width the page
        // may ever be given.
        const int width = sales->width();
        QList<int> widths;
        ResizeWatch watch(&widths);
        sales->installEventFilter(&watch);
        QTest::mouseClick(rail->itemButton(3), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!sales->isVisible());
        QTest::mouseClick(rail->itemButton(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(layout->body(), sales);
        QCOMPARE(sales->width(), width);
        // Any resize on the way out or back is in the list, even one put right before the end,
        // which the check of the final width would miss. An empty list is fine as well.
        for (int seen : std::as_const(widths))
            QCOMPARE(seen, width);
    }

    // Begins on menu 2 so that a refused change to sales is visible. The refusal has to leave both
    // the menu and the signal alone, as listeners would otherwise rebuild for a change that did
    // not happen.
    void selectedMenuChangedNeedsAnInvoiceRightForSales()
    {
        HomeLayout *shell = openShell(1300, 2);
        ShellFacts f = adminFacts();
        f.holdsInvoice = false;
        ShellState::instance()->setFactsSource([f] { return f; });
        QSignalSpy notified(AdaptiveLayoutRoute::instance(), &AdaptiveLayoutRoute::changed);
        AdaptiveLayoutRoute::selectedMenuChanged(0);
        QCOMPARE(AdaptiveLayoutRoute::selectedMenu(), 2);
        QCOMPARE(notified.count(), 0);
        // Puts a page into the history, so that finding it empty after the allowed change means
        // the change cleared it.
        AdaptiveLayoutRoute::largePush(nullptr, namedPage("a"));
        ShellState::instance()->setFactsSource([] { return adminFacts(); });
        AdaptiveLayoutRoute::selectedMenuChanged(0);
        QCOMPARE(AdaptiveLayoutRoute::selectedMenu(), 0);
        QVERIFY(AdaptiveLayoutRoute::history().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(!shell_parts::layout(shell)->paneShown());
    }

    void popFromAPageInASheetClosesTheSheetOnly()
    {
        HomeLayout *shell = openShell(700, 1);
        const int depth = m_navigator->depth();
        QWidget *page = namedPage("inSheet");
        ModalLayer *layer = ModalLayer::open(shell, page, {ModalLayer::Placement::Fill});
        QVERIFY(ModalLayer::enclosing(page) == layer);

        // The page passed to pop() tells it where the call comes from. Here that is a sheet, so
        // the sheet closes; taking a route off instead would remove the shell under it.
        AdaptiveLayoutRoute::pop(page);
        QVERIFY(layer->isClosed());
        QCOMPARE(m_navigator->depth(), depth); // the shell route stays
    }

    void paneHistoryStacksFromInsideAndRestartsFromOutside()
    {
        HomeLayout *shell = openShell(1300, 1);
        SecondaryPane *pane = shell_parts::pane(shell_parts::layout(shell));
        // One button serves as both close and back, and its "paneAction" property says which it is
        // now. It is back as soon as the history holds more than one page.
        QToolButton *leading = pane->findChild<QToolButton *>();
        QVERIFY(leading);
        QCOMPARE(leading->property("paneAction").toString(), QStringLiteral("close"));
        QVERIFY(!AdaptiveLayoutRoute::current());

        QWidget *first = namedPage("first");
        // The first argument is the widget the push comes from. The body lies outside the pane, so
        // this starts a history; the next push comes from the page in the pane and is put on top.
        AdaptiveLayoutRoute::push(shell_parts::layout(shell)->body(), first);
        QCoreApplication::processEvents();
        QCOMPARE(pane->shownPage(), first);
        QCOMPARE(leading->property("paneAction").toString(), QStringLiteral("close"));

        QWidget *second = namedPage("second");
        AdaptiveLayoutRoute::push(first, second); // from inside the pane: stacks
        QCoreApplication::processEvents();
        QCOMPARE(AdaptiveLayoutRoute::history().size(), 2);
        QCOMPARE(pane->shownPage(), second);
        QCOMPARE(leading->property("paneAction").toString(), QStringLiteral("back"));

        // The last two arguments are full page (false) and isSecond (true). The push comes from
        // the body and would restart the history, but isSecond makes it stack: 2 pages become 3.
        AdaptiveLayoutRoute::push(shell_parts::layout(shell)->body(), namedPage("third"), false, true);
        QCOMPARE(AdaptiveLayoutRoute::history().size(), 3); // isSecond stacks too

        // Two clicks take the history from 3 to 2 to 1. With one page left the button turns from
        // back into close.
        QTest::mouseClick(leading, Qt::LeftButton); // back
        QCoreApplication::processEvents();
        QCOMPARE(pane->shownPage(), second);
        QTest::mouseClick(leading, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(pane->shownPage(), first);
        QCOMPARE(leading->property("paneAction").toString(), QStringLiteral("close"));

        // Brings the history to 2 again, so that the size of 1 after the next push shows a
        // restart; stacking would have given 3.
        AdaptiveLayoutRoute::push(first, namedPage("again"));
        QWidget *fresh = namedPage("fresh");
        AdaptiveLayoutRoute::push(shell_parts::layout(shell)->body(), fresh); // from the body: restarts
        QCOMPARE(AdaptiveLayoutRoute::history().size(), 1);
        QCOMPARE(AdaptiveLayoutRoute::current()->page.data(), fresh);

        // With a single page the click empties the history and the pane shows nothing, instead of
        // going back to an earlier page.
        QTest::mouseClick(leading, Qt::LeftButton); // close
        QCoreApplication::processEvents();
        QVERIFY(AdaptiveLayoutRoute::history().isEmpty());
        QVERIFY(!pane->shownPage());
    }

    // The signal comes once even though there is nothing to take off, so code waiting for it after
    // a pop() is not left hanging on an empty pane.
    void popOnAnEmptyPaneStillNotifies()
    {
        openShell(1300, 1);
        QSignalSpy notified(AdaptiveLayoutRoute::instance(), &AdaptiveLayoutRoute::changed);
        AdaptiveLayoutRoute::pop();
        QCOMPARE(notified.count(), 1);
        QVERIFY(AdaptiveLayoutRoute::history().isEmpty());
    }

    // Choosing the menu already shown is no change and must not cost the user the open page; only
    // a different menu clears the pane.
    void sameMenuKeepsThePaneAnotherEmptiesIt()
    {
        HomeLayout *shell = openShell(1300, 1);
        AdaptiveLayoutRoute::push(shell_parts::layout(shell)->body(), namedPage("kept"));
        shell_parts::layout(shell)->onDestinationSelected(1, true);
        QCOMPARE(AdaptiveLayoutRoute::history().size(), 1);
        shell_parts::layout(shell)->onDestinationSelected(2, true);
        QVERIFY(AdaptiveLayoutRoute::history().isEmpty());
    }

    // The third argument of push() asks for the full page: the pane then gives its whole area to
    // the page and leaves out its title bar.
    void fullPageFillsThePaneWithoutTitleBar()
    {
        HomeLayout *shell = openShell(1300, 1);
        QWidget *page = namedPage("full");
        AdaptiveLayoutRoute::push(shell_parts::layout(shell)->body(), page, true);
        QCoreApplication::processEvents();
        QVERIFY(!shell_parts::pane(shell_parts::layout(shell))->showsTitleBar());
        QCOMPARE(shell_parts::pane(shell_parts::layout(shell))->shownPage(), page);
    }

    // Narrowing the window leaves the pane's history in place, although the pane itself has no
    // room. A push then goes to the navigator (depth 1 to 2), and pop() takes off that route.
    void shrinkingToSmallPushesRoutesAndKeepsPanePages()
    {
        HomeLayout *shell = openShell(1300, 1);
        AdaptiveLayoutRoute::push(shell_parts::layout(shell)->body(), namedPage("paneKept"));
        m_navigator->window()->resize(700, 700);
        QCoreApplication::processEvents();
        QVERIFY(!AdaptiveLayoutRoute::isLarge());
        QCOMPARE(AdaptiveLayoutRoute::history().size(), 1);
        AdaptiveLayoutRoute::push(shell, namedPage("asRoute"));
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->top()->objectName(), QStringLiteral("asRoute"));
        AdaptiveLayoutRoute::pop();
        QCOMPARE(m_navigator->depth(), 1);
    }

    // In the large class a name that belongs to a menu switches the menu, and another one goes
    // into the pane with its bare builder. An unknown name returns false and leaves the history at
    // 1.
    void pushNamedByWidthClass()
    {
        HomeLayout *shell = openShell(1300, 1);
        QVERIFY(AdaptiveLayoutRoute::pushNamed(shell, "settings"));
        QCOMPARE(AdaptiveLayoutRoute::selectedMenu(), 4); // a menu route switches the menu
        QCOMPARE(m_navigator->depth(), 1);
        QVERIFY(AdaptiveLayoutRoute::pushNamed(shell, "articleForm", {{"title", "x"}}));
        QCOMPARE(AdaptiveLayoutRoute::current()->page->objectName(), QStringLiteral("articleFormBare"));
        QVERIFY(!AdaptiveLayoutRoute::pushNamed(shell, "noSuchRoute"));
        QCOMPARE(AdaptiveLayoutRoute::history().size(), 1);

        // In the medium class there is no pane, so the same two names become routes; "settings" no
        // longer switches the menu and "articleForm" uses its full builder.
        m_navigator->window()->resize(900, 700);
        QCoreApplication::processEvents();
        QVERIFY(AdaptiveLayoutRoute::pushNamed(shell, "settings"));
        QCOMPARE(m_navigator->topName(), QStringLiteral("settings"));
        QVERIFY(AdaptiveLayoutRoute::pushNamed(shell, "articleForm"));
        QCOMPARE(m_navigator->top()->objectName(), QStringLiteral("articleEditRoute"));
    }

    void firstShowConnectsAndAsksForAlertsAndQueueSize()
    {
        // Lets an earlier shell go before the list is cleared, so that what is found afterwards
        // was sent by the new shell.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_sent.clear();
        openShell(1300, 1);
        QTRY_VERIFY(m_connects >= 1); // right after the first frame
        // The texts are compared as a whole, so the order of the keys and the lack of spaces
        // belong to what is checked.
        QTRY_VERIFY(m_sent.contains(R"({"type":"Request","data":"GetAlerts"})"));
        QTRY_VERIFY(m_sent.contains(R"({"type":"Request","data":"GetEfiQueueSize"})"));
    }

    // A bar used on its own asks for updates itself. Only the first e-document service is
    // configured, so its request is sent and the one for despatch advices is not. The absence is
    // checked after the awaited request has arrived, when the bar has done its asking.
    void ownBarAsksForEDocumentsWhenConfigured()
    {
        ShellFacts f = adminFacts();
        f.hasEfakturaAndApi = true;
        ShellState::instance()->setFactsSource([f] { return f; });
        MyNavigation bar(3);
        bar.show();
        QTRY_VERIFY(m_sent.contains(R"({"type":"Request","data":"GetEFakturaUpdate"})"));
        QVERIFY(m_sent.contains(R"({"type":"Request","data":"GetAlerts"})"));
        QVERIFY(!m_sent.contains(R"({"type":"Request","data":"GetEOtpremnicaUpdate"})"));
    }

    // Unlike the bar inside the shell, which only switches menus, this one pushes a route when an
    // item is clicked. The item whose right is missing leaves the depth at 1.
    void ownBarOpensRoutesByRight()
    {
        openShell(900, 3);
        ShellFacts f = adminFacts();
        f.holdsTransactions = false;
        ShellState::instance()->setFactsSource([f] { return f; });
        MyNavigation bar(3);
        bar.show();
        QTest::mouseClick(bar.itemButton(1), Qt::LeftButton);
        QCOMPARE(m_navigator->depth(), 1); // no right: nothing
        QTest::mouseClick(bar.itemButton(4), Qt::LeftButton);
        QCOMPARE(m_navigator->topName(), QStringLiteral("settings"));
        // The navigator is shared, so the route opened here is taken off again.
        m_navigator->pop();
    }

    // The signal belongs to the release, not the press, and only F10 and F12 raise it. The running
    // count goes 0, 1, 2, then stays 2 for F9, rises to 3 from the line edit and 4 from the
    // window, and stays 4 under the sheet.
    void printKeyOnRelease()
    {
        HomeLayout *shell = openShell(900, 0);
        QSignalSpy print(ShellState::instance(), &ShellState::printKeyReleasedInShell);
        QTest::keyPress(shell, Qt::Key_F10);
        QCOMPARE(print.count(), 0);
        QTest::keyRelease(shell, Qt::Key_F10);
        QCOMPARE(print.count(), 1);
        QTest::keyRelease(shell, Qt::Key_F12);
        QCOMPARE(print.count(), 2);
        QTest::keyRelease(shell, Qt::Key_F9);
        QCOMPARE(print.count(), 2);
        // A line edit with the focus takes every key release itself: the shell's still counts.
        auto *field = new QLineEdit(shell);
        field->show();
        field->setFocus();
        QTest::keyRelease(field, Qt::Key_F10);
        QCOMPARE(print.count(), 3);
        // Removes the focused field, so that the next release really meets a window without focus
        // in a child.
        delete field;
        // Nothing has the focus: the window gets the key, and it still counts.
        QTest::keyRelease(shell->window(), Qt::Key_F10);
        QCOMPARE(print.count(), 4);
        // Not while a sheet or dialog stands over the shell.
        auto *content = new QLabel(QStringLiteral("sheet"));
        ModalLayer *layer = ModalLayer::open(shell, content, ModalLayer::Options{});
        QTest::keyRelease(shell->window(), Qt::Key_F10);
        QCOMPARE(print.count(), 4);
        layer->dismiss();
    }

    // The two kinds of cap differ: queue and invoices turn to "10+" at 10, alerts to "9+" above 9.
    // Alerts are added up, so 1 + 2 + 7 = 10 gives "9+" while 9 alone stays "9". The alert colour
    // follows the gravest kind present: criticals first, then warnings, then informations.
    void navigationItems_data()
    {
        QTest::addColumn<int>("tax");
        QTest::addColumn<int>("purchase");
        QTest::addColumn<int>("despatch");
        QTest::addColumn<int>("criticals");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<int>("informations");
        QTest::addColumn<QStringList>("texts"); // badge text per item, "-" none
        QTest::addColumn<QStringList>("colors");
        QTest::newRow("none") << 0 << 0 << 0 << 0 << 0 << 0 << QStringList{"-", "-", "-", "-", "-"}
                              << QStringList{"", "", "", "", ""};
        QTest::newRow("counts capped") << 10 << 12 << 3 << 0 << 0 << 9
                                       << QStringList{"10+", "10+", "-", "9", "-"}
                                       << QStringList{"#f44336", "#4caf50", "", "#03a9f4", ""};
        QTest::newRow("ten alerts") << 1 << 0 << 0 << 1 << 2 << 7 << QStringList{"1", "-", "-", "9+", "-"}
                                    << QStringList{"#f44336", "", "", "#d32f2f", ""};
        QTest::newRow("warnings only") << 0 << 0 << 0 << 0 << 2 << 0 << QStringList{"-", "-", "-", "2", "-"}
                                       << QStringList{"", "", "", "#ffab40", ""};
    }
    void navigationItems()
    {
        QFETCH(int, tax);
        QFETCH(int, purchase);
        QFETCH(int, despatch);
        QFETCH(int, criticals);
        QFETCH(int, warnings);
        QFETCH(int, informations);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, colors);
        ShellFacts f = adminFacts();
        f.hasEfakturaAndApi = f.hasEOtpremnicaAndApi = true;
        f.taxCoreQueueSize = tax;
        f.purchaseInvoicesUnreadCount = purchase;
        f.despatchAdvicesUnreadCount = despatch;
        f.criticalsCount = criticals;
        f.warningsCount = warnings;
        f.informationsCount = informations;
        const auto items = navigation::navigationItems(f, 0);
        for (int i = 0; i < 5; ++i) {
            // A missing badge is written as "-" and its colour as an empty string, so one table
            // can hold both cases.
            QCOMPARE(items[i].badge ? items[i].badge->text : QStringLiteral("-"), texts[i]);
            QCOMPARE(items[i].badge ? items[i].badge->color.name() : QString(), colors[i]);
        }
    }

    // Starts with both counts set but only one service configured: the badge says 4, not 7. Then
    // the rights are taken away one after another, and a count without its right shows no badge
    // however large it is.
    void unreadCountsNeedTheirRightsAndConfiguration()
    {
        ShellFacts f = adminFacts();
        f.purchaseInvoicesUnreadCount = 4;
        f.despatchAdvicesUnreadCount = 3;
        f.hasEfakturaAndApi = true; // despatch advices not configured
        QCOMPARE(navigation::navigationItems(f, 0)[1].badge->text, QStringLiteral("4"));
        f.holdsEInvoiceOverview = false;
        QVERIFY(!navigation::navigationItems(f, 0)[1].badge);
        f.holdsInvoice = false;
        f.taxCoreQueueSize = 5;
        QVERIFY(!navigation::navigationItems(f, 1)[0].badge);
    }

    // Default facts mean no cashier. Items 3 and 4 stay usable all the same, so the settings can
    // be reached before anyone signs in.
    void rightsColourAndEnableItems()
    {
        ShellFacts none; // nobody signed in
        const auto items = navigation::navigationItems(none, 3);
        QVERIFY(!items[0].enabled && !items[1].enabled && !items[2].enabled);
        QVERIFY(items[4].enabled);
        // An empty colour leaves the choice to the bar. A disabled item, in contrast, carries the
        // theme's disabled colour itself.
        QVERIFY(!items[3].color); // selected: the bar colours it
        QVERIFY(items[3].enabled);
        QCOMPARE(items[0].color, std::optional<QColor>(theme::disabledColor()));
    }

    void settingsBadgeFollowsTheFiscalProcessor_data()
    {
        QTest::addColumn<FactsSetup>("state"); // the fiscal processor as the shell knows it
        QTest::addColumn<QString>("color");    // empty: no badge
        // Makes a function that sets only the processor's state, so most rows need one word. The
        // last two rows write theirs out because they set a second fact as well.
        const auto processor = [](const char *state) {
            return FactsSetup([state](ShellFacts &f) { f.lpfrState = QString::fromLatin1(state); });
        };
        QTest::newRow("pin required") << processor("PinRequired") << "#ffab40";
        QTest::newRow("stopped") << processor("Stopped") << "#9e9e9e";
        QTest::newRow("failed") << processor("Failed") << "#000000";
        QTest::newRow("no card") << processor("SmartCardNotPresent") << "#f44336";
        QTest::newRow("offline") << processor("RunningOffline") << "#448aff";
        QTest::newRow("running") << processor("Running") << "";
        // "PinRequired" alone gives a badge in the first row. Repeating it here and in the next
        // row shows that cloud mode and the virtual processor each suppress it.
        QTest::newRow("cloud") << FactsSetup([](ShellFacts &f) {
            f.lpfrState = QStringLiteral("PinRequired");
            f.isCloud = true;
        }) << "";
        QTest::newRow("virtual processor") << FactsSetup([](ShellFacts &f) {
            f.lpfrState = QStringLiteral("PinRequired");
            f.vpfrEnabled = true;
        }) << "";
    }
    void settingsBadgeFollowsTheFiscalProcessor()
    {
        QFETCH(FactsSetup, state);
        QFETCH(QString, color);
        ShellFacts f = adminFacts();
        state(f);
        const auto badge = navigation::navigationItems(f, 0)[4].badge;
        QCOMPARE(badge ? badge->color.name() : QString(), color);
        // The badge carries a single blank, since it signals a state by its colour and has no
        // number to show.
        if (badge)
            QCOMPARE(badge->text, QStringLiteral(" "));
    }

    void badgesFollowTheState()
    {
        HomeLayout *shell = openShell(900, 1);
        NavItemButton *info = shell_parts::rail(shell_parts::layout(shell))->itemButton(3);
        QVERIFY(!info->shownBadge());
        ShellFacts f = adminFacts();
        f.warningsCount = 3;
        ShellState::instance()->setFactsSource([f] { return f; });
        // Read straight after the new source is set, with no events processed: the rail has to
        // take over the items within that call.
        QCOMPARE(info->shownBadge()->text, QStringLiteral("3"));
    }

    // The shell gives the items again on every change of the state (every line added to
    // the bill); only an item that changed is repainted.
    void railItemsRepaintOnlyWhenTheyChange()
    {
        HomeLayout *shell = openShell(900, 1);
        NavigationRail *rail = shell_parts::rail(shell_parts::layout(shell));
        EventCounter paints(QEvent::Paint);
        for (int i = 0; i < navigation::kMenuCount; ++i)
            rail->itemButton(i)->installEventFilter(&paints);
        // Whatever the opening left to paint (its first frame starts more work) is painted
        // first.
        for (int settle = 0; settle < 2; ++settle) {
            // Asks for a paint that is sure to come and waits for it. Once it has arrived, other
            // paints still pending from the opening have come with it, and the counter can be
            // cleared.
            rail->itemButton(3)->update();
            QTRY_VERIFY(paints.count(rail->itemButton(3)) > 0);
            paints.clear();
        }

        // The facts are equal to the old ones but come from a new source, so the items are handed
        // out again without any difference between them.
        ShellState::instance()->setFactsSource([] { return adminFacts(); });
        // One item repainted on purpose: the others, had they been marked, paint with it.
        rail->itemButton(3)->update();
        QTRY_VERIFY(paints.count(rail->itemButton(3)) > 0);
        for (int i : {0, 1, 2, 4})
            QCOMPARE(paints.count(rail->itemButton(i)), 0);

        ShellFacts f = adminFacts();
        f.warningsCount = 3;
        ShellState::instance()->setFactsSource([f] { return f; });
        // Taken after the change and still correct, because update() only marks the item and the
        // paint follows when events run.
        const int before = paints.count(rail->itemButton(3));
        QTRY_VERIFY(paints.count(rail->itemButton(3)) > before);
        QCOMPARE(rail->itemButton(3)->shownBadge()->text, QStringLiteral("3"));
    }

    void placeholdersCoverEveryLaterScreen()
    {
        QVERIFY(ScreenCatalog().placeholders().contains(screens::kTransactions));
        // The page is made without a parent, so the test deletes it. It has to contain a
        // navigation bar of its own, as it stands outside the shell that would otherwise provide
        // one.
        QWidget *page = ScreenCatalog().create(screens::kReports, ScreenArgs{2, {}});
        QVERIFY(page->findChild<MyNavigation *>());
        delete page;
    }
};

QTEST_MAIN(TstShellLayout)
#include "tst_shell_layout.moc"
