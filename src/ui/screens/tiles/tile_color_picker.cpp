/*
 * Shows a fixed list of colours as circles that wrap to the widget's width and reports the one
 * clicked. circleRect is the single source of the layout: painting and hit testing both go through
 * it, while heightForWidth repeats its count of circles per row to reserve the right height. The
 * choice lives in m_picked, set by the owner or by a click.
 */
#include "ui/screens/tiles/tile_color_picker.h"

#include "ui/screens/tiles/tile_cards.h"
#include "ui/utils/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kCircle = 42;
constexpr int kGap = 10;

} // namespace

TileColorPicker::TileColorPicker(QWidget *parent) : QWidget(parent), m_choices(choices())
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QList<QRgb> TileColorPicker::choices()
{
    const QColor primary = theme::primary();
    return {primary.rgba(), primary.darker(140).rgba(), theme::tertiary().rgba(),
            theme::secondary().rgba(), 0xFF2196F3, 0xFF4CAF50, 0xFFFFEB3B, 0xFFF44336, 0xFF9C27B0};
}

void TileColorPicker::setPicked(std::optional<QRgb> color)
{
    // Does not emit colorPicked; only a click does, so an owner can set the colour without being
    // called back.
    m_picked = color;
    update();
}

QRect TileColorPicker::circleRect(int index) const
{
    // The gap is added to the width because the last circle in a row needs none: 250 pixels give
    // 260 / 52 = 5 circles. At least 1, as the result is a divisor.
    const int perRow = std::max(1, (width() + kGap) / (kCircle + kGap));
    return QRect((index % perRow) * (kCircle + kGap), (index / perRow) * (kCircle + kGap), kCircle,
                 kCircle);
}

int TileColorPicker::heightForWidth(int width) const
{
    const int perRow = std::max(1, (width + kGap) / (kCircle + kGap));
    // Rounds up: nine circles at five per row make (9 + 4) / 5 = 2 rows, 104 pixels high.
    const int rows = int((m_choices.size() + perRow - 1) / perRow);
    return std::max(100, rows * (kCircle + kGap));
}

QSize TileColorPicker::sizeHint() const
{
    return QSize(5 * (kCircle + kGap), heightForWidth(5 * (kCircle + kGap)));
}

void TileColorPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Matched by value, so a colour outside the choices marks no circle.
    const QRgb marked = m_picked.value_or(theme::primary().rgba());
    for (int i = 0; i < m_choices.size(); ++i) {
        const QRect circle = circleRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(m_choices.at(i)));
        painter.drawEllipse(circle);
        if (m_choices.at(i) == marked)
            tile_cards::paintIcon(painter, QRectF(circle).adjusted(9, 9, -9, -9),
                                  tile_cards::CardIcon::Check, Qt::white);
    }
}

void TileColorPicker::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_choices.size(); ++i) {
        // The whole square around a circle takes the click; the gaps do nothing.
        if (circleRect(i).contains(event->position().toPoint())) {
            // Stored before the signal, so that picked() is already right in a connected slot.
            m_picked = m_choices.at(i);
            update();
            emit colorPicked(m_choices.at(i));
            return;
        }
    }
}
