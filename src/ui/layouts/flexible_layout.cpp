#include "ui/layouts/flexible_layout.h"

#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/secondary_pane.h"
#include "ui/layouts/shell_state.h"
#include "ui/screens/sales/sales_screens.h"
#include "ui/screens/screen_factories.h"
#include "ui/utils/app_version_gate.h"
#include "ui/utils/retire_widget.h"
#include "core/platform/async_utils.h"
#include "ui/utils/theme.h"
#include "ui/widgets/shell/my_navigation.h"
#include "ui/widgets/shell/navigation_rail.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool &gateScheduled()
{
    static bool scheduled = false;
    return scheduled;
}

} // namespace

WidthClass FlexibleLayout::widthClassFor(double logicalWidth)
{
    if (logicalWidth < kMediumFrom)
        return WidthClass::Small;
    if (logicalWidth < kLargeFrom)
        return WidthClass::Medium;
    return WidthClass::Large;
}

FlexibleLayout::FlexibleLayout(std::optional<int> selectedIndex, sales::Parts sales, ScreenCatalogPtr screens,
                               QWidget *parent)
    : QWidget(parent)
    , m_selectedIndex(selectedIndex)
    , m_sales(std::move(sales))
    , m_screens(std::move(screens))
    , m_row(new QHBoxLayout)
    , m_rail(new NavigationRail(this))
    , m_bodyHost(new QWidget(this))
    , m_pane(new SecondaryPane(this))
    , m_bar(new MyNavigation(AdaptiveLayoutRoute::selectedMenu(),
                             [this](int index) {
                                 const auto items = navigation::navigationItems(
                                     ShellState::instance()->facts(), AdaptiveLayoutRoute::selectedMenu());
                                 onDestinationSelected(index, items.value(index).enabled);
                             },
                             this))
{
    setObjectName(QStringLiteral("flexibleLayout"));
    // It fills itself whole, so the window beneath is not filled first on every frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bar->setObjectName(QStringLiteral("bottomBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    column->addLayout(m_row, 1);
    column->addWidget(m_bar);

    auto *bodyColumn = new QVBoxLayout(m_bodyHost);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyHost->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_rail);
    m_row->addWidget(m_bodyHost, 2);
    m_row->addWidget(m_pane, 3);
    m_pane->hide();

    connect(m_rail, &NavigationRail::destinationSelected, this, &FlexibleLayout::onDestinationSelected);
    connect(m_rail, &NavigationRail::extendToggled, this, [this] {
        m_railExtended = !m_railExtended;
        relayout();
    });
    connect(AdaptiveLayoutRoute::instance(), &AdaptiveLayoutRoute::changed, this, &FlexibleLayout::relayout);
    connect(ShellState::instance(), &ShellState::changed, this, &FlexibleLayout::refreshItems);
    connect(ShellState::instance(), &ShellState::scaleChanged, this, &FlexibleLayout::relayout);
}

bool FlexibleLayout::paneShown() const
{
    return !m_pane->isHidden();
}

void FlexibleLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    AdaptiveLayoutRoute::setSelectedMenu(m_selectedIndex.value_or(0));
    relayout();
}

void FlexibleLayout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), theme::surface());
    if (m_firstPainted)
        return;
    m_firstPainted = true;
    // The link is opened right after the first frame: making it loads the TLS library,
    // which the cashier should not wait for before seeing the shell.
    QTimer::singleShot(0, this, [this] { shell::sendFirstRequests(this, true); });
    if (gateScheduled())
        return;
    gateScheduled() = true;
    // After the first frame, and only while this shell is still shown.
    QTimer::singleShot(0, this, [self = QPointer<FlexibleLayout>(this)] {
        if (self && self->isVisible())
            async::startDetached(checkAppVersionGate(self, true), QStringLiteral("App-version check"));
    });
}

void FlexibleLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FlexibleLayout::onDestinationSelected(int index, bool enabled)
{
    if (!enabled)
        return;
    // The shell alone changes: nobody else is told.
    AdaptiveLayoutRoute::setSelectedMenu(index);
    relayout();
}

QWidget *FlexibleLayout::buildBody()
{
    ScreenArgs args;
    args.ownBottomBarIndex = -1;
    switch (AdaptiveLayoutRoute::selectedMenu()) {
    case 0: {
        const QString page = m_class == WidthClass::Small ? screens::kHomePage : screens::kStandardLayout;
        if (m_sales.state)
            return sales::createSalesPage(page, m_sales);
        return screens::create(m_screens.get(), page, args);
    }
    case 1:
        return screens::create(m_screens.get(), screens::kTransactions, args);
    case 2:
        return screens::create(m_screens.get(), screens::kReports, args);
    case 3:
        return screens::create(m_screens.get(), screens::kInfo, args);
    case 4:
        return screens::create(m_screens.get(), screens::kSettings, args);
    default:
        return new QWidget;
    }
}

void FlexibleLayout::refreshItems()
{
    const int menu = AdaptiveLayoutRoute::selectedMenu();
    const QList<NavItem> items = navigation::navigationItems(ShellState::instance()->facts(), menu);
    m_rail->setItems(items, menu);
    m_bar->setSelectedIndex(menu);
}

void FlexibleLayout::relayout()
{
    m_class = widthClassFor(width() * ShellState::instance()->uiScale());
    AdaptiveLayoutRoute::setLarge(m_class == WidthClass::Large);
    const int menu = AdaptiveLayoutRoute::selectedMenu();

    // The menu's page is made anew when the menu changes, and when the sales menu moves
    // between its narrow page and its wide host. The sales page is the exception: the
    // cashier comes back to it all day, so it is kept while another menu is shown, except
    // the settings, whose forms change how it is built.
    const bool narrow = m_class == WidthClass::Small;
    const bool swap = !m_body || m_bodyMenu != menu || (menu == 0 && m_bodyNarrow != narrow);
    if (swap && m_body) {
        m_body->hide();
        m_bodyHost->layout()->removeWidget(m_body);
        if (m_bodyMenu == 0 && menu != 0 && menu != kSettingsMenu) {
            m_keptSales = m_body;
            m_keptSalesNarrow = m_bodyNarrow;
        } else
            retireAfterFrame(m_body);
        m_body = nullptr;
    }

    // The frame changes while no page stands in the body: showing a widget lays out its
    // parents at once, so a page still (or already) there would be laid out once in the
    // other width (the sales page then builds its keypad twice).
    m_rail->setVisible(m_class != WidthClass::Small);
    m_rail->setExtendable(m_class == WidthClass::Large);
    m_rail->setExtended(m_class == WidthClass::Large && m_railExtended);
    m_bar->setVisible(m_class == WidthClass::Small);
    const bool showPane = m_class == WidthClass::Large && menu != 0;
    m_pane->setVisible(showPane);
    m_row->setStretchFactor(m_bodyHost, showPane ? 2 : 1);

    if (swap) {
        if (m_keptSales && (menu == kSettingsMenu || (menu == 0 && m_keptSalesNarrow != narrow))) {
            retireAfterFrame(m_keptSales);
            m_keptSales = nullptr;
        }
        if (menu == 0 && m_keptSales) {
            m_body = m_keptSales;
            m_keptSales = nullptr;
        } else {
            m_body = buildBody();
            m_body->setParent(m_bodyHost);
        }
        m_bodyHost->layout()->addWidget(m_body);
        m_body->show();
        m_bodyMenu = menu;
        m_bodyNarrow = narrow;
    }

    if (showPane)
        m_pane->sync();
    refreshItems();
}
