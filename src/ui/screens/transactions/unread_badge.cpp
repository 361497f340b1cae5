/*
 * Draws an unread count as a small pill that sizes itself to its digits and hides at 0.
 */
#include "ui/screens/transactions/unread_badge.h"

#include <QPainter>

UnreadBadge::UnreadBadge(QWidget *parent)
    : QWidget(parent)
{
    // Clicks pass through to the tab bar beneath, so pressing the badge still selects its tab.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void UnreadBadge::setCount(int count)
{
    m_count = count;
    setVisible(count > 0);
    // The width depends on the number of digits, so the layout must ask for sizeHint() again.
    updateGeometry();
    update();
}

QSize UnreadBadge::sizeHint() const
{
    // Digits 7 pixels wide give 17, raised to 20, a circle; digits 24 wide give 34, a pill.
    const int width = fontMetrics().horizontalAdvance(QString::number(m_count)) + 10;
    return {qMax(20, width), 20};
}

void UnreadBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF4CAF50));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_count));
}
