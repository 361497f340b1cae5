/*
 * Paints a centred row of PIN cells, one per expected position, as hollow or filled circles or as
 * the typed characters. setState takes in the PIN, the display mode and the cell count together,
 * and the size and paint code work from those stored values.
 */
#include "ui/screens/session/pin_dots.h"

#include "ui/utils/theme.h"

#include <QPainter>

#include <algorithm>

PinDots::PinDots(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

void PinDots::setState(const QString &pin, bool showDigits, int count)
{
    count = std::max(0, count);
    // Compared after the clamp, so a repeated negative count equals the stored 0 and causes no
    // repaint.
    if (pin == m_pin && showDigits == m_showDigits && count == m_count)
        return;
    m_pin = pin;
    m_showDigits = showDigits;
    m_count = count;
    // The count sets the width, so the layout must ask for sizeHint again: 4 cells need 4 * (25 +
    // 2 * 2) = 116 pixels.
    updateGeometry();
    update();
}

int PinDots::filledCells() const
{
    // Characters beyond the row are not counted: 6 typed with a count of 4 give 4.
    return std::min(int(m_pin.size()), m_count);
}

QSize PinDots::sizeHint() const
{
    return {m_count * (kCellWidth + 2 * kCellSpacing), kCellHeight};
}

void PinDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int rowWidth = m_count * (kCellWidth + 2 * kCellSpacing);
    int x = (width() - rowWidth) / 2 + kCellSpacing;
    const int top = (height() - kCellHeight) / 2;
    QFont digitFont = font();
    digitFont.setBold(true);
    digitFont.setPixelSize(24);
    for (int i = 0; i < m_count; ++i, x += kCellWidth + 2 * kCellSpacing) {
        const QRect cell(x, top, kCellWidth, kCellHeight);
        const bool typed = i < m_pin.size();
        if (typed && m_showDigits) {
            painter.setFont(digitFont);
            painter.setPen(theme::secondary());
            painter.drawText(cell.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                             QString(m_pin.at(i)));
            continue;
        }
        const int d = kCellWidth - 4;
        const QRect circle(cell.center().x() - d / 2, cell.center().y() - d / 2, d, d);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(typed ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        painter.drawEllipse(circle);
    }
}
