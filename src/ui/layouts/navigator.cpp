/*
 * Keeps a stack of full-window pages as a list of entries beside the widget stack, in the same
 * order. Named pushes go through build, which asks the route table first and the generated builder
 * second; pushEntry then adds, watches and shows the page. Pages leave through removeEntry or,
 * when destroyed elsewhere, through the handler set in watch. The signal stackChanged comes after
 * the list is up to date, so code waiting on it can ask contains at once.
 */
#include "ui/layouts/navigator.h"

#include "core/platform/async_utils.h"

#include <stdexcept>

namespace {

// The weak pointer turns null once the navigator is destroyed, so root() then returns nullptr and
// not a dangling pointer.
QPointer<Navigator> &rootNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

} // namespace

Navigator::Navigator(QWidget *parent)
    : QStackedWidget(parent)
{
}

// The base class deletes the child pages after m_entries itself is destroyed, so a handler left
// connected by watch would work on a dead list.
Navigator::~Navigator()
{
    // The pages go with the stack; they need not leave it one by one.
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.page)
            disconnect(entry.page, &QObject::destroyed, this, nullptr);
    m_entries.clear();
}

Navigator *Navigator::root()
{
    return rootNavigator();
}

void Navigator::setRoot(Navigator *navigator)
{
    rootNavigator() = navigator;
}

void Navigator::setRoutes(QList<Route> routes)
{
    m_routes = std::move(routes);
}

void Navigator::setGeneratedRoute(std::function<QWidget *(const QString &, const QVariantMap &)> build)
{
    m_generated = std::move(build);
}

// The result points into m_routes and is good only until setRoutes replaces the table; of two
// equal names the first wins.
const Navigator::Route *Navigator::route(const QString &name) const
{
    for (const Route &r : m_routes)
        if (r.name == name)
            return &r;
    return nullptr;
}

QWidget *Navigator::build(const QString &name, const QVariantMap &arguments) const
{
    QWidget *page = nullptr;
    if (const Route *r = route(name))
        page = r->build(arguments);
    else if (m_generated)
        page = m_generated(name, arguments);
    if (!page)
        throw std::invalid_argument("no route named \"" + name.toStdString() + "\"");
    return page;
}

QWidget *Navigator::top() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().page.data();
}

QString Navigator::topName() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().name;
}

bool Navigator::contains(const QWidget *page) const
{
    // Without the null test, a null argument would match an entry whose page was already
    // destroyed.
    for (const Entry &e : m_entries)
        if (page && e.page.data() == page)
            return true;
    return false;
}

QStringList Navigator::names() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.name;
    return out;
}

void Navigator::push(QWidget *page, const QString &name)
{
    pushEntry(page, name, false, {});
}

void Navigator::watch(QWidget *page)
{
    // A page that closes itself (deleteLater) leaves the stack with it.
    connect(page, &QObject::destroyed, this, [this, page] {
        // The entry's pointer may already be null when destroyed is emitted, hence the test for
        // null as well; the raw pointer is only compared, never followed.
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].page.isNull() || m_entries[i].page.data() == page) {
                m_entries.removeAt(i);
                showTop();
                Q_EMIT stackChanged();
                return;
            }
        }
    });
}

void Navigator::pushEntry(QWidget *page, const QString &name, bool byName, const QVariantMap &arguments)
{
    if (!page)
        return;
    addWidget(page);
    m_entries.append({name, page, byName, arguments});
    watch(page);
    showTop();
    Q_EMIT stackChanged();
}

bool Navigator::pushNamed(const QString &name, const QVariantMap &arguments)
{
    try {
        // The page is built before pushEntry touches the stack, so a throw leaves the stack as it
        // was.
        pushEntry(build(name, arguments), name, true, arguments);
        return true;
    } catch (const std::exception &e) {
        async::reportError(QStringLiteral("Navigation to \"%1\"").arg(name), QString::fromUtf8(e.what()));
        return false;
    }
}

bool Navigator::pushReplacementNamed(const QString &name, const QVariantMap &arguments)
{
    QWidget *page = nullptr;
    try {
        page = build(name, arguments);
    } catch (const std::exception &e) {
        async::reportError(QStringLiteral("Navigation to \"%1\"").arg(name), QString::fromUtf8(e.what()));
        return false;
    }
    if (!m_entries.isEmpty())
        removeEntry(m_entries.size() - 1);
    pushEntry(page, name, true, arguments);
    return true;
}

bool Navigator::pushNamedAndRemoveAll(const QString &name, const QVariantMap &arguments)
{
    QWidget *page = nullptr;
    try {
        page = build(name, arguments);
    } catch (const std::exception &e) {
        async::reportError(QStringLiteral("Navigation to \"%1\"").arg(name), QString::fromUtf8(e.what()));
        return false;
    }
    // removeEntry sends no signal, so listeners hear one stackChanged, from pushEntry, however
    // many pages go.
    while (!m_entries.isEmpty())
        removeEntry(m_entries.size() - 1);
    pushEntry(page, name, true, arguments);
    return true;
}

void Navigator::pop()
{
    if (m_entries.size() < 2)
        return;
    removeEntry(m_entries.size() - 1);
    showTop();
    Q_EMIT stackChanged();
}

void Navigator::removeEntry(qsizetype index)
{
    const Entry entry = m_entries.takeAt(index);
    if (QWidget *page = entry.page.data()) {
        // The entry has left the list, so the watch handler has nothing more to do. Deletion waits
        // for the event loop, since the call may come from a slot of the page itself.
        disconnect(page, &QObject::destroyed, this, nullptr);
        removeWidget(page);
        page->hide();
        page->deleteLater();
    }
}

void Navigator::showTop()
{
    if (QWidget *page = top()) {
        setCurrentWidget(page);
        page->setFocus();
    }
}

void Navigator::rebuildAll()
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (!entry.byName || !entry.page)
            continue;
        QWidget *fresh = nullptr;
        try {
            fresh = build(entry.name, entry.arguments);
        } catch (const std::exception &e) {
            async::reportError(QStringLiteral("Rebuilding \"%1\"").arg(entry.name), QString::fromUtf8(e.what()));
            continue;
        }
        QWidget *old = entry.page;
        disconnect(old, &QObject::destroyed, this, nullptr);
        // The new page goes in before the old one: A, B, C becomes A, B2, B, C and then A, B2, C,
        // which keeps the order of m_entries.
        insertWidget(int(i), fresh);
        removeWidget(old);
        old->hide();
        old->deleteLater();
        entry.page = fresh;
        watch(fresh);
    }
    showTop();
    Q_EMIT stackChanged();
}
