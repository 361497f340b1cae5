/*
 * Shows the menu items as a row of equal buttons and turns a tap into a call of the given handler
 * or, without one, into a route push. Every change of the ShellState rebuilds the items from its
 * facts and hands them to the buttons. The first time the bar shows, it also opens the WebSocket
 * and schedules the opening requests.
 */
#include "ui/widgets/shell/my_navigation.h"

#include "ui/layouts/navigator.h"
#include "ui/layouts/shell_state.h"
#include "ui/utils/theme.h"
#include "core/middleware/time_outs.h"
#include "ui/widgets/shell/nav_item_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace shell {

namespace {

QString request(const char *what)
{
    return QStringLiteral(R"({"type":"Request","data":"%1"})").arg(QLatin1String(what));
}

// The owner is the timer's context object: when it is destroyed before the delay ends, the message
// is not sent. The text is captured by value because it must outlive this call.
void sendLater(QObject *owner, std::chrono::milliseconds delay, QString message)
{
    QTimer::singleShot(timeouts::scaled(delay), owner,
                       [message] { ShellState::instance()->sendWsMessage(message); });
}

} // namespace

void sendFirstRequests(QObject *owner, bool shellRequests)
{
    ShellState *state = ShellState::instance();
    state->connectWebSocket();
    sendLater(owner, timeouts::kShellFirstRequests, request("GetAlerts"));
    if (shellRequests) {
        sendLater(owner, timeouts::kShellFirstRequests, request("GetEfiQueueSize"));
        return;
    }
    // The facts are read once, now: they decide which requests are scheduled, even if they change
    // before the delays end.
    const ShellFacts facts = state->facts();
    if (facts.hasEfakturaAndApi)
        sendLater(owner, timeouts::kShellEDocumentRequests, request("GetEFakturaUpdate"));
    if (facts.hasEOtpremnicaAndApi)
        sendLater(owner, timeouts::kShellEDocumentRequests, request("GetEOtpremnicaUpdate"));
}

} // namespace shell

MyNavigation::MyNavigation(int selectedIndex, std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_selectedIndex(selectedIndex)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("bottomNavigation"));
    setAutoFillBackground(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    for (int i = 0; i < navigation::kMenuCount; ++i) {
        auto *button = new NavItemButton(NavItemButton::Shape::BarItem, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A click arrives for items without the right too, since the item's enabled flag only
        // affects drawing. The handler or onIconSelect has to check the right.
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (m_onTap)
                m_onTap(i);
            else
                onIconSelect(i);
        });
        row->addWidget(button);
        m_buttons.append(button);
    }
    setFixedHeight(68);
    connect(ShellState::instance(), &ShellState::changed, this, &MyNavigation::refresh);
    refresh();
}

NavItemButton *MyNavigation::itemButton(int index) const
{
    // Gives nullptr for an index outside the row instead of asserting.
    return m_buttons.value(index);
}

void MyNavigation::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    refresh();
}

void MyNavigation::refresh()
{
    // The list has kMenuCount entries, as many as the constructor made buttons, so one index
    // serves both.
    const QList<NavItem> items = navigation::navigationItems(ShellState::instance()->facts(), m_selectedIndex);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setItem(items[i], i == m_selectedIndex);
}

void MyNavigation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A bar that is hidden and shown again must not send the requests a second time.
    if (!m_shownOnce)
        shell::sendFirstRequests(this, false);
    m_shownOnce = true;
}

void MyNavigation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(theme::divider());
    p.drawLine(rect().topLeft(), rect().topRight());
}

void MyNavigation::onIconSelect(int index)
{
    const ShellFacts facts = ShellState::instance()->facts();
    Navigator *navigator = Navigator::root();
    if (!navigator)
        return;
    // The order of the cases follows the items of navigationItems. The first three need a right
    // and do nothing without it; the last two are open to everyone. Index 0 pushes the empty route
    // name.
    switch (index) {
    case 0:
        if (facts.holdsInvoice)
            navigator->pushNamed(QString());
        break;
    case 1:
        if (facts.holdsTransactions)
            navigator->pushNamed(QStringLiteral("transactions"));
        break;
    case 2:
        if (facts.holdsReports)
            navigator->pushNamed(QStringLiteral("reports"));
        break;
    case 3:
        navigator->pushNamed(QStringLiteral("info"));
        break;
    case 4:
        navigator->pushNamed(QStringLiteral("settings"));
        break;
    default:
        break;
    }
}
