#include "ui/widgets/primitives/size_fence.h"

#include <QEvent>
#include <QLayout>

SizeFence::SizeFence(QWidget *parent)
    : QWidget(parent)
    , m_body(new QWidget(this))
{
}

QSize SizeFence::sizeHint() const
{
    return m_body->sizeHint();
}

QSize SizeFence::minimumSizeHint() const
{
    return m_body->minimumSizeHint();
}

bool SizeFence::hasHeightForWidth() const
{
    return m_body->hasHeightForWidth();
}

int SizeFence::heightForWidth(int width) const
{
    return m_body->heightForWidth(width);
}

SizeFence::Wishes SizeFence::wishes() const
{
    return {sizeHint(), minimumSizeHint(), hasHeightForWidth() ? heightForWidth(width()) : -1};
}

bool SizeFence::event(QEvent *event)
{
    // The body has no parent layout, so its changed wishes arrive here as a layout request
    // (after its own layout has placed its children again).
    if (event->type() == QEvent::LayoutRequest) {
        const Wishes now = wishes();
        if (!m_hasTold || now != m_told) {
            m_told = now;
            m_hasTold = true;
            updateGeometry();
        }
        return true;
    }
    return QWidget::event(event);
}

void SizeFence::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_body->setGeometry(rect());
    // What the parent asked for at this size is what it was told.
    m_told = wishes();
    m_hasTold = true;
}
