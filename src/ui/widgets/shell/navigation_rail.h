// The shell's side navigation on medium and large windows: the logo, the five destinations
// as icons and, when extendable, an arrow at the bottom that shows the labels beside them.
#pragma once

#include "ui/widgets/shell/navigation_items.h"

#include <QList>
#include <QWidget>

class NavItemButton;
class QLabel;
class QToolButton;
class QVBoxLayout;

class NavigationRail : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCollapsedWidth = 72;
    static constexpr int kExtendedWidth = 192;

    explicit NavigationRail(QWidget *parent = nullptr);

    void setExtendable(bool extendable);
    bool isExtendable() const { return m_extendable; }
    void setExtended(bool extended);
    bool isExtended() const { return m_extended; }
    void setItems(const QList<NavItem> &items, int selected);

    NavItemButton *itemButton(int index) const;
    // The button that extends the rail is "railExtend".

Q_SIGNALS:
    void destinationSelected(int index, bool enabled);
    void extendToggled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyShape();

    QLabel *m_logo;
    QList<NavItemButton *> m_buttons;
    QToolButton *m_extendButton;
    bool m_extendable = false;
    bool m_extended = false;
};
