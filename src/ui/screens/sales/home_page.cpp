/*
 * Stacks the three ways of adding articles as pages under a bar of segment buttons, with the total
 * button and an optional HoReCa button at the bottom. Segment clicks, the stored start tab and
 * swipes all end in setTopIndex(), which switches the page and restyles the segments. Swipes are
 * detected by an event filter on the application that measures press to release and calls
 * swiped(). The pages, the segment labels and the button ids share one order, 0 to 2, which must
 * be kept in step.
 */
#include "ui/screens/sales/home_page.h"

#include "core/localization/localization.h"
#include "ui/screens/sales/articles_list.h"
#include "ui/screens/sales/input_bill.h"
#include "ui/screens/sales/main_button.h"
#include "ui/screens/sales/sales_geometry.h"
#include "ui/screens/horeca/horeca_button.h"
#include "ui/screens/sales/sales_parts.h"
#include "ui/screens/sales/sales_prefs.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/help_icon.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Smallest horizontal travel, in pixels, for a drag to count as a swipe.
constexpr int kSwipeDistance = 60;

// Wraps a page in a frame that supplies its margins. The frame becomes the parent and so the owner
// of the content; the bottom margin is fixed at 0.
QWidget *inset(QWidget *content, int left, int top, int right, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(left, top, right, 0);
    content->setParent(frame);
    layout->addWidget(content);
    return frame;
}

} // namespace

HomePage::HomePage(const sales::Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_horeca(sales_prefs::horeca())
    , m_segments(new QButtonGroup(this))
    , m_pages(new QStackedWidget(this))
    , m_total(new MainButton(parts, this))
{
    setObjectName(QStringLiteral("homePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 7);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 0, 4, 0);
    bar->setSpacing(0);
    const QStringList labels{QStringLiteral("input"), QStringLiteral("mostCommon"), QStringLiteral("list")};
    for (int i = 0; i < labels.size(); ++i) {
        auto *segment = new QPushButton(l10n::tr(labels.at(i)), this);
        segment->setObjectName(QStringLiteral("homeSegment_%1").arg(i));
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setFixedHeight(40);
        // The id doubles as the page index, because idClicked passes it straight to setTopIndex().
        m_segments->addButton(segment, i);
        bar->addWidget(segment, 1);
    }
    // setTopIndex() sets the checked states itself. An exclusive group would not let it uncheck
    // every segment for an unknown index. A click on the chosen segment toggles it off, and
    // setTopIndex() checks it again.
    m_segments->setExclusive(false);
    auto *help = new HelpIcon(QStringLiteral("unos-računa"), this);
    help->setObjectName(QStringLiteral("homeHelp"));
    bar->addWidget(help);
    auto *barBox = new QWidget(this);
    barBox->setFixedHeight(50);
    barBox->setLayout(bar);
    column->addWidget(barBox);

    m_pages->setObjectName(QStringLiteral("homePages"));
    m_pages->addWidget(new InputBill(parts));
    m_pages->addWidget(inset(sales::createTileGrid(parts, nullptr), 10, 10, 10, m_pages));
    ArticlesList::Options list;
    list.forSale = true;
    // The callback captures the state pointer alone, so it does not depend on this page.
    DataService *state = parts.state;
    list.onArticleSaved = [state](const Article &article) { sales::addNewArticle(state, article); };
    m_pages->addWidget(inset(new ArticlesList(state, std::move(list)), 10, 0, 10, m_pages));
    column->addWidget(m_pages, 1);
    column->addSpacing(5);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 0, 20, 0);
    bottom->addWidget(m_total);
    bottom->addStretch(1);
    if (m_horeca) {
        // 50 pixels leave no room for the table's name: the grid icon alone.
        m_horecaButton = new HorecaButton(*parts.state, 56, std::nullopt, false, this);
        if (m_horecaButton->objectName().isEmpty())
            m_horecaButton->setObjectName(QStringLiteral("horecaButton"));
        bottom->addWidget(m_horecaButton);
    }
    column->addLayout(bottom);

    connect(m_segments, &QButtonGroup::idClicked, this, &HomePage::setTopIndex);
    // Mouse events go to the child under the pointer, so a filter on the page alone would miss
    // them. On the application it sees them all and must pick out its own.
    qApp->installEventFilter(this);

    const std::optional<long long> stored = sales_prefs::homeTabIndex();
    // Runs after the pages and segments exist, since it works on both. Without a stored index the
    // first page opens.
    setTopIndex(int(stored.value_or(0)));
    relayoutBottom();
}

void HomePage::setTopIndex(int index)
{
    // An index outside 0 to 2 is kept as given while the first page is shown and no segment is
    // marked. An index of 7, for example, shows page 0, and swiped() then does nothing.
    m_index = index;
    const bool known = index >= 0 && index <= 2;
    m_pages->setCurrentIndex(known ? index : 0);
    for (QAbstractButton *segment : m_segments->buttons()) {
        const bool on = known && m_segments->id(segment) == index;
        segment->setChecked(on);
        // The chosen segment in white, bold, on the full primary colour: readable on every
        // theme (the style's own checked look lightens the colour below a readable contrast).
        const QColor fill = on ? theme::primary() : theme::surface();
        const QColor ink = on ? QColor(Qt::white) : theme::onSurface();
        segment->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                              " border-radius: 4px; font-weight: %4; }")
                                   .arg(fill.name(), ink.name(), on ? fill.name() : theme::divider().name(),
                                        on ? QStringLiteral("bold") : QStringLiteral("normal")));
    }
}

void HomePage::swiped(double velocity)
{
    if (m_index < 0 || m_index > 2 || velocity == 0)
        return;
    // Only the sign of the velocity matters. At index 0, -400 leads to index 1 and +400 does
    // nothing; the ends do not wrap.
    if (velocity < 0 && m_index < 2)
        setTopIndex(m_index + 1);
    else if (velocity > 0 && m_index > 0)
        setTopIndex(m_index - 1);
}

bool HomePage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    // Qt also delivers mouse events to the window object, which is no QWidget; the cast gives null
    // for it and the event passes on.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Drags on the tab content, wherever in it they start (lists scroll on their own).
    if (!widget || (widget != m_pages && !m_pages->isAncestorOf(widget)))
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press that a child ignores is offered to its parents and restarts the drag with the
        // same position, which changes nothing.
        m_dragging = isVisible();
        m_dragFrom = mouse->globalPosition().toPoint();
        m_dragClock.start();
    } else if (m_dragging) {
        // Cleared at the first release seen, so the same release travelling up to a parent cannot
        // count as a second swipe.
        m_dragging = false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint delta = mouse->globalPosition().toPoint() - m_dragFrom;
        // The drag must also be more than twice as wide as it is high: 80 across and 30 down
        // counts, 80 across and 45 down does not.
        if (qAbs(delta.x()) >= kSwipeDistance && qAbs(delta.x()) > 2 * qAbs(delta.y())) {
            // At least one millisecond is assumed, which avoids a division by zero. A drag of -80
            // pixels in 200 ms gives -400 pixels per second.
            const double seconds = qMax<qint64>(1, m_dragClock.elapsed()) / 1000.0;
            swiped(delta.x() / seconds);
        }
    }
    // The event is passed on even after a swipe, so the widgets inside the pages still get their
    // clicks.
    return QWidget::eventFilter(watched, event);
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayoutBottom();
}

void HomePage::relayoutBottom()
{
    // Sizes follow the whole window rather than this page. During construction window() may still
    // be the page itself; later resizes compute the sizes again.
    const int windowWidth = window()->width();
    const int windowHeight = window()->height();
    const int buttonHeight = int(sales_geometry::totalButtonHeight(windowHeight));
    m_total->setFixedSize(qMax(100, int(sales_geometry::totalButtonWidth(windowWidth, m_horeca))), buttonHeight);
    if (m_horecaButton)
        m_horecaButton->setFixedSize(50, buttonHeight);
}
