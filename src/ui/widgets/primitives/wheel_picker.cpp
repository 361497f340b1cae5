/*
 * Draws a column of values that turns under the middle of the widget and reports the row the user
 * chose. Two numbers carry the state: m_index is the chosen row, and m_offset is the fractional
 * row drawn in the middle. Drags, taps, wheel steps and keys all end in settleAt(), which changes
 * m_index at once and lets the m_settle animation bring m_offset after it. Painting places the
 * rows by m_offset alone.
 */
#include "ui/widgets/primitives/wheel_picker.h"

#include "ui/utils/kit_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {
// Shared by the band, the text scale, the fit of wide texts and the edge fade, so that they agree:
// a row of 48 gets a band of 57.6 pixels.
constexpr double kMagnification = 1.2;
}

WheelPicker::WheelPicker(QStringList values, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_settle(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_settle->setDuration(160);
    m_settle->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        update();
    });
}

// An empty list gives 0, not -1: the inner max keeps the upper bound from falling below the lower
// one, which std::clamp does not allow.
int WheelPicker::clampIndex(int index) const
{
    return std::clamp(index, 0, std::max(0, int(m_values.size()) - 1));
}

void WheelPicker::setCurrentIndexSilently(int index)
{
    // A settle still running would overwrite m_offset at its next tick.
    m_settle->stop();
    m_index = clampIndex(index);
    m_offset = m_index;
    update();
}

void WheelPicker::turnTo(int index)
{
    settleAt(index, true);
}

// The turn starts from the present m_offset, so a released drag glides on from where it was: let
// go at 3.3 with row 3 chosen, it returns to 3 and sends no signal. The signal goes out last,
// because a listener may call setCurrentIndexSilently() to correct the row; that stops this
// animation, which would otherwise run on to the old target.
void WheelPicker::settleAt(int index, bool notify)
{
    index = clampIndex(index);
    const bool changed = index != m_index;
    m_index = index;
    m_settle->stop();
    m_settle->setStartValue(m_offset);
    m_settle->setEndValue(double(index));
    m_settle->start();
    if (changed && notify)
        Q_EMIT turned(index);
}

void WheelPicker::setRowHeight(int height)
{
    m_rowHeight = height;
    // minimumSizeHint() is three rows high, so the layout has to ask again.
    updateGeometry();
    update();
}

void WheelPicker::setPageColor(const QColor &color)
{
    m_pageColor = color;
    update();
}

void WheelPicker::setTextPixelSize(int px)
{
    m_textPx = px;
    update();
}

QSize WheelPicker::sizeHint() const
{
    return {100, 300};
}

QSize WheelPicker::minimumSizeHint() const
{
    return {56, 3 * m_rowHeight};
}

void WheelPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    const QColor primary = kit::primary(this);

    // The band of the chosen row.
    QColor band = primary;
    band.setAlpha(hasFocus() ? 34 : 22);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(4, mid - m_rowHeight * kMagnification / 2, width() - 8,
                             m_rowHeight * kMagnification),
                      10, 10);

    // Rows on each side of the middle, with one to spare for a wheel between two rows: 300 pixels
    // with rows of 48 give 4 + 1 = 5. For an empty list last becomes -1 and the loop does not run.
    const int visible = int(std::ceil(height() / double(m_rowHeight) / 2)) + 1;
    const int first = std::max(0, int(std::floor(m_offset)) - visible);
    const int last = std::min(int(m_values.size()) - 1, int(std::ceil(m_offset)) + visible);
    for (int i = first; i <= last; ++i) {
        const double distance = i - m_offset;
        const double y = mid + distance * m_rowHeight;
        const double nearness = std::max(0.0, 1.0 - std::abs(distance));
        const double scale = 1.0 + (kMagnification - 1.0) * nearness;
        QFont f = kit::font(this, m_textPx, QFont::Normal);
        const QFontMetricsF fm(f);
        // The fit is reckoned at full magnification even for distant rows, so a text does not
        // change its fit as it nears the middle.
        const double textWidth = fm.horizontalAdvance(m_values[i]);
        // Wide texts in narrow wheels are scaled down to fit.
        const double fit = std::min(1.0, (width() - 12) / (textWidth * kMagnification));
        QColor c = primary;
        const double fade = std::clamp(1.0 - std::abs(distance) / (visible + 0.5), 0.15, 1.0);
        c.setAlphaF(float(fade));
        p.save();
        p.translate(width() / 2.0, y);
        p.scale(scale * fit, scale * fit);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRectF(-width(), -m_rowHeight / 2.0, 2.0 * width(), m_rowHeight),
                   Qt::AlignCenter, m_values[i]);
        p.restore();
    }

    // Rows fade out towards the edges, as on a drum.
    const QColor page = m_pageColor.value_or(palette().color(QPalette::Window));
    QColor clear = page;
    clear.setAlpha(0);
    // The fade ends where the band begins: 300 pixels with rows of 48 give 150 - 28.8, cut to 121.
    // It is painted after the rows because it has to cover them.
    const int fadeHeight = std::max(0, int(mid - m_rowHeight * kMagnification / 2));
    QLinearGradient top(0, 0, 0, fadeHeight);
    top.setColorAt(0, page);
    top.setColorAt(1, clear);
    p.fillRect(QRect(0, 0, width(), fadeHeight), top);
    QLinearGradient bottom(0, height() - fadeHeight, 0, height());
    bottom.setColorAt(0, clear);
    bottom.setColorAt(1, page);
    p.fillRect(QRect(0, height() - fadeHeight, width(), fadeHeight), bottom);
}

void WheelPicker::mousePressEvent(QMouseEvent *event)
{
    m_settle->stop();
    m_pressPos = event->position().toPoint();
    m_pressOffset = m_offset;
    m_dragging = false;
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void WheelPicker::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int dy = event->position().toPoint().y() - m_pressPos.y();
    if (!m_dragging && std::abs(dy) > 6)
        m_dragging = true;
    if (m_dragging) {
        // Dragging up moves to later rows: 96 pixels up with rows of 48 add 2. The bounds let the
        // wheel give a little at the ends yet still round to a real row: with 31 rows, -0.4 gives
        // 0 and 30.4 gives 30.
        m_offset = std::clamp(m_pressOffset - double(dy) / m_rowHeight, -0.4,
                              double(m_values.size()) - 0.6);
        update();
    }
}

void WheelPicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        settleAt(int(std::lround(m_offset)), true);
        return;
    }
    // A tap on a row above or below the middle turns the wheel to it.
    const double rows = (event->position().y() - height() / 2.0) / m_rowHeight;
    // In a wheel 300 high with rows of 48, a tap at y = 198 is one row below the middle. A tap in
    // the middle gives 0 and so finishes a turn that the press had stopped.
    settleAt(m_index + int(std::lround(rows)), true);
}

void WheelPicker::wheelEvent(QWheelEvent *event)
{
    // A usual mouse notch is 120, but touchpads send smaller amounts, so the rest is kept: three
    // times 50 makes one step and leaves 30. Positive amounts go to earlier rows, hence the minus
    // below.
    m_wheelAccumulator += event->angleDelta().y();
    const int steps = m_wheelAccumulator / 120;
    if (steps != 0) {
        m_wheelAccumulator -= steps * 120;
        settleAt(m_index - steps, true);
    }
    event->accept();
}

void WheelPicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        settleAt(m_index - 1, true);
        break;
    case Qt::Key_Down:
        settleAt(m_index + 1, true);
        break;
    case Qt::Key_PageUp:
        settleAt(m_index - 5, true);
        break;
    case Qt::Key_PageDown:
        settleAt(m_index + 5, true);
        break;
    default:
        // Other keys go to the base class, which ignores them so that a parent can act on them;
        // returning here skips the accept() below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
