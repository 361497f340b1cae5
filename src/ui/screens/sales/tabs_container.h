// The tab host of the medium and large sales screen: the tile grid, the article list and,
// with HoReCa on and the entry form hidden, the table positions; in the expandable layout
// an arrow before the tabs shows or hides the entry form.
#pragma once

#include "ui/screens/sales/sales_parts.h"

#include <QWidget>

class QStackedWidget;
class QTabBar;
class QToolButton;

class TabsContainer : public QWidget
{
    Q_OBJECT
public:
    // Parts: "collapseArrow", "salesTabs", "salesTabPages"; the pages "tilesPage" (or the
    // installed grid), "articlesList", "positionsPage".
    explicit TabsContainer(const sales::Parts &parts, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }
    int tabCount() const;
    bool hasPositionsTab() const { return m_positionsTab; }
    // Room kept free at the header's end, for a control the host lays over it.
    void reserveHeaderEnd(int width);

Q_SIGNALS:
    // The arrow showed or hid the entry form (the preference holds the new choice).
    void entryFormToggled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshHeader();

    bool m_showInputBill = true;
    bool m_positionsTab = false;
    QToolButton *m_arrow;
    QLayout *m_header = nullptr;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
};
