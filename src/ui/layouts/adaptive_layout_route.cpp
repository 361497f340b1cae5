#include "layouts/adaptive_layout_route.h"

AdaptiveLayoutRoute *AdaptiveLayoutRoute::instance()
{
    static AdaptiveLayoutRoute *route = new AdaptiveLayoutRoute; // lives for the process
    return route;
}

void AdaptiveLayoutRoute::setLarge(bool large)
{
    auto *self = instance();
    if (self->m_isLarge == large)
        return;
    self->m_isLarge = large;
    Q_EMIT self->changed();
}

void AdaptiveLayoutRoute::setSelectedMenu(int menu)
{
    auto *self = instance();
    if (self->m_selectedMenu == menu)
        return;
    self->m_selectedMenu = menu;
    Q_EMIT self->selectedMenuChanged(menu);
    Q_EMIT self->changed();
}

void AdaptiveLayoutRoute::setRootNavigator(std::function<void(QWidget *)> pushRoute)
{
    instance()->m_pushRoute = std::move(pushRoute);
}

void AdaptiveLayoutRoute::push(QWidget *page, bool fullPage, bool isSecond)
{
    auto *self = instance();
    if (!page)
        return;
    if (self->m_isLarge) {
        if (!isSecond)
            self->m_history.clear();
        self->m_history.append({page, fullPage});
        Q_EMIT self->changed();
    } else if (self->m_pushRoute) {
        self->m_pushRoute(page);
    }
}
