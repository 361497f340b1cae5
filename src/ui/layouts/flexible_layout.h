// The adaptive arrangement of the shell: by the width class of the window a bottom bar
// (small), a collapsed rail (medium) or an extendable rail with the secondary pane beside
// the menu's page (large, outside the sales menu).
#pragma once

#include "ui/screens/sales/sales_parts.h"
#include "ui/screens/screen_factories.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MyNavigation;
class NavigationRail;
class QHBoxLayout;
class SecondaryPane;

enum class WidthClass { Small, Medium, Large };

class FlexibleLayout : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMediumFrom = 750;
    static constexpr int kLargeFrom = 1020;
    static WidthClass widthClassFor(double logicalWidth);

    // sales: what the sales menu's page is built with; without a state the menu shows its
    // plain page; screens: the other menus' pages (plain pages without a catalog).
    explicit FlexibleLayout(std::optional<int> selectedIndex, sales::Parts sales = {}, ScreenCatalogPtr screens = {},
                            QWidget *parent = nullptr);

    WidthClass widthClass() const { return m_class; }
    bool railExtended() const { return m_railExtended; }
    // Its parts: "navigationRail", "bottomBar" and the pane (AdaptiveLayoutRoute::kPaneObjectName).
    QWidget *body() const { return m_body; }
    bool paneShown() const;

    // A choice in the rail or the bar: only an enabled destination switches the menu.
    void onDestinationSelected(int index, bool enabled);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    void refreshItems();
    QWidget *buildBody();

    std::optional<int> m_selectedIndex;
    sales::Parts m_sales;
    ScreenCatalogPtr m_screens;
    WidthClass m_class = WidthClass::Small;
    bool m_railExtended = false;
    bool m_firstShown = false;
    bool m_firstPainted = false;

    QHBoxLayout *m_row;
    NavigationRail *m_rail;
    QWidget *m_bodyHost;
    QPointer<QWidget> m_body;
    int m_bodyMenu = -1;
    bool m_bodyNarrow = false;
    // The sales page while another menu is shown (hidden, still a child of the body host).
    QPointer<QWidget> m_keptSales;
    bool m_keptSalesNarrow = false;
    static constexpr int kSettingsMenu = 4;
    SecondaryPane *m_pane;
    MyNavigation *m_bar;
};
