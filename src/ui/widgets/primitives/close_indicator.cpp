/*
 * Paints a short bar and turns a left click around it into closing the sheet. The press decides
 * whether the click counts, and the release inside the widget announces it and then closes the
 * enclosing layer, or the topmost one if there is none. The inset on the left shapes both the
 * bar's place and the area that reacts.
 */
#include "ui/widgets/primitives/close_indicator.h"

#include "ui/utils/kit_style.h"
#include "ui/dialogs/modal_layer.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kBarWidth = 44;
constexpr int kBarHeight = 4;
constexpr int kSpaceAbove = 20;
// Below the bar 10 pixels would make a 34-pixel target; 20 keeps it touchable.
constexpr int kSpaceBelow = 20;
} // namespace

CloseIndicator::CloseIndicator(int helpInset, QWidget *parent)
    : QWidget(parent)
    , m_helpInset(helpInset)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize CloseIndicator::sizeHint() const
{
    return {m_helpInset + kBarWidth + 2 * kit::kMinTouch, kSpaceAbove + kBarHeight + kSpaceBelow};
}

QSize CloseIndicator::minimumSizeHint() const
{
    return {m_helpInset + kit::kMinTouch, kSpaceAbove + kBarHeight + kSpaceBelow};
}

QRect CloseIndicator::barRect() const
{
    // With a width of 400 and an inset of 54 the bar starts at 54 + (346 - 44) / 2 = 205, so its
    // middle is at 227, half of 400 + 54.
    const int areaWidth = width() - m_helpInset;
    return QRect(m_helpInset + (areaWidth - kBarWidth) / 2, kSpaceAbove, kBarWidth, kBarHeight);
}

void CloseIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::primary(this));
    p.drawRoundedRect(barRect(), 4, 4);
}

void CloseIndicator::mousePressEvent(QMouseEvent *event)
{
    // The strip left of the inset does not react, which keeps the touch area even on both sides of
    // the bar.
    m_pressed = event->button() == Qt::LeftButton && event->position().x() >= m_helpInset;
    event->accept();
}

void CloseIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || !rect().contains(event->position().toPoint()))
        return;
    m_pressed = false;
    Q_EMIT tapped();
    if (ModalLayer *layer = ModalLayer::enclosing(this))
        layer->dismiss(0);
    else
        ModalLayer::closeTopmost(this);
}
