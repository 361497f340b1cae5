/*
 * Routes page changes to one of two places, depending on m_isLarge. In the large layout pages form
 * a stack in m_history, and the changed() signal tells listeners to read it again; otherwise pages
 * go to the installed push function or the root navigator. The state sits in one shared instance
 * that the static methods reach through instance(). clearHistory() and appendPage() alter the
 * stack without announcing it at once, so their callers emit changed() through updateClients()
 * where listeners must follow.
 */
#include "ui/layouts/adaptive_layout_route.h"

#include "ui/dialogs/modal_layer.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/platform/async_utils.h"
#include "ui/utils/retire_widget.h"
#include "ui/utils/theme.h"

#include <QToolButton>

AdaptiveLayoutRoute *AdaptiveLayoutRoute::instance()
{
    static AdaptiveLayoutRoute *route = new AdaptiveLayoutRoute; // lives for the process
    return route;
}

void AdaptiveLayoutRoute::setLarge(bool large)
{
    instance()->m_isLarge = large;
}

std::optional<AdaptiveLayoutRoute::LargeRouteData> AdaptiveLayoutRoute::current()
{
    const auto &h = instance()->m_history;
    if (h.isEmpty())
        return std::nullopt;
    return h.last();
}

const QList<QPair<QString, int>> &AdaptiveLayoutRoute::menuItems()
{
    static const QList<QPair<QString, int>> items = {
        {QString(), 0},
        {QStringLiteral("transactions"), 1},
        {QStringLiteral("reports"), 2},
        {QStringLiteral("info"), 3},
        {QStringLiteral("settings"), 4},
    };
    return items;
}

void AdaptiveLayoutRoute::clearHistory()
{
    // The history is emptied before the pages are retired, so when they are destroyed later their
    // handlers find nothing to remove and emit nothing.
    const QList<LargeRouteData> old = std::exchange(m_history, {});
    for (const LargeRouteData &record : old)
        retireAfterFrame(record.page);
}

void AdaptiveLayoutRoute::appendPage(QWidget *page, bool fullPage)
{
    m_history.append({page, fullPage});
    // A page that closes itself by deletion leaves the history.
    connect(page, &QObject::destroyed, this, [this, page] {
        const qsizetype before = m_history.size();
        // QPointers are already cleared when destroyed() is emitted, so a null entry counts as the
        // page; the raw pointer is only compared, never dereferenced. The size check keeps quiet
        // about pages that pop() or clearHistory() took out earlier.
        m_history.removeIf([page](const LargeRouteData &r) { return r.page.isNull() || r.page.data() == page; });
        if (m_history.size() != before)
            Q_EMIT changed();
    });
}

void AdaptiveLayoutRoute::setSelectedMenu(int menu)
{
    auto *self = instance();
    // Setting the same menu again keeps its open pages. Unlike selectedMenuChanged(), this neither
    // checks rights nor emits changed().
    if (self->m_selectedMenu == menu)
        return;
    self->m_selectedMenu = menu;
    self->clearHistory();
}

void AdaptiveLayoutRoute::setRootNavigator(std::function<void(QWidget *)> pushRoute)
{
    instance()->m_pushRoute = std::move(pushRoute);
}

void AdaptiveLayoutRoute::setSalesMenuAllowed(std::function<bool()> allowed)
{
    instance()->m_salesAllowed = std::move(allowed);
}

bool AdaptiveLayoutRoute::isInsidePane(const QWidget *widget)
{
    // The window itself is still tested, then the walk stops, so a dialog's parent window is not
    // searched. A null widget counts as outside the pane.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->objectName() == kPaneObjectName)
            return true;
    return false;
}

void AdaptiveLayoutRoute::push(QWidget *context, QWidget *page, bool fullPage, bool isSecond)
{
    auto *self = instance();
    if (!page)
        return;
    if (self->m_isLarge) {
        largePush(context, page, fullPage, isSecond);
    } else if (self->m_pushRoute) {
        self->m_pushRoute(page);
    } else if (Navigator *navigator = Navigator::root()) {
        navigator->push(page);
    } else {
        // Nobody has taken the page over at this point, so it is deleted here.
        page->deleteLater();
        async::reportError(QStringLiteral("Opening a page"), QStringLiteral("no navigator"));
    }
}

void AdaptiveLayoutRoute::push(QWidget *page, bool fullPage, bool isSecond)
{
    push(nullptr, page, fullPage, isSecond);
}

void AdaptiveLayoutRoute::largePush(QWidget *context, QWidget *page, bool fullPage, bool isSecond)
{
    auto *self = instance();
    if (!page)
        return;
    // A page opened from outside the pane starts a new stack, one opened from inside goes on top.
    // With A and B open, pushing C from outside leaves only C, from inside A, B, C; isSecond
    // forces the latter. A push without a context counts as outside.
    if (!isSecond && !self->m_history.isEmpty() && !isInsidePane(context))
        self->clearHistory();
    self->appendPage(page, fullPage);
    updateClients();
}

void AdaptiveLayoutRoute::pop(QWidget *context)
{
    auto *self = instance();
    // A page shown in a sheet closes its sheet, not the route underneath.
    if (!self->m_isLarge && context) {
        if (ModalLayer *layer = ModalLayer::enclosing(context)) {
            layer->dismiss();
            return;
        }
    }
    if (self->m_isLarge) {
        if (self->m_history.size() < 2) {
            self->clearHistory();
        } else {
            // Taken out before its deletion, so the destroyed handler finds no entry and listeners
            // get a single changed() from updateClients(). With A and B open, A is left on top.
            const LargeRouteData last = self->m_history.takeLast();
            if (last.page)
                last.page->deleteLater();
        }
        updateClients();
    } else if (Navigator *navigator = Navigator::root()) {
        navigator->pop();
    }
}

bool AdaptiveLayoutRoute::pushNamed(QWidget *context, const QString &name, const QVariantMap &arguments)
{
    auto *self = instance();
    Navigator *navigator = Navigator::root();
    if (!self->m_isLarge) {
        if (!navigator) {
            async::reportError(QStringLiteral("Opening \"%1\"").arg(name), QStringLiteral("no navigator"));
            return false;
        }
        return navigator->pushNamed(name, arguments);
    }
    // Menu names win over routes in the large layout: "reports" selects menu 2 and no page is
    // built for it.
    for (const auto &[menuName, index] : menuItems()) {
        if (menuName == name) {
            selectedMenuChanged(index);
            return true;
        }
    }
    // A missing route, a builder that returns null and a std::exception thrown by a builder all
    // end in the same report and a false result.
    try {
        const Navigator::Route *route = navigator ? navigator->route(name) : nullptr;
        if (!route)
            throw std::invalid_argument("no route named \"" + name.toStdString() + "\"");
        // A route may offer a separate version for the pane; build is the fallback.
        QWidget *page = route->buildForPane ? route->buildForPane(arguments) : route->build(arguments);
        if (!page)
            throw std::invalid_argument("route \"" + name.toStdString() + "\" built nothing");
        largePush(context, page);
        return true;
    } catch (const std::exception &e) {
        async::reportError(QStringLiteral("Opening \"%1\"").arg(name), QString::fromUtf8(e.what()));
        return false;
    }
}

void AdaptiveLayoutRoute::selectedMenuChanged(int menu)
{
    auto *self = instance();
    // Rights fail closed: nobody signed in, no sales menu.
    const bool salesAllowed = self->m_salesAllowed ? self->m_salesAllowed()
                                                   : DataService::instance()->cashierHasRights(QStringLiteral("invoice"));
    // Only menu 0 depends on the right; a refusal leaves the selection and the open pages as they
    // were. Choosing the current menu again does clear its pages.
    if (menu == 0 && !salesAllowed)
        return;
    self->m_selectedMenu = menu;
    self->clearHistory();
    updateClients();
}

void AdaptiveLayoutRoute::cleanHistory()
{
    instance()->clearHistory();
    updateClients();
}

void AdaptiveLayoutRoute::updateClients()
{
    Q_EMIT instance()->changed();
}

QToolButton *AdaptiveLayoutRoute::backButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    // One page or none shows the close look, two or more the back look. It runs once now, because
    // changed() only reports later changes.
    auto refresh = [button] {
        const bool back = history().size() > 1;
        button->setIcon(theme::icon(back ? QStringLiteral("back") : QStringLiteral("close"),
                                    theme::onSurface()));
        button->setToolTip(l10n::tr(back ? QStringLiteral("back") : QStringLiteral("close")));
        button->setAccessibleName(button->toolTip());
        button->setProperty("paneAction", back ? QStringLiteral("back") : QStringLiteral("close"));
    };
    refresh();
    // With button as the context the connection ends when the button is destroyed, though the
    // instance lives on.
    connect(instance(), &AdaptiveLayoutRoute::changed, button, refresh);
    connect(button, &QToolButton::clicked, button, [button] {
        if (history().size() > 1)
            pop(button);
        else
            cleanHistory();
    });
    return button;
}
