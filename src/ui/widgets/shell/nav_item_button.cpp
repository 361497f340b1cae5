/*
 * Draws one navigation item in one of three shapes and reports clicks as a normal button. setItem
 * stores the new item, starts the badge fade if a badge came or went, and asks for a repaint. The
 * fade drives m_badgeOpacity, which paintEvent reads together with the item, the shape and the
 * button state to draw the face through a cache. The item's enabled flag changes the look only:
 * the widget itself stays enabled and still emits clicked.
 */
#include "ui/widgets/shell/nav_item_button.h"

#include "core/localization/localization.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconSize = 24;

} // namespace

NavItemButton::NavItemButton(Shape shape, QWidget *parent)
    : QAbstractButton(parent)
    , m_shape(shape)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_fade.setDuration(500);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_badgeOpacity = v.toReal();
        update();
    });
    // The end of a fade-in comes here as well, so the badge is dropped only when the item no
    // longer has one.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        if (!m_item.badge)
            m_badge.reset();
    });
}

void NavItemButton::setShape(Shape shape)
{
    m_shape = shape;
    updateGeometry();
    update();
}

std::optional<NavBadge> NavItemButton::shownBadge() const
{
    return m_item.badge;
}

void NavItemButton::setItem(const NavItem &item, bool selected)
{
    // The shell gives every item again on each change of the state (every line the cashier
    // adds): an item that stays as it is is not repainted.
    const QString label = l10n::tr(item.key);
    // The label is compared besides the item because the translation of an unchanged key can
    // differ after a language change. m_hasItem lets the first call through even when the item
    // equals the default one.
    if (m_hasItem && item == m_item && selected == m_selected && label == text())
        return;
    m_hasItem = true;
    // Must be read before m_item is overwritten, or the appearance of a badge could not be told
    // from a mere change of its text.
    const bool hadBadge = m_item.badge.has_value();
    m_item = item;
    m_selected = selected;
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    // When the badge goes, the old one stays in m_badge so that there is something to draw while
    // it fades out.
    if (item.badge)
        m_badge = item.badge;
    // A count going from 3 to 4 just repaints. Only a badge that comes or goes fades, and it
    // starts from the present opacity, so a change in the middle of a fade does not jump.
    if (item.badge.has_value() != hadBadge) {
        m_fade.stop();
        m_fade.setStartValue(m_badgeOpacity);
        m_fade.setEndValue(item.badge ? 1.0 : 0.0);
        m_fade.start();
    }
    update();
}

QSize NavItemButton::sizeHint() const
{
    switch (m_shape) {
    case Shape::BarItem:
        return {72, 64};
    case Shape::RailIcon:
        return {72, 64};
    case Shape::RailExtended:
        return {176, 56};
    }
    return {72, 64};
}

QSize NavItemButton::minimumSizeHint() const
{
    // The bar's buttons may be squeezed down to 48 wide in a narrow window; the rail shapes do not
    // go below their size hint.
    return m_shape == Shape::BarItem ? QSize(48, 60) : sizeHint();
}

void NavItemButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The key names the state the face is drawn from. Anything new that the drawing below depends
    // on has to be added here too, or a picture of an older state could be painted.
    kit::FaceKey key(QLatin1StringView("nav-item"));
    key << int(m_shape) << m_selected << isDown() << m_item.enabled << hasFocus()
        << (m_item.color ? m_item.color->rgba() : 0u) << theme::primary().rgba() << m_item.iconName << font();
    // An invisible badge adds nothing to the key, while each opacity step of a fade counts as a
    // face of its own.
    if (m_badge && m_badgeOpacity > 0)
        key << m_badge->color.rgba() << m_badge->textPixelSize << double(m_badgeOpacity) << m_badge->text;
    key << QStringView(u"|") << text();
    kit::paintCachedFace(painter, this, key, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);

        const QColor primary = theme::primary();
        // Selection wins over the item's own colour; an unselected item without a colour gets the
        // normal icon colour.
        const QColor iconColor = m_selected ? primary : m_item.color.value_or(theme::iconColor());
        const QColor pill = QColor::fromRgba(theme::current().swatch.shade(m_selected ? 100 : 50));

        QRect iconRect;
        QRect labelRect;
        QFont labelFont = font();
        if (m_shape == Shape::BarItem) {
            const int pillW = 56;
            const int pillH = 30;
            const QRect pillRect((width() - pillW) / 2, 8, pillW, pillH);
            if (m_selected) {
                p.setPen(Qt::NoPen);
                p.setBrush(pill);
                p.drawRoundedRect(pillRect, pillH / 2.0, pillH / 2.0);
            } else if (isDown() && m_item.enabled) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromRgba(theme::current().swatch.shade(50)));
                p.drawRoundedRect(pillRect, pillH / 2.0, pillH / 2.0);
            }
            // QRect::center() rounds down for even sizes, and the + 1 makes up for it. In a 72
            // wide button the pill covers x 8 to 63, its centre is 35 and the icon starts at 24,
            // with 24 pixels free on both sides.
            iconRect = QRect(pillRect.center().x() - kIconSize / 2 + 1, pillRect.center().y() - kIconSize / 2 + 1,
                             kIconSize, kIconSize);
            labelFont.setPixelSize(10);
            labelFont.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
            labelRect = QRect(0, pillRect.bottom() + 4, width(), height() - pillRect.bottom() - 6);
        } else {
            const int pillH = 40;
            const bool extended = m_shape == Shape::RailExtended;
            const QRect pillRect = extended ? QRect(8, (height() - pillH) / 2, width() - 16, pillH)
                                            : QRect((width() - 56) / 2, (height() - pillH) / 2, 56, pillH);
            if (m_selected || (isDown() && m_item.enabled)) {
                p.setPen(Qt::NoPen);
                p.setBrush(m_selected ? pill : QColor::fromRgba(theme::current().swatch.shade(50)));
                p.drawRoundedRect(pillRect, pillH / 2.0, pillH / 2.0);
            }
            // Extended, the icon sits 16 pixels inside the pill. In a 192 by 56 button the pill
            // covers x 8 to 183, the icon 24 to 47 and the label 71 to 178.
            const int iconX = extended ? pillRect.left() + 16 : pillRect.center().x() - kIconSize / 2 + 1;
            iconRect = QRect(iconX, pillRect.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
            if (extended) {
                labelFont.setPixelSize(14);
                labelFont.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
                // Room for a badge at the icon's corner.
                labelRect = QRect(iconRect.right() + 24, pillRect.top(), pillRect.right() - iconRect.right() - 28,
                                  pillRect.height());
            }
        }

        p.drawPixmap(iconRect, theme::iconPixmap(m_item.iconName, iconColor, kIconSize));

        // RailIcon never sets labelRect, so it stays null and no label is drawn.
        if (!labelRect.isNull()) {
            p.setFont(labelFont);
            // Unselected labels black, the selected one in the primary colour; disabled ones grey.
            QColor labelColor = m_selected ? primary : QColor(Qt::black);
            if (!m_selected && !m_item.enabled)
                labelColor = theme::disabledColor().darker(130);
            p.setPen(labelColor);
            const int flags = m_shape == Shape::BarItem ? Qt::AlignHCenter | Qt::AlignTop
                                                        : Qt::AlignLeft | Qt::AlignVCenter;
            p.drawText(labelRect, flags, p.fontMetrics().elidedText(text(), Qt::ElideRight, labelRect.width()));
        }

        if (m_badge && m_badgeOpacity > 0) {
            const NavBadge &badge = *m_badge;
            QFont badgeFont = font();
            badgeFont.setWeight(QFont::DemiBold);
            badgeFont.setPixelSize(badge.textPixelSize > 0 ? badge.textPixelSize : 12);
            const QString content = badge.text.trimmed();
            // Always a circle: wide enough for "10+".
            const int textWidth = QFontMetrics(badgeFont).horizontalAdvance(content) + 6;
            // A badge of blanks only, such as the " " of the settings item, is trimmed to nothing
            // and becomes a plain dot 11 wide. With text the side is at least 18 and grows with
            // the text.
            const int side = content.isEmpty() ? 11 : qMax(18, textWidth);
            // Anchored at the icon's top-right corner, leaving most of the icon visible.
            const QRectF badgeRect(iconRect.right() - (content.isEmpty() ? 4 : 7), iconRect.top() - (content.isEmpty() ? 3 : 8), side, side);
            p.setOpacity(m_badgeOpacity);
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(badge.color);
            p.drawRoundedRect(badgeRect, side / 2.0, side / 2.0);
            if (!content.isEmpty()) {
                p.setFont(badgeFont);
                p.setPen(Qt::white);
                p.drawText(badgeRect, Qt::AlignCenter, content);
            }
            // The fade applies to the badge alone; without the reset the focus frame below would
            // fade with it.
            p.setOpacity(1);
        }

        if (hasFocus()) {
            p.setPen(QPen(primary, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(rect().adjusted(2, 2, -3, -3), 8, 8);
        }
    });
}
