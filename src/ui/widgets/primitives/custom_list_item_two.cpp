/*
 * Lays out a row of given widgets and turns a click or a key into a splash followed by the row's
 * action. A press only darkens the row; the release inside it, or a key, goes to splashAndTap(),
 * which starts the animation and a separate single-shot timer that calls onTap. The arrow calls
 * onTap directly, without splash or timer. Painting reads just the pressed flag, the splash
 * progress and its centre.
 */
#include "ui/widgets/primitives/custom_list_item_two.h"

#include "ui/utils/kit_style.h"
#include "core/middleware/time_outs.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

namespace {
constexpr int kVerticalSpace = 3;
constexpr int kContentLeft = 20;
constexpr int kContentRight = 2;
} // namespace

CustomListItemTwo::CustomListItemTwo(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_tapTimer(new QTimer(this))
{
    setFixedHeight(m_options.height + 2 * kVerticalSpace);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row is reached with the Tab key but does not take the focus when clicked.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The widgets passed in become children of the row, which then owns and deletes them.
    if (m_options.thumbnail)
        m_options.thumbnail->setParent(this);
    if (m_options.content) {
        m_options.content->setParent(this);
        // Clicks pass through to the row, so controls inside the content cannot be used with the
        // mouse.
        m_options.content->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (m_options.thumbnail)
        m_options.thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!m_options.hideArrow) {
        m_arrow = new QToolButton(this);
        m_arrow->setObjectName(QStringLiteral("rowArrow"));
        m_arrow->setAutoRaise(true);
        m_arrow->setFocusPolicy(Qt::NoFocus);
        m_arrow->setIcon(kit::icon(QStringLiteral("chevron_right"), kit::textMuted(this), 24));
        m_arrow->setIconSize(QSize(24, 24));
        m_arrow->setFixedSize(kit::kMinTouch, kit::kMinTouch);
        // Enabled even without an action; it then does nothing.
        connect(m_arrow, &QToolButton::clicked, this, [this] {
            if (m_options.onTap)
                m_options.onTap();
        });
    }
    if (m_options.extraButton)
        m_options.extraButton->setParent(this);

    // The timer is a child of the row, so an action still waiting is dropped when the row is
    // deleted.
    m_tapTimer->setSingleShot(true);
    connect(m_tapTimer, &QTimer::timeout, this, [this] {
        if (m_options.onTap)
            m_options.onTap();
    });
}

// Space is taken from the right: first the extra button, then the arrow, and the content gets the
// rest. For 360 x 78 with neither of them, h is 72, the picture is 72 x 72 at y 3, and the content
// starts at 92 and is 360 - 2 - 92 = 266 wide. A row too narrow gives the content width 0, not a
// negative one.
CustomListItemTwo::Geometry CustomListItemTwo::geometryFor(const QSize &size, bool hideArrow, int extraWidth)
{
    Geometry g;
    const int h = size.height() - 2 * kVerticalSpace;
    g.thumbnail = QRect(0, kVerticalSpace, h, h);
    int right = size.width();
    if (extraWidth > 0) {
        g.extra = QRect(right - extraWidth, kVerticalSpace + (h - kit::kMinTouch) / 2, extraWidth,
                        kit::kMinTouch);
        right -= extraWidth;
    }
    if (!hideArrow) {
        g.arrow = QRect(right - kit::kMinTouch, kVerticalSpace + (h - kit::kMinTouch) / 2,
                        kit::kMinTouch, kit::kMinTouch);
        right -= kit::kMinTouch;
    }
    const int left = h + kContentLeft;
    g.content = QRect(left, kVerticalSpace, std::max(0, right - kContentRight - left), h);
    return g;
}

QSize CustomListItemTwo::sizeHint() const
{
    return {360, m_options.height + 2 * kVerticalSpace};
}

void CustomListItemTwo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An extra button with a small size hint is still given a full touch width.
    const int extraWidth = m_options.extraButton
                               ? std::max(kit::kMinTouch, m_options.extraButton->sizeHint().width())
                               : 0;
    const Geometry g = geometryFor(size(), m_options.hideArrow, extraWidth);
    if (m_options.thumbnail)
        m_options.thumbnail->setGeometry(g.thumbnail);
    if (m_options.content)
        m_options.content->setGeometry(g.content);
    if (m_arrow)
        m_arrow->setGeometry(g.arrow);
    if (m_options.extraButton)
        m_options.extraButton->setGeometry(g.extra);
}

void CustomListItemTwo::paintEvent(QPaintEvent *)
{
    if (m_splash <= 0 && !m_pressed)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = kit::tertiary(this);
    // Held down, the ink stays at 0.28; while the splash spreads it fades, to 0.14 halfway and to
    // nothing at the end.
    ink.setAlphaF(float(0.28 * (m_pressed ? 1.0 : 1.0 - m_splash)));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.setClipRect(rect());
    // A held press shows a spot of 15 % of the diagonal. At full spread the radius is the whole
    // diagonal, which covers the row from wherever it was tapped.
    const qreal radius = std::hypot(width(), height()) * std::max(0.15, m_splash);
    p.drawEllipse(QPointF(m_splashAt), radius, radius);
}

void CustomListItemTwo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_splash = 0;
    m_splashAt = event->position().toPoint();
    update();
    event->accept();
}

void CustomListItemTwo::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    // Sliding off the row before letting go cancels the tap; the repaint removes the ink.
    if (rect().contains(event->position().toPoint()))
        splashAndTap(event->position().toPoint());
    else
        update();
}

void CustomListItemTwo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        splashAndTap(rect().center());
        return;
    }
    QWidget::keyPressEvent(event);
}

// Each call makes its own animation, but they share one timer. Starting it again restarts the
// wait, so a second tap within the delay leads to one action, not two.
void CustomListItemTwo::splashAndTap(QPoint at)
{
    m_splashAt = at;
    auto *spread = new QVariantAnimation(this);
    spread->setStartValue(0.0);
    spread->setEndValue(1.0);
    spread->setDuration(280);
    connect(spread, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_splash = v.toDouble();
        update();
    });
    connect(spread, &QVariantAnimation::finished, this, [this] {
        // Back at 0, paintEvent() returns early again.
        m_splash = 0;
        update();
    });
    spread->start(QAbstractAnimation::DeleteWhenStopped);
    // The action waits for the splash to be seen.
    m_tapTimer->start(timeouts::scaled(timeouts::kRowTapDelay));
}
