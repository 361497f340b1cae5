// The navigation object: which menu the shell shows, whether the window is in its large
// width class, and the history of the secondary pane. On large windows pages open in the
// pane beside the menu's page; elsewhere they open as routes of the root navigator. Every
// screen that opens a detail page goes through push/pushNamed and closes it with pop.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

class AdaptiveLayoutRoute : public QObject
{
    Q_OBJECT
public:
    // One page of the pane history. The route owns the page while it is in the history.
    struct LargeRouteData
    {
        QPointer<QWidget> page;
        bool fullPage = false; // fills the pane without the pane's title bar
    };
    using PanePage = LargeRouteData;

    // The object name of the pane's slot container: a push from inside it stacks.
    static inline const QString kPaneObjectName = QStringLiteral("secondaryPane");

    static AdaptiveLayoutRoute *instance();

    // True while the shell lays itself out in its large width class (from 1020 pixels). Set
    // by the shell at every layout; it does not notify.
    static bool isLarge() { return instance()->m_isLarge; }
    static void setLarge(bool large);
    // The shell's menu: 0 sales, 1 transactions, 2 reports, 3 info, 4 settings.
    static int selectedMenu() { return instance()->m_selectedMenu; }
    // Another menu empties the pane; the same menu keeps it. Does not notify: the shell that
    // calls it lays itself out again.
    static void setSelectedMenu(int menu);
    static const QList<LargeRouteData> &history() { return instance()->m_history; }
    // The page the pane shows: the last record, nothing when the history is empty.
    static std::optional<LargeRouteData> current();
    // Route name of each menu → its index, in menu order.
    static const QList<QPair<QString, int>> &menuItems();

    // Opens a page: into the pane on large windows, else as a route. The context is the
    // widget the call comes from; a call from inside the pane (or with isSecond) stacks on
    // the pane, any other replaces what it shows.
    static void push(QWidget *context, QWidget *page, bool fullPage = false, bool isSecond = false);
    static void push(QWidget *page, bool fullPage = false, bool isSecond = false);
    static void largePush(QWidget *context, QWidget *page, bool fullPage = false,
                          bool isSecond = false);
    // Closes the front page: the pane's last page on large windows, else the top route.
    static void pop(QWidget *context = nullptr);
    // Opens a route by name: on large windows a menu name switches the menu and any other
    // route goes into the pane. Returns false when nothing could be opened (reported).
    static bool pushNamed(QWidget *context, const QString &name, const QVariantMap &arguments = {});
    // Switches the shell's menu from outside the shell. The sales menu needs a signed-in
    // cashier with a right of the area "invoice"; refused, nothing changes.
    static void selectedMenuChanged(int menu);
    static void cleanHistory();
    static void updateClients();

    // The leading button of a pane page's title bar: a back arrow that pops while the pane
    // holds more than one page, else a close button that empties the pane. It follows the
    // history by itself.
    static QToolButton *backButton(QWidget *parent);

    // Where pages go when they are not shown in the pane. Unset: the root navigator.
    static void setRootNavigator(std::function<void(QWidget *)> pushRoute);
    // Whether the signed-in cashier may open the sales menu; by default the signed-in
    // cashier's rights of the area "invoice" (tests replace it).
    static void setSalesMenuAllowed(std::function<bool()> allowed);

    // True when the widget lies inside the pane (not counting dialogs and other windows).
    static bool isInsidePane(const QWidget *widget);

Q_SIGNALS:
    void changed();

private:
    AdaptiveLayoutRoute() = default;
    void clearHistory();
    void appendPage(QWidget *page, bool fullPage);

    bool m_isLarge = false;
    int m_selectedMenu = 0;
    QList<LargeRouteData> m_history;
    std::function<void(QWidget *)> m_pushRoute;
    std::function<bool()> m_salesAllowed;
};
