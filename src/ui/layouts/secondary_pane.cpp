/*
 * Keeps one page on screen, the one held by the navigation history's current record, and moves
 * page widgets between three parents to do so. sync() does the work: it parks the page shown
 * before, then puts the new one either in the scrolled, framed container or in the full container,
 * and switches the stack to match. Call it after the history's current record has changed. While a
 * page sits in the pane, Qt's parent rule would delete it along with the pane, so the destructor
 * first releases the pages the history still holds.
 */
#include "ui/layouts/secondary_pane.h"

#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/shell/app_bar.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SecondaryPane::SecondaryPane(QWidget *parent)
    : QWidget(parent)
    , m_modes(new QStackedWidget(this))
    , m_framed(new QWidget)
    , m_titleBar(new AppBar(QString(), m_framed))
    , m_scroll(new QScrollArea(m_framed))
    , m_centre(new QWidget)
    , m_centreLayout(new QVBoxLayout(m_centre))
    , m_full(new QWidget)
    , m_fullLayout(new QVBoxLayout(m_full))
    , m_parking(new QWidget(this))
{
    // The key by which pushes from inside the pane are told apart.
    setObjectName(AdaptiveLayoutRoute::kPaneObjectName);
    // Children of a hidden widget stay invisible, so a parked page cannot appear over the pane.
    m_parking->hide();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 0, 0, 0); // the 1-wide gap to the body
    outer->setSpacing(0);
    outer->addWidget(m_modes);

    auto *framedColumn = new QVBoxLayout(m_framed);
    framedColumn->setContentsMargins(0, 0, 0, 0);
    framedColumn->setSpacing(0);
    m_titleBar->setLeading(AdaptiveLayoutRoute::backButton(m_titleBar));
    framedColumn->addWidget(m_titleBar);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_centre);
    m_scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns auto fill on for its widget, so this has to follow that call.
    // With both fills off, the white from paintEvent shows through.
    m_centre->setAutoFillBackground(false);
    kit::enableKineticScroll(m_scroll);
    m_centreLayout->setContentsMargins(10, 10, 10, 10);
    m_centreLayout->setSpacing(0);
    m_centreLayout->addStretch(1);
    m_scroll->viewport()->installEventFilter(this);
    framedColumn->addWidget(m_scroll, 1);

    m_fullLayout->setContentsMargins(0, 0, 0, 0);
    // Both containers were created without a parent; the stack takes ownership of them here.
    m_modes->addWidget(m_framed);
    m_modes->addWidget(m_full);
    // Shows at once a page that the history already holds when the pane is built.
    sync();
}

SecondaryPane::~SecondaryPane()
{
    // History pages outlive the pane; only pages that left the history die with it.
    for (const auto &record : AdaptiveLayoutRoute::history()) {
        // isAncestorOf covers parked pages as well as the one shown, since the parking widget is a
        // child of the pane.
        if (QWidget *page = record.page; page && isAncestorOf(page)) {
            // Without a parent the page becomes a top-level widget, so it is hidden before it is
            // released.
            page->hide();
            page->setParent(nullptr);
        }
    }
}

bool SecondaryPane::showsTitleBar() const
{
    return m_modes->currentWidget() == m_framed;
}

void SecondaryPane::park(QWidget *page)
{
    if (!page)
        return;
    page->hide();
    page->setParent(m_parking);
}

void SecondaryPane::sync()
{
    const auto current = AdaptiveLayoutRoute::current();
    QWidget *page = current ? current->page.data() : nullptr;
    const bool full = current && current->fullPage;
    if (page == m_shown && page) {
        m_modes->setCurrentWidget(full ? m_full : m_framed);
        return;
    }
    // m_shown is a QPointer: a page deleted elsewhere reads as null here and is not parked.
    if (m_shown)
        park(m_shown);
    m_shown = page;
    if (!page) {
        m_modes->setCurrentWidget(m_framed);
        return;
    }
    if (full) {
        page->setParent(m_full);
        m_fullLayout->addWidget(page);
        m_modes->setCurrentWidget(m_full);
    } else {
        page->setParent(m_centre);
        // Index 0 puts the page above the stretch added in the constructor, which takes the spare
        // height and keeps the page at the top.
        m_centreLayout->insertWidget(0, page);
        centrePage();
        m_modes->setCurrentWidget(m_framed);
    }
    // setParent hides a widget, so the page has to be shown again after the move.
    page->show();
}

bool SecondaryPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        centrePage();
    return QWidget::eventFilter(watched, event);
}

void SecondaryPane::centrePage()
{
    // 10 of space at the right and bottom and the page at most kMaxPageWidth wide, centred.
    const int width = m_scroll->viewport()->width();
    // A viewport 800 wide gives sides of (800 - 500) / 2 = 150 and a page of 500. At 400 the half
    // is -50, so the minimum of 10 applies and the page gets 380.
    const int side = qMax(10, (width - kMaxPageWidth) / 2);
    m_centreLayout->setContentsMargins(side, 10, side, 10);
}

void SecondaryPane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The layout's left margin of 1 keeps the children off this strip, so the divider stays
    // visible.
    p.fillRect(QRect(0, 0, 1, height()), theme::divider());
}
