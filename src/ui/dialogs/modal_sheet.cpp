/*
 * Builds a sheet from a given page: a header row with the close indicator and optional help icon
 * above the page, which can be put in a scroll area. The sheet paints its own background with
 * rounded top corners. An event filter on the indicator turns downward drags into moves of the
 * whole sheet, and a long enough drag dismisses the modal layer around it.
 */
#include "ui/dialogs/modal_sheet.h"

#include "ui/utils/kit_style.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/close_indicator.h"
#include "ui/widgets/primitives/help_icon.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr qreal kTopRadius = 15;
constexpr int kHelpInset = 54;
// A drag of the handle beyond this share of the sheet's height closes it.
constexpr double kDragCloseShare = 0.25;
} // namespace

ModalSheet::ModalSheet(QWidget *page, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_indicator(new CloseIndicator(options.anchor ? kHelpInset : 0, this))
    , m_background(options.backgroundColor)
{
    // Children inherit this palette, so those that draw with the Window role match the colour
    // painted in paintEvent.
    if (m_background) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, *m_background);
        setPalette(pal);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_indicator->setObjectName(QStringLiteral("sheetCloseIndicator"));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(m_indicator, 1);
    if (options.anchor) {
        m_help = new HelpIcon(*options.anchor, this);
        m_help->setObjectName(QStringLiteral("sheetHelp"));
        header->addWidget(m_help, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    if (options.isScrollable) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("sheetScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setWidget(page);
        // Has to follow setWidget, which turns autoFillBackground on for the widget it takes;
        // otherwise the page would cover the sheet's painted background.
        page->setAutoFillBackground(false);
        kit::enableKineticScroll(m_scroll);
        column->addWidget(m_scroll, 1);
    } else {
        page->setParent(this);
        column->addWidget(page, 1);
    }
    m_indicator->installEventFilter(this);
}

void ModalSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + kTopRadius);
    // Angles run counter-clockwise from three o'clock, so 180 with a sweep of -90 goes from the
    // left edge up to the top edge. The bottom corners stay square.
    path.arcTo(QRectF(r.left(), r.top(), 2 * kTopRadius, 2 * kTopRadius), 180, -90);
    path.lineTo(r.right() - kTopRadius, r.top());
    path.arcTo(QRectF(r.right() - 2 * kTopRadius, r.top(), 2 * kTopRadius, 2 * kTopRadius), 90, -90);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    p.fillPath(path, m_background.value_or(kit::canvas(this)));
}

bool ModalSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Dragging the handle down moves the sheet with the finger; far enough closes it.
    if (watched != m_indicator)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Global coordinates, because the indicator moves along with the sheet and local positions
        // would shift during the drag.
        m_dragStart = me->globalPosition().toPoint();
        m_dragging = false;
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!(me->buttons() & Qt::LeftButton))
            break;
        const int dy = me->globalPosition().toPoint().y() - m_dragStart.y();
        // Movement up to 8 pixels still counts as a press, and the indicator receives those
        // events. Once started, the drag lasts until release, even if the pointer goes back up.
        if (!m_dragging && dy > 8)
            m_dragging = true;
        if (m_dragging)
            move(x(), std::max(0, dy));
        return m_dragging;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging)
            break;
        m_dragging = false;
        // With a height of 800 the limit is 200: released at y 201 the sheet closes, at 200 it
        // returns to the top.
        if (y() > height() * kDragCloseShare) {
            if (ModalLayer *layer = ModalLayer::enclosing(this))
                layer->dismiss(0);
        } else {
            move(x(), 0);
        }
        // Consumed so that the indicator does not see the end of a drag as a click.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
