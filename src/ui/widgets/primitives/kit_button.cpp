/*
 * Draws a push button by itself instead of leaving it to the platform style. A paint event first
 * works out the fill and foreground colours from the kind, the enabled state and the pressed
 * state, then packs them with the text, font and icon into a key. The kit's face cache gets that
 * key together with the routine that draws the face. Setters store a value and ask for a repaint;
 * those that change the content's width also make the layout measure again.
 */
#include "ui/widgets/primitives/kit_button.h"

#include "ui/utils/kit_style.h"

#include <QPainter>

namespace {
constexpr int kIconSize = 20;
constexpr int kIconGap = 8;
constexpr int kSidePadding = 16;
constexpr qreal kRadius = 10;
} // namespace

KitButton::KitButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // In a dialog, push buttons are auto-default, so Enter could click one the user never chose.
    setAutoDefault(false);
    setMinimumHeight(kit::kMinTouch);
}

void KitButton::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void KitButton::setIconName(const QString &name)
{
    m_iconName = name;
    // An icon widens the size hint, so a repaint alone would leave the old width in the layout.
    updateGeometry();
    update();
}

void KitButton::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

void KitButton::setLabelPixelSize(int px)
{
    m_labelPx = px;
    updateGeometry();
    update();
}

// Measures with the same font as paintFace. A label 60 wide with an icon gives 2 * 16 + 60 + 20 +
// 8 = 120; an icon alone gives 52, without the gap.
QSize KitButton::sizeHint() const
{
    const QFontMetrics fm(kit::font(this, m_labelPx, QFont::DemiBold));
    int w = 2 * kSidePadding + fm.horizontalAdvance(text());
    if (!m_iconName.isEmpty())
        w += kIconSize + (text().isEmpty() ? 0 : kIconGap);
    return {std::max(w, kit::kMinTouch), kit::kMinTouch};
}

// Lets a layout squeeze the button below the width of its label, which paintFace then shortens
// with an ellipsis.
QSize KitButton::minimumSizeHint() const
{
    return {kit::kMinTouch, kit::kMinTouch};
}

QColor KitButton::fill() const
{
    if (m_kind != Kind::Filled)
        return Qt::transparent;
    // Comes before the custom colour, so a disabled filled button is grey whatever setFillColor
    // was given.
    if (!isEnabled())
        return QColor(0, 0, 0, 30);
    QColor c = m_fill.value_or(kit::primary(this));
    return isDown() ? c.darker(115) : c;
}

QColor KitButton::foreground() const
{
    if (!isEnabled())
        return QColor(0, 0, 0, 97);
    if (m_kind == Kind::Filled)
        return Qt::white;
    // Outlined and text buttons have no fill, so the colour from setFillColor tints their label,
    // icon and outline instead.
    return m_fill.value_or(kit::primary(this));
}

void KitButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor fillColor = fill();
    const QColor foregroundColor = foreground();
    const bool focused = hasFocus();
    // A new state that paintFace draws must go into this key too, or two different looks would
    // share one picture.
    kit::FaceKey key(QLatin1StringView("kit-button"));
    key << int(m_kind) << isEnabled() << isDown() << focused << fillColor.rgba() << foregroundColor.rgba()
        << m_labelPx << m_iconName << font() << text();
    kit::paintCachedFace(painter, this, key, [&](QPainter &p) { paintFace(p, fillColor, foregroundColor, focused); });
}

void KitButton::paintFace(QPainter &p, const QColor &fillColor, const QColor &foregroundColor, bool focused) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (m_kind == Kind::Filled) {
        if (isEnabled() && !isDown()) {
            // A soft shadow makes it a raised button.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 28));
            p.drawRoundedRect(r.adjusted(0, 1.5, 0, 1.5), kRadius, kRadius);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fillColor);
        // The face stops 1.5 above the bottom of r while the shadow is moved 1.5 down, so the
        // shadow shows as a strip below it.
        p.drawRoundedRect(r.adjusted(0, 0, 0, -1.5), kRadius, kRadius);
    } else {
        if (isDown()) {
            QColor tint = foregroundColor;
            tint.setAlpha(36);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(r, kRadius, kRadius);
        }
        if (m_kind == Kind::Outlined) {
            p.setPen(QPen(isEnabled() ? foregroundColor : QColor(0, 0, 0, 60), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, kRadius, kRadius);
        }
    }
    if (focused && !isDown()) {
        // Visible focus for keyboard users.
        const QColor ring = m_kind == Kind::Filled ? QColor(255, 255, 255, 170) : foregroundColor;
        p.setPen(QPen(ring, 1.5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The bottom inset is 3 plus the 1.5 by which the filled face is shorter.
        p.drawRoundedRect(r.adjusted(3, 3, -3, -4.5), kRadius - 3, kRadius - 3);
    }

    const QFont f = kit::font(this, m_labelPx, QFont::DemiBold);
    const QFontMetrics fm(f);
    const bool hasIcon = !m_iconName.isEmpty();
    // Keeps at least 8 free on both sides: a button 120 wide with an icon leaves 120 - 16 - 28 =
    // 76 for the label.
    const int avail = width() - 2 * 8 - (hasIcon ? kIconSize + kIconGap : 0);
    const QString label = fm.elidedText(text(), Qt::ElideRight, std::max(0, avail));
    const int contentWidth = (hasIcon ? kIconSize : 0)
                             + (hasIcon && !label.isEmpty() ? kIconGap : 0)
                             + fm.horizontalAdvance(label);
    int x = (width() - contentWidth) / 2;
    const int midY = (height() - (m_kind == Kind::Filled ? 1 : 0)) / 2;
    if (hasIcon) {
        p.drawPixmap(x, midY - kIconSize / 2,
                     kit::iconPixmap(m_iconName, foregroundColor, kIconSize, devicePixelRatioF()));
        x += kIconSize + kIconGap;
    }
    p.setFont(f);
    p.setPen(foregroundColor);
    p.drawText(QRect(x, 0, width() - x, height() - (m_kind == Kind::Filled ? 1 : 0)),
               Qt::AlignVCenter | Qt::AlignLeft, label);
}
