// A highlight band swept once across something, left to right, in half a second: the bill
// panel lights up a line that was just added or whose total just changed. The sweep paints
// its target in a base colour and lets the band of a highlight colour cross it.
//
// One ShimmerSweep per shown thing (a line key). Created enabled it sweeps at once; created
// disabled it waits in the base colour until the next rebuild() and then sweeps once; a
// finished sweep stays finished. Widgets take it as a graphics effect (ShimmerEffect), list
// delegates paint through paintShimmered() with its percent().
#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QObject>
#include <QPointer>

class QVariantAnimation;

class ShimmerSweep : public QObject
{
    Q_OBJECT
public:
    enum class State { Waiting, Sweeping, Done };

    static constexpr int kPeriodMs = 500;

    explicit ShimmerSweep(bool enabled, QObject *parent = nullptr);

    // The owner built its view again with new values under the same key: a sweep that has
    // not yet run runs now; a running one goes on; a finished one stays finished.
    void rebuild();

    State state() const { return m_state; }
    // 0 before, 1 after the sweep.
    qreal percent() const { return m_percent; }
    int completedSweeps() const { return m_completed; }

Q_SIGNALS:
    void percentChanged(qreal percent);
    void finished();

private:
    void start();

    QVariantAnimation *m_animation;
    State m_state = State::Waiting;
    qreal m_percent = 0.0;
    int m_completed = 0;
};

namespace shimmer {

// The gradient over a box at a point of the sweep: from the top-left corner of a rectangle
// three boxes wide, whose left edge runs from −2 widths to 0, to the middle of its right
// edge; base, base, highlight, base, base at 0, 0.35, 0.5, 0.65 and 1.
QLinearGradient gradient(const QRectF &box, qreal percent, const QColor &base,
                         const QColor &highlight);

// Paints the picture into the box with every pixel keeping its coverage and taking the
// gradient's colour at its place. A box without width paints nothing.
void paintShimmered(QPainter *painter, const QRectF &box, const QPixmap &picture,
                    qreal percent, const QColor &base, const QColor &highlight);

} // namespace shimmer

// A widget drawn through a sweep: setGraphicsEffect(new ShimmerEffect(sweep, base, highlight)).
class ShimmerEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    ShimmerEffect(ShimmerSweep *sweep, const QColor &base, const QColor &highlight,
                  QObject *parent = nullptr);

    void setColors(const QColor &base, const QColor &highlight);
    ShimmerSweep *sweep() const { return m_sweep; }

    // Starts a sweep on a widget: the effect and its sweep belong to the widget.
    static ShimmerEffect *start(QWidget *widget, const QColor &base, const QColor &highlight,
                                bool enabled = true);

protected:
    void draw(QPainter *painter) override;

private:
    QPointer<ShimmerSweep> m_sweep;
    QColor m_base;
    QColor m_highlight;
    qreal m_paintedPercent = -1.0;
};
