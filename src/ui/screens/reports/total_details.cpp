/*
 * Builds a frameless, read-only list over the cash summary and scrolls it by dragging. The model,
 * filled from the summary, and the delegate that paints its rows are both children of the view and
 * go with it.
 */
#include "ui/screens/reports/total_details.h"

#include "ui/models/summary_details_model.h"
#include "ui/screens/reports/summary_details_delegate.h"

#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QScroller>
#include <QVBoxLayout>

TotalDetails::TotalDetails(SummaryStatus summary, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("totalDetails"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("totalDetailsList"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setModel(new SummaryDetailsModel(summary, m_view));
    m_view->setItemDelegate(new SummaryDetailsDelegate(m_view));
    // The left-button gesture lets a mouse drag scroll the list as a finger does.
    QScroller::grabGesture(m_view->viewport(), QScroller::LeftMouseButtonGesture);
    // scrollerProperties() returns a copy, so the changed overshoot policy takes effect only once
    // it is set back.
    QScrollerProperties properties = QScroller::scroller(m_view->viewport())->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    QScroller::scroller(m_view->viewport())->setScrollerProperties(properties);
    column->addWidget(m_view);
}

QSize TotalDetails::sizeHint() const
{
    // 90 % of the screen's height.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A screen with 1000 px available gives 900; without a screen the height is 600.
    const int height = screen ? int(screen->availableGeometry().height() * 0.9) : 600;
    return {480, height};
}
