/*
 * Builds a tab bar over a stack of pages and keeps both on the same index. The set of tabs is
 * fixed in the constructor from the preferences, so a change of the entry form's visibility needs
 * a new host to add or drop the positions tab. The arrow stores the new choice first and then
 * signals it, and StandardLayout answers by arranging its boxes again. refreshHeader rereads the
 * preferences each time, on a tab change, a click and a resize.
 */
#include "ui/screens/sales/tabs_container.h"

#include "core/localization/localization.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/services/data_service.h"
#include "core/platform/async_utils.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/sales/articles_list.h"
#include "ui/screens/sales/sales_geometry.h"
#include "ui/screens/horeca/horeca_positions.h"
#include "ui/screens/sales/sales_parts.h"
#include "ui/screens/sales/sales_prefs.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

TabsContainer::TabsContainer(const sales::Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_arrow(new QToolButton(this))
    , m_tabs(new QTabBar(this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("tabsContainer"));
    m_showInputBill = sales_prefs::showInputBill();
    // The positions get a tab here only while the entry form is hidden.
    m_positionsTab = sales_prefs::horeca() && !m_showInputBill;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    m_header = header;
    header->setSpacing(4);
    m_arrow->setObjectName(QStringLiteral("collapseArrow"));
    m_arrow->setAutoRaise(true);
    m_arrow->setFixedSize(theme::kTouchTarget, 40);
    m_arrow->setIconSize(QSize(24, 24));
    // Without focus on click, the arrow and the tabs leave the keyboard focus where it was.
    m_arrow->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_arrow);
    m_tabs->setObjectName(QStringLiteral("salesTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->addTab(l10n::tr(QStringLiteral("mostCommon")));
    m_tabs->addTab(l10n::tr(QStringLiteral("list")));
    if (m_positionsTab)
        m_tabs->addTab(l10n::tr(QStringLiteral("openAccountsTab")));
    header->addWidget(m_tabs, 1);
    column->addLayout(header);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);

    m_pages->setObjectName(QStringLiteral("salesTabPages"));
    // Pages go in the same order as the tabs above, because the tab index is used directly as the
    // page index.
    m_pages->addWidget(sales::createTileGrid(parts, m_pages));
    ArticlesList::Options list;
    list.forSale = true;
    DataService *state = parts.state;
    // The lambda holds the state pointer and not the parts, a reference that may be gone when an
    // article is saved later; the state must outlive the list.
    list.onArticleSaved = [state](const Article &article) { sales::addNewArticle(state, article); };
    m_pages->addWidget(new ArticlesList(state, std::move(list), m_pages));
    if (m_positionsTab) {
        QWidget *positions = new HorecaPositions(*parts.state, false, m_pages);
        if (positions->objectName().isEmpty())
            positions->setObjectName(QStringLiteral("positionsPage"));
        m_pages->addWidget(positions);
    }
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_tabs, &QTabBar::currentChanged, this, &TabsContainer::refreshHeader);
    const std::optional<long long> stored = sales_prefs::homeTabIndex();
    // The stored index counts from 1: 2 opens the list, and 3 without a positions tab is clamped
    // to the list too.
    m_tabs->setCurrentIndex(sales_geometry::tabHostStartTab(stored.has_value(), stored.value_or(1), tabCount()));
    // currentChanged is not emitted when the start tab is already current, so the page is set
    // directly.
    m_pages->setCurrentIndex(m_tabs->currentIndex());

    connect(m_arrow, &QToolButton::clicked, this, [this] {
        m_showInputBill = !m_showInputBill;
        // This must come before refreshHeader, which reads the preference back into
        // m_showInputBill, and before the signal, whose receiver reads it as well.
        sales_prefs::setShowInputBill(m_showInputBill);
        refreshHeader();
        Q_EMIT entryFormToggled();
    });
    refreshHeader();
}

void TabsContainer::reserveHeaderEnd(int width)
{
    m_header->setContentsMargins(0, 0, width, 0);
}

int TabsContainer::tabCount() const
{
    return m_tabs->count();
}

void TabsContainer::refreshHeader()
{
    m_showInputBill = sales_prefs::showInputBill();
    // The window can still change after construction, so resizeEvent runs this check again; a host
    // with no parent yet is its own window.
    const bool arrow = sales_prefs::expandableOnLarge()
                       && (AdaptiveLayoutRoute::isLarge() || window()->width() >= 750);
    m_arrow->setVisible(arrow);
    m_arrow->setIcon(kit::icon(m_showInputBill ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                               theme::onSurface(), 24));
    m_arrow->setProperty("pointsLeft", m_showInputBill);
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabTextColor(i, i == m_tabs->currentIndex() ? theme::primary() : QColor(Qt::black));
}

void TabsContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pages get a fixed height from the host's own: 552 for a host 600 high.
    m_pages->setFixedHeight(int(sales_geometry::tabPagesHeight(height())));
    refreshHeader();
}
