// Painting and touches of the kiosk buttons and chips.
#include "ui/screens/tiles/kiosk_group_button.h"

#include "ui/screens/tiles/tile_drag.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

// Paints a button in one of three styles and turns mouse and drag events into signals; what they
// lead to is the owner's. A left press starts a 500 ms timer: a release inside the button is a tap
// unless the timer fired first, and moving past the drag distance starts a drag if a payload is
// set. Drops pass the same test on entering and on landing, and their payload goes out as text.
// The setters only change members that the next paint or event reads.
KioskGroupButton::KioskGroupButton(Style style, const QColor &color, tile_cards::CardIcon icon,
                                   const QString &label, QWidget *parent)
    : QWidget(parent), m_style(style), m_color(color), m_icon(icon), m_label(label)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    if (style == Style::Panel)
        m_minimum = QSize(140, 64);
    // A panel button stretches across the width it gets, while chips and squares keep the width of
    // sizeHint(), which setMinimumEdge() decides. The height is fixed for all three.
    setSizePolicy(style == Style::Panel ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(500);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        emit longPressed();
    });
}

void KioskGroupButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void KioskGroupButton::setShowDragIndicator(bool show)
{
    m_dragIndicator = show;
    update();
}

void KioskGroupButton::setAcceptsDrops(bool accepts, bool articleOnly)
{
    m_acceptsDrops = accepts;
    m_articleOnly = articleOnly;
    setAcceptDrops(accepts);
}

// An empty payload, the initial state, keeps the button from being dragged: mouseMoveEvent()
// returns before it measures any distance.
void KioskGroupButton::setDragPayload(const QString &payload)
{
    m_payload = payload;
}

void KioskGroupButton::setMinimumEdge(int width, int height)
{
    m_minimum = QSize(width, height);
    updateGeometry();
}

QSize KioskGroupButton::sizeHint() const
{
    return m_minimum;
}

QSize KioskGroupButton::minimumSizeHint() const
{
    return m_minimum;
}

void KioskGroupButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dimmed)
        painter.setOpacity(0.3);
    const qreal radius = m_style == Style::Panel ? 8 : 5;
    const qreal border = m_selected ? 3 : 1;
    // A pen is drawn centred on the outline, so the box shrinks by half its width on each side.
    // The 3 px border of a selected button takes 1.5 px and is not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QColor fill = m_color;
    QColor edge = m_color;
    if (!m_selected) {
        fill.setAlphaF(0.15);
        edge.setAlphaF(0.3);
    }
    painter.setPen(QPen(edge, border));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    const QColor ink = m_selected ? QColor(Qt::white) : m_color;
    QFont font = this->font();
    font.setBold(m_selected);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    if (m_style == Style::Panel) {
        const QRectF inner = QRectF(rect()).adjusted(8, 4, -8, -4);
        const int lineHeight = metrics.height();
        const QStringList lines = [&] {
            // At most two lines, the second cut with an ellipsis.
            QStringList out;
            QString rest = m_label;
            // Wraps by words. If "Cold drinks" has room for 8 characters, fit drops to 8 ("Cold
            // dri"), the last space is at 4, so the first line is "Cold" and "drinks" is left for
            // the second. A word with no space before the limit is broken at fit, which stays at 1
            // or more so that each round uses up some text.
            while (!rest.isEmpty() && out.size() < 2) {
                int fit = rest.size();
                while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > inner.width())
                    --fit;
                if (out.size() == 1 || fit == rest.size()) {
                    out.append(metrics.elidedText(rest, Qt::ElideRight, int(inner.width())));
                    break;
                }
                const int space = rest.left(fit).lastIndexOf(u' ');
                if (space > 0)
                    fit = space;
                out.append(rest.left(fit));
                rest = rest.mid(fit).trimmed();
            }
            return out;
        }();
        // Icon, gap and text are centred as one block. In a 64 px button with two 16 px lines the
        // total is 54 of the 56 px inside, so the icon starts at 4 + 1 = 5.
        const qreal total = 20 + 2 + lines.size() * lineHeight;
        qreal y = inner.top() + (inner.height() - total) / 2;
        tile_cards::paintIcon(painter, QRectF(inner.center().x() - 10, y, 20, 20), m_icon, ink);
        y += 22;
        painter.setPen(ink);
        for (const QString &line : lines) {
            painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
    } else if (m_style == Style::Chip) {
        const int iconSize = 18;
        // The text gets what the icon, the 6 px gap and 16 px of side room leave: 80 px in a chip
        // 120 px wide.
        const QString text = metrics.elidedText(m_label, Qt::ElideRight, width() - iconSize - 6 - 16);
        const int wide = iconSize + (text.isEmpty() ? 0 : 6 + metrics.horizontalAdvance(text));
        qreal x = (width() - wide) / 2.0;
        tile_cards::paintIcon(painter, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), m_icon, m_color);
        painter.setPen(m_color);
        painter.drawText(QRectF(x + iconSize + 6, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    } else {
        const int iconSize = 24;
        tile_cards::paintIcon(painter, QRectF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize),
                              m_icon, m_color);
    }
    // Dimming covers only the button itself; the drag handle and the drop frame below are drawn at
    // full strength.
    painter.setOpacity(1.0);
    if (m_dragIndicator) {
        const QRectF corner(width() - 22, 0, 22, 22);
        QPainterPath path;
        path.addRoundedRect(corner, 5, 5);
        painter.fillPath(path, QColor(0, 0, 0, 120));
        tile_cards::paintIcon(painter, corner.adjusted(3, 3, -3, -3), tile_cards::CardIcon::Move, Qt::white);
    }
    if (m_hover) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    }
}

void KioskGroupButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_longPressed = false;
    m_pressPos = event->position().toPoint();
    emit pressed(event->globalPosition().toPoint());
    m_longPress.start();
}

void KioskGroupButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_payload.isEmpty())
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // The press is used up before the drag begins. Otherwise the timer could fire a long press
    // while exec() runs its event loop, or a later release could count as a tap.
    m_pressed = false;
    m_longPress.stop();
    // exec() returns only when the drag is over, and the handling of the drop may have destroyed
    // this button by then, so members are touched afterwards only if the guard still holds.
    const QPointer<KioskGroupButton> self(this);
    auto *mime = new QMimeData;
    mime->setData(kTileMimeType, m_payload.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    QPixmap picture(size());
    picture.fill(Qt::transparent);
    // Leaving out the window background keeps the area outside the rounded corners transparent in
    // the drag picture.
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QPixmap shown(picture.size());
    shown.fill(Qt::transparent);
    {
        QPainter painter(&shown);
        painter.setOpacity(0.8);
        painter.drawPixmap(0, 0, picture);
    }
    drag->setPixmap(shown);
    // Set after the picture is rendered, otherwise the picture would be dimmed as well.
    m_dimmed = true;
    update();
    emit dragStarted();
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    m_dimmed = false;
    update();
    emit dragFinished();
}

void KioskGroupButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress.stop();
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (!wasPressed || m_longPressed || !rect().contains(event->position().toPoint()))
        return;
    emit tapped();
}

// With articleOnly the payload must also parse and carry an article, so an unreadable one is
// refused. Without it the format alone decides and the owner has to check the content.
bool KioskGroupButton::takes(const QMimeData *mime) const
{
    if (!m_acceptsDrops || !mime->hasFormat(kTileMimeType))
        return false;
    if (!m_articleOnly)
        return true;
    const std::optional<TileDrag> drag = readTileDrag(QString::fromUtf8(mime->data(kTileMimeType)));
    return drag && drag->hasArticle;
}

void KioskGroupButton::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takes(event->mimeData()))
        return event->ignore();
    m_hover = true;
    update();
    event->acceptProposedAction();
}

void KioskGroupButton::dragLeaveEvent(QDragLeaveEvent *)
{
    m_hover = false;
    update();
}

// Qt sends a drop instead of a leave event, so the frame is cleared here too, and before the test
// so that a refused drop clears it as well.
void KioskGroupButton::dropEvent(QDropEvent *event)
{
    m_hover = false;
    update();
    if (!takes(event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    emit dropped(QString::fromUtf8(event->mimeData()->data(kTileMimeType)));
}
