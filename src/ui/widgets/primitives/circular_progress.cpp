/*
 * Draws a ring that either fills to a known share or spins, driven by a timer that advances an
 * angle and asks for a repaint. The timer is meant to run only while the widget is visible and has
 * no value, so setValue() and the show and hide events all have to uphold that.
 */
#include "ui/widgets/primitives/circular_progress.h"

#include "ui/utils/kit_style.h"

#include <QPainter>
#include <QTimer>

CircularProgress::CircularProgress(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_timer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 60 steps of 6 degrees make a cycle, about 960 ms at 16 ms a step.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void CircularProgress::setValue(std::optional<double> share)
{
    if (share)
        share = std::clamp(*share, 0.0, 1.0);
    m_value = share;
    // A hidden widget does not start the timer here; showEvent() does it once the widget appears.
    if (m_value)
        m_timer->stop();
    else if (isVisible())
        m_timer->start();
    update();
}

void CircularProgress::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize CircularProgress::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void CircularProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_value)
        m_timer->start();
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The default diameter of 44 gives a stroke of 4; at 33 and below it stays at 3. The pen is
    // centred on the outline, so the circle shrinks by one stroke to remain inside the widget.
    const qreal stroke = std::max(3.0, m_diameter / 11.0);
    const qreal side = std::min(width(), height()) - stroke;
    const QRectF r((width() - side) / 2, (height() - side) / 2, side, side);
    const QColor color = m_color.value_or(kit::primary(this));
    QColor track = color;
    track.setAlpha(45);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(r);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    if (m_value) {
        // Angles are in sixteenths of a degree, from three o'clock, counter-clockwise when
        // positive. This starts at the top and runs clockwise: 0.25 gives a span of -1440, a
        // quarter turn.
        p.drawArc(r, 90 * 16, -int(*m_value * 360 * 16));
    } else {
        // The arc breathes while it turns.
        const int span = 60 + int(200 * std::abs(std::sin(m_angle * M_PI / 360.0)));
        // The span goes from 60 degrees at angle 0 to 260 at 180 and back, and the start makes two
        // full turns per cycle, so the wrap to 0 shows no jump.
        p.drawArc(r, -m_angle * 2 * 16, span * 16);
    }
}
