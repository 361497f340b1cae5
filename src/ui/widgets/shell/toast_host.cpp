/*
 * Queues notices and shows them one after another in a rounded box laid over the parent window.
 * show appends to the queue and starts it when idle; from then on the timer calls next, which
 * takes the following notice or hides the box. m_showing tells whether this chain is running. An
 * event filter on the window keeps the box in place and on top meanwhile.
 */
#include "widgets/shell/toast_host.h"

#include "utils/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

ToastHost *ToastHost::of(QWidget *window)
{
    if (!window)
        return nullptr;
    // Only direct children count, so a host that belongs to a nested widget is not taken for this
    // window's.
    if (auto *existing = window->findChild<ToastHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ToastHost(window);
}

QColor ToastHost::colorOf(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return QColor::fromRgba(theme::kGreen);
    case Kind::Warning:
        return QColor(0xF5, 0x7C, 0x00);
    case Kind::Info:
        return QColor(0x19, 0x76, 0xD2);
    case Kind::Error:
        break;
    }
    return theme::errorColor();
}

ToastHost::ToastHost(QWidget *window)
    : QWidget(window)
    , m_label(new QLabel(this))
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    QPalette white = m_label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(white);
    QFont f = m_label->font();
    f.setWeight(QFont::DemiBold);
    m_label->setFont(f);
    row->addWidget(m_label);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ToastHost::next);
    window->installEventFilter(this);
    QWidget::hide();
}

void ToastHost::show(const QString &text, Kind kind, int durationMs)
{
    // A duration of zero or less becomes 1 ms, so the timer interval is always positive and the
    // queue moves on.
    m_queue.append({text, kind, qMax(1, durationMs)});
    if (!m_showing)
        next();
}

QString ToastHost::currentText() const
{
    return m_showing ? m_label->text() : QString();
}

void ToastHost::next()
{
    if (m_queue.isEmpty()) {
        m_showing = false;
        QWidget::hide();
        return;
    }
    const Toast toast = m_queue.takeFirst();
    m_showing = true;
    m_label->setText(toast.text);
    m_color = colorOf(toast.kind);
    // The text must be set before this, since the height of the box follows from the wrapped
    // label.
    place();
    // The class's own show takes a notice and hides the inherited one, hence the qualified call.
    QWidget::show();
    raise();
    m_timer->start(toast.durationMs);
}

void ToastHost::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    // Leaves 16 pixels on both sides of a narrow window: at 400 the box is 368 wide and the label
    // 328, less the layout's margins of 20 each. At 1000 it stops at 560 and starts at x 220.
    const int width = qMin(560, window->width() - 32);
    m_label->setFixedWidth(width - 40);
    adjustSize();
    resize(width, sizeHint().height());
    move((window->width() - width) / 2, window->height() - height() - 88);
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_showing)
        place();
    // A new child is stacked above the box, and this event can come while it is still being
    // constructed. The raise therefore waits for the next pass of the event loop.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && m_showing)
        QTimer::singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(watched, event);
}

void ToastHost::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRoundedRect(rect(), 12, 12);
}
