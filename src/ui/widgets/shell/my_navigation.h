// The bottom navigation bar of the five menus. The shell shows it on small windows; the
// info, reports, transactions and settings pages show it at their bottom when they are
// opened as routes. Without a tap handler a tap opens the item's named route.
#pragma once

#include "ui/widgets/shell/navigation_items.h"

#include <QList>
#include <QWidget>

#include <functional>

class NavItemButton;

class MyNavigation : public QWidget
{
    Q_OBJECT
public:
    explicit MyNavigation(int selectedIndex, std::function<void(int)> onTap = {},
                          QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    NavItemButton *itemButton(int index) const;

    // The default tap: opens the item's route on the root navigator when the cashier may.
    static void onIconSelect(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    int m_selectedIndex;
    std::function<void(int)> m_onTap;
    QList<NavItemButton *> m_buttons;
    bool m_shownOnce = false;
};

namespace shell {
// What the shell and every bar do when they first show: open the link and, a moment later,
// ask for alerts (and queue sizes or unread e-documents). The requests are dropped when the
// link is not up yet.
void sendFirstRequests(QObject *owner, bool shellRequests);
} // namespace shell
