/*
 * Lays out the logo, a column of item buttons and the extend arrow, and reports clicks as signals
 * without navigating or extending by itself. The owner supplies the items through setItems and
 * answers extendToggled by calling setExtended. The two flags m_extendable and m_extended decide
 * the look, and applyShape carries them over to the widths, the buttons and the arrow. The rail is
 * never extended while it is not extendable.
 */
#include "ui/widgets/shell/navigation_rail.h"

#include "core/localization/localization.h"
#include "core/platform/env_config.h"
#include "ui/utils/theme.h"
#include "ui/widgets/shell/nav_item_button.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The logo of the configured palette; the place stays empty when there is no such picture.
QPixmap logoPixmap()
{
    const QString name = EnvConfig::isLoaded() ? EnvConfig::valueOr(QStringLiteral("THEME"), QString())
                                               : QString();
    // Read as PNG outright: probing the image plugins would load every one of them.
    QImageReader reader(QStringLiteral(":/assets/images/%1.png").arg(name), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage logo = reader.read();
    if (logo.isNull())
        return {};
    // The picture is scaled to 50 logical pixels in device pixels, then marked with the ratio: at
    // 1.5 it is 75 pixels wide and still takes up 50. Without the mark it would be laid out 75
    // wide.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap scaled = QPixmap::fromImage(logo.scaledToWidth(qRound(50 * dpr), Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

} // namespace

NavigationRail::NavigationRail(QWidget *parent)
    : QWidget(parent)
    , m_logo(new QLabel(this))
    , m_extendButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("navigationRail"));
    // Promises Qt that paintEvent covers the whole widget, so the background is not erased first.
    // The full fillRect there must stay, or old pixels would show through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_extendButton->setObjectName(QStringLiteral("railExtend"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(4);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setPixmap(logoPixmap());
    m_logo->setFixedHeight(66);
    column->addWidget(m_logo);
    column->addSpacing(8);
    for (int i = 0; i < navigation::kMenuCount; ++i) {
        auto *button = new NavItemButton(NavItemButton::Shape::RailIcon, this);
        button->setObjectName(QStringLiteral("railItem%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            // The enabled flag is read at the click, so it belongs to the latest item. Items
            // without the right are reported too, and the receiver decides what to do.
            Q_EMIT destinationSelected(i, m_buttons[i]->item().enabled);
        });
        column->addWidget(button);
        m_buttons.append(button);
    }
    column->addStretch(1);
    m_extendButton->setAutoRaise(true);
    m_extendButton->setIconSize(QSize(24, 24));
    m_extendButton->setFixedSize(48, 48);
    connect(m_extendButton, &QToolButton::clicked, this, &NavigationRail::extendToggled);
    column->addWidget(m_extendButton, 0, Qt::AlignLeft);
    column->setAlignment(m_extendButton, Qt::AlignHCenter);
    column->addSpacing(8);
    applyShape();
}

NavItemButton *NavigationRail::itemButton(int index) const
{
    // Gives nullptr for an index outside the column.
    return m_buttons.value(index);
}

void NavigationRail::setExtendable(bool extendable)
{
    if (m_extendable == extendable)
        return;
    m_extendable = extendable;
    // Losing the arrow also collapses the rail; otherwise the user would have no way to close it.
    if (!extendable)
        m_extended = false;
    applyShape();
}

void NavigationRail::setExtended(bool extended)
{
    // A request to extend is ignored while the rail is not extendable, and it is not remembered
    // for later.
    extended = extended && m_extendable;
    if (m_extended == extended)
        return;
    m_extended = extended;
    applyShape();
}

void NavigationRail::setItems(const QList<NavItem> &items, int selected)
{
    // Stops at the shorter of the two lists; buttons beyond the given items keep what they had.
    for (int i = 0; i < m_buttons.size() && i < items.size(); ++i)
        m_buttons[i]->setItem(items[i], i == selected);
}

// Brings all widgets in line with the two flags. The constructor calls it last because it needs
// the buttons, the arrow and the layout to exist.
void NavigationRail::applyShape()
{
    setFixedWidth(m_extended ? kExtendedWidth : kCollapsedWidth);
    for (NavItemButton *button : m_buttons) {
        button->setShape(m_extended ? NavItemButton::Shape::RailExtended : NavItemButton::Shape::RailIcon);
        // The fixed size overrides the button's own size hint: a collapsed item is 60 high here,
        // not the 64 it asks for.
        button->setFixedSize(m_extended ? QSize(kExtendedWidth, 56) : QSize(kCollapsedWidth, 60));
    }
    m_extendButton->setVisible(m_extendable);
    const QString arrow = m_extended ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
    m_extendButton->setIcon(theme::icon(arrow, theme::iconColor()));
    m_extendButton->setToolTip(l10n::tr(m_extended ? QStringLiteral("collapseMenu") : QStringLiteral("expandMenu")));
    m_extendButton->setAccessibleName(m_extendButton->toolTip());
    // The arrow sits at the right edge of the extended rail and in the middle of the narrow one.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->setAlignment(m_extendButton, m_extended ? Qt::AlignRight : Qt::AlignHCenter);
}

void NavigationRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(theme::divider());
    p.drawLine(rect().topRight(), rect().bottomRight());
}
