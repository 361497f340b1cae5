// The navigation object: which menu the shell shows, whether the window is in its large
// width class, and the history of the secondary pane. The adaptive shell fills and reads it.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class AdaptiveLayoutRoute : public QObject
{
    Q_OBJECT
public:
    struct PanePage
    {
        QPointer<QWidget> page;
        bool fullPage = false;
    };

    static AdaptiveLayoutRoute *instance();

    // True while the shell lays itself out in its large width class (from 1020 pixels).
    static bool isLarge() { return instance()->m_isLarge; }
    static void setLarge(bool large);
    // The shell's current menu; 0 is the sales menu.
    static int selectedMenu() { return instance()->m_selectedMenu; }
    static void setSelectedMenu(int menu);
    static const QList<PanePage> &history() { return instance()->m_history; }

    // Large windows: appends the page to the pane history (emptying it first unless
    // isSecond) and shows it in the pane. Otherwise the page becomes a full-screen route
    // of the root navigator, set with setRootNavigator.
    static void push(QWidget *page, bool fullPage = false, bool isSecond = false);
    static void setRootNavigator(std::function<void(QWidget *)> pushRoute);

Q_SIGNALS:
    void changed();
    void selectedMenuChanged(int menu);

private:
    AdaptiveLayoutRoute() = default;

    bool m_isLarge = false;
    int m_selectedMenu = 0;
    QList<PanePage> m_history;
    std::function<void(QWidget *)> m_pushRoute;
};
