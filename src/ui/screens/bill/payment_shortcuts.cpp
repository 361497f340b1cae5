/*
 * Draws the payment shortcuts and reports which one was pressed. PaymentShortcuts builds its
 * buttons from a table and turns each click into one signal carrying the shortcut. A press changes
 * no highlight here: that comes back through setState, which passes it to the buttons. Each button
 * paints itself from its highlight, press and focus state and the theme's colours.
 */
#include "ui/screens/bill/payment_shortcuts.h"

#include "core/localization/localization.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

using bill_panel_rules::Shortcut;

namespace {
constexpr int kIconSize = 24;
constexpr qreal kRadius = 6;

// The accent of a highlighted shortcut: the theme's tertiary colour, else its secondary one.
QColor accent()
{
    // An invalid or fully transparent tertiary colour counts as absent.
    const QColor tertiary = theme::tertiary();
    return tertiary.isValid() && tertiary.alpha() > 0 ? tertiary : theme::secondary();
}
} // namespace

PaymentShortcutButton::PaymentShortcutButton(QString iconPath, bool tint, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconPath(std::move(iconPath))
    , m_tint(tint)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PaymentShortcutButton::setHighlighted(bool on)
{
    // setState calls this on every button, so those whose state stays the same are not repainted.
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    update();
}

void PaymentShortcutButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The tinted icon takes the secondary colour, which the accent hides when there is a
    // tertiary one.
    kit::FaceKey key(QLatin1StringView("payment-shortcut"));
    // Whatever state or colour alters the drawing belongs in this key, or a face painted for
    // another state could be reused.
    key << m_highlighted << isDown() << hasFocus() << int(m_tint) << accent().rgba() << theme::secondary().rgba()
        << m_iconPath;
    kit::paintCachedFace(painter, this, key, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards on each side, so that the outline one pixel wide fills whole
        // pixels: a side of 42 runs from 0.5 to 41.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = m_highlighted ? accent() : QColor(Qt::white);
        if (isDown())
            fill = fill.darker(110);
        // The pen is set after the darkening, so a highlighted button's outline darkens with its
        // fill while pressed.
        p.setPen(QPen(m_highlighted ? fill : theme::divider(), 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, kRadius, kRadius);
        if (hasFocus()) {
            p.setPen(QPen(theme::iconColor(), 1.2, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(3, 3, -3, -3), kRadius - 2, kRadius - 2);
        }
        const qreal dpr = devicePixelRatioF();
        QPixmap pixmap;
        if (m_tint) {
            const QColor iconColor = m_highlighted ? theme::secondary() : QColor(theme::kGrey);
            pixmap = theme::svgPixmap(m_iconPath, iconColor, kIconSize, dpr);
        } else {
            // Scaled to device pixels to stay sharp: at a ratio of 1.5 the box is 36 by 36. The
            // ratio set afterwards makes that 24 logical units again; without it the image would
            // be drawn too large.
            pixmap = QPixmap(m_iconPath).scaled(QSize(kIconSize, kIconSize) * dpr, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(dpr);
        }
        const QSizeF logical = pixmap.deviceIndependentSize();
        // Centred by its real size, as an image that is not square fills only part of the box: 24
        // by 12 on a side of 42 starts at 9 and 15.
        p.drawPixmap(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), pixmap);
    });
}

PaymentShortcuts::PaymentShortcuts(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentShortcuts"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(0);
    struct Entry
    {
        Shortcut shortcut;
        const char *name;
        const char *icon;
        bool tint;
        const char *tooltipKey;
    };
    const Entry entries[] = {
        {Shortcut::Cash, "shortcutCash", ":/assets/images/payment/cash.svg", true, "cash"},
        {Shortcut::Card, "shortcutCard", ":/assets/images/payment/card.svg", true, "card"},
        {Shortcut::Ips, "shortcutIps", ":/assets/images/ips-icon-2.png", false, nullptr},
        {Shortcut::WireTransfer, "shortcutWireTransfer", ":/assets/images/payment/wire_transfer.svg", true,
         "wiretransfer"},
        {Shortcut::Others, "shortcutOthers", ":/assets/images/kit/list.svg", true, "others"},
    };
    for (const Entry &entry : entries) {
        auto *button = new PaymentShortcutButton(QString::fromLatin1(entry.icon), entry.tint, this);
        button->setObjectName(QLatin1String(entry.name));
        // A null key means no tooltip, as for the instant payment entry.
        if (entry.tooltipKey)
            button->setToolTip(l10n::tr(QLatin1String(entry.tooltipKey)));
        // Copied for the lambda, because the table is local and gone by the time of a click.
        const Shortcut shortcut = entry.shortcut;
        connect(button, &QAbstractButton::clicked, this, [this, shortcut] { emit pressed(shortcut); });
        m_buttons.insert(shortcut, button);
        // Equal cells, each button centred in its own: a hidden one gives its cell away.
        row->addWidget(button, 1, Qt::AlignCenter);
    }
}

// The constructor inserts a button for Ips, so the lookup finds one. Comparing every key clears
// the former highlight in the same pass, and a value without a button would clear them all.
void PaymentShortcuts::setState(bool ipsShown, Shortcut highlighted)
{
    m_buttons.value(Shortcut::Ips)->setVisible(ipsShown);
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setHighlighted(it.key() == highlighted);
}
