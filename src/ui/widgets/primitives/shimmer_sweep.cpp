/*
 * ShimmerSweep runs an animation from 0 to 1 once and announces its progress through
 * percentChanged. ShimmerEffect listens, asks for a repaint, and in draw() takes the widget's
 * picture and has paintShimmered() recolour it with gradient() at the current percent.
 */
#include "ui/widgets/primitives/shimmer_sweep.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

ShimmerSweep::ShimmerSweep(bool enabled, QObject *parent)
    : QObject(parent)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kPeriodMs);
    m_animation->setLoopCount(1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal percent = value.toReal();
        // qFuzzyCompare does not work against 0, so both sides are shifted by 1. The start value 0
        // equals the initial m_percent and emits nothing.
        if (qFuzzyCompare(percent + 1.0, m_percent + 1.0))
            return;
        m_percent = percent;
        Q_EMIT percentChanged(m_percent);
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        ++m_completed;
        m_state = State::Done;
        // The comparison above can swallow a last tiny step, so the end is set to exactly 1 before
        // finished() goes out.
        if (m_percent != 1.0) {
            m_percent = 1.0;
            Q_EMIT percentChanged(m_percent);
        }
        Q_EMIT finished();
    });
    if (enabled)
        start();
}

void ShimmerSweep::rebuild()
{
    // start() leaves Waiting for good, so later calls change nothing.
    if (m_state == State::Waiting)
        start();
}

void ShimmerSweep::start()
{
    m_state = State::Sweeping;
    m_animation->start();
}

namespace shimmer {

QLinearGradient gradient(const QRectF &box, qreal percent, const QColor &base,
                         const QColor &highlight)
{
    const qreal w = box.width();
    // For a box at 0 with width 100 the gradient spans -200 to 100 at percent 0 and 0 to 300 at
    // percent 1. The highlight's middle moves from -50 to 150, so the band is outside the box at
    // both ends and the box shows the base colour.
    const qreal left = box.left() - 2 * w + 2 * w * percent;
    QLinearGradient g(QPointF(left, box.top()), QPointF(left + 3 * w, box.top() + box.height() / 2));
    g.setColorAt(0.0, base);
    g.setColorAt(0.35, base);
    g.setColorAt(0.5, highlight);
    g.setColorAt(0.65, base);
    g.setColorAt(1.0, base);
    return g;
}

void paintShimmered(QPainter *painter, const QRectF &box, const QPixmap &picture, qreal percent,
                    const QColor &base, const QColor &highlight)
{
    if (box.width() <= 0 || box.height() <= 0 || picture.isNull())
        return;
    const qreal dpr = picture.devicePixelRatio();
    QImage layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QPainter lp(&layer);
    lp.drawPixmap(0, 0, picture);
    // SourceIn keeps the alpha already in the layer and replaces the colour, so transparent parts
    // stay transparent.
    lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The layer has its own origin, so the gradient is computed for a box at 0, 0 and not for the
    // target's position.
    const QRectF local(QPointF(0, 0), box.size());
    lp.fillRect(local, shimmer::gradient(local, percent, base, highlight));
    lp.end();
    painter->drawImage(box, layer);
}

} // namespace shimmer

ShimmerEffect::ShimmerEffect(ShimmerSweep *sweep, const QColor &base, const QColor &highlight,
                             QObject *parent)
    : QGraphicsEffect(parent)
    , m_sweep(sweep)
    , m_base(base)
    , m_highlight(highlight)
{
    if (m_sweep)
        connect(m_sweep, &ShimmerSweep::percentChanged, this, [this](qreal percent) {
            // Skips the repaint when draw() has already shown this percent.
            if (percent != m_paintedPercent)
                update();
        });
}

void ShimmerEffect::setColors(const QColor &base, const QColor &highlight)
{
    if (base == m_base && highlight == m_highlight)
        return;
    m_base = base;
    m_highlight = highlight;
    update();
}

ShimmerEffect *ShimmerEffect::start(QWidget *widget, const QColor &base, const QColor &highlight,
                                    bool enabled)
{
    // The sweep is a child of the widget, not of the effect; the effect holds it through a
    // QPointer.
    auto *sweep = new ShimmerSweep(enabled, widget);
    auto *effect = new ShimmerEffect(sweep, base, highlight);
    widget->setGraphicsEffect(effect); // the widget owns the effect
    return effect;
}

void ShimmerEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    // Without a sweep the band counts as past the box, which leaves the base colour.
    const qreal percent = m_sweep ? m_sweep->percent() : 1.0;
    m_paintedPercent = percent;
    const QTransform saved = painter->worldTransform();
    // The picture and its offset are in device coordinates, so the painter's transform must not be
    // applied a second time. It is put back after painting.
    painter->setWorldTransform(QTransform());
    // The pixmap counts device pixels: 200 wide at a ratio of 2 gives a box 100 wide.
    const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
    shimmer::paintShimmered(painter, QRectF(offset, size), picture, percent, m_base, m_highlight);
    painter->setWorldTransform(saved);
}
