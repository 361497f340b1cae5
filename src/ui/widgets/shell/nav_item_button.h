// One navigation item as the bar and the rails draw it: the icon (in a tinted pill when
// selected), the label, and a round badge that fades in and out.
#pragma once

#include "ui/widgets/shell/navigation_items.h"

#include <QAbstractButton>
#include <QVariantAnimation>

class NavItemButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Shape {
        BarItem,      // icon over a small label
        RailIcon,     // icon only (the label is the tooltip)
        RailExtended, // icon with the label beside it
    };

    NavItemButton(Shape shape, QWidget *parent = nullptr);

    void setItem(const NavItem &item, bool selected);
    const NavItem &item() const { return m_item; }
    bool isSelectedItem() const { return m_selected; }
    // The badge as shown (kept while it fades out); none when there is none.
    std::optional<NavBadge> shownBadge() const;
    void setShape(Shape shape);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    NavItem m_item;
    bool m_hasItem = false;
    bool m_selected = false;
    std::optional<NavBadge> m_badge; // the last one shown, also while fading out
    qreal m_badgeOpacity = 0;
    QVariantAnimation m_fade;
};
