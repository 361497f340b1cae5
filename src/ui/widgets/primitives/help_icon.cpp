/*
 * Paints a help icon, with a translucent disc behind it while held down, and on a click starts the
 * navigation to the stored anchor without waiting for it to finish.
 */
#include "ui/widgets/primitives/help_icon.h"

#include "core/platform/async_utils.h"
#include "ui/utils/help_navigation.h"
#include "ui/utils/kit_style.h"

#include <QPainter>

namespace {
constexpr int kIconSize = 24;
constexpr int kSideSpace = 15;
} // namespace

HelpIcon::HelpIcon(QString anchor, QWidget *parent)
    : QAbstractButton(parent)
    , m_anchor(std::move(anchor))
{
    // Reachable with Tab, but a click does not take the focus from the field being edited.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Not awaited: a failure goes to the error capture.
        async::startDetached(helpNavigation(m_anchor), QStringLiteral("helpNavigation"));
    });
}

QSize HelpIcon::sizeHint() const
{
    // The width is 24 + 2 * 15 = 54, so the area that takes a tap is larger than the icon painted
    // in its middle.
    return {kIconSize + 2 * kSideSpace, kit::kMinTouch};
}

void HelpIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        QColor press = kit::primary(this);
        press.setAlpha(40);
        p.setPen(Qt::NoPen);
        p.setBrush(press);
        p.drawEllipse(rect().center() + QPointF(0.5, 0.5), 20, 20);
    }
    const QPixmap pm = kit::iconPixmap(QStringLiteral("help"), kit::primary(this), kIconSize,
                                       devicePixelRatioF());
    p.drawPixmap(QPoint((width() - kIconSize) / 2, (height() - kIconSize) / 2), pm);
}
