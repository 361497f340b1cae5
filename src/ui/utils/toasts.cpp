/*
 * Queues short notices per window and shows them one after another in a single floating widget.
 * showToast() resolves the window, gets its messenger from ToastMessenger::of() and enqueues;
 * next() fills and starts the widget, and the timer or the cross calls dismiss(), which moves on
 * to the next entry. The messenger is a child of the window or of the surface its layers stand on,
 * so both places are searched and the event filter follows the parent.
 */
#include "ui/utils/toasts.h"

#include "ui/dialogs/modal_layer.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

// Distance from the window's left and right edges, and from its bottom edge.
constexpr int kSideMargin = 50;
constexpr int kBottomMargin = 300;

QWidget *windowOf(QWidget *context)
{
    if (context)
        return ModalLayer::windowFor(context);
    return ModalLayer::rootWindow();
}

} // namespace

QColor toastColor(std::optional<ToastType> type)
{
    switch (type.value_or(ToastType::Error)) {
    case ToastType::Success:
        return QColor(0x2E, 0x7D, 0x32);
    case ToastType::Warning:
        return QColor(0xEF, 0x6C, 0x00);
    case ToastType::Info:
        return QColor(0x54, 0x6E, 0x7A);
    case ToastType::Error:
        break;
    }
    return QColor(0xC6, 0x28, 0x28);
}

void showToast(const QString &message, ToastOptions options)
{
    const int duration = options.duration.value_or(kToastDefaultMs);
    const QColor color = toastColor(options.type);
    const bool withContext = options.context != nullptr;
    if (ToastMessenger *messenger = ToastMessenger::of(windowOf(options.context))) {
        messenger->enqueue(message, color, duration);
        return;
    }
    // Without a context and no root window yet: nothing to show it on.
    if (!withContext)
        return;
    qDebug().noquote() << "showToast deferred: no window for the context";
    // The context may be destroyed before the timer fires, so the lambda holds a QPointer to it
    // and copies of the rest.
    QPointer<QWidget> context(options.context);
    QTimer::singleShot(0, [context, message, color, duration] {
        if (!context)
            return; // the screen is gone
        if (ToastMessenger *messenger = ToastMessenger::of(windowOf(context)))
            messenger->enqueue(message, color, duration);
        else
            qDebug().noquote() << "showToast skipped: no window for the context";
    });
}

ToastMessenger *ToastMessenger::of(QWidget *widget)
{
    // A widget on a layer belongs to the window the layer covers.
    QWidget *window = widget ? ModalLayer::windowFor(widget) : nullptr;
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<ToastMessenger *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    // next() may have moved the messenger onto the layers' surface; without this search a second
    // one would be made, with a queue of its own whose toasts overlap the first.
    if (QWidget *surface = ModalLayer::surfaceFor(window); surface != window)
        if (auto *existing = surface->findChild<ToastMessenger *>(QString(), Qt::FindDirectChildrenOnly))
            return existing;
    return new ToastMessenger(window);
}

ToastMessenger::ToastMessenger(QWidget *window)
    : QWidget(window), m_label(new QLabel(this)), m_close(new QToolButton(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("toastMessenger"));
    m_label->setObjectName(QStringLiteral("toastText"));
    m_label->setWordWrap(true);
    QPalette white = m_label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(white);
    m_close->setObjectName(QStringLiteral("toastClose"));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setAutoRaise(true);
    m_close->setPalette(white);
    m_close->setMinimumSize(44, 44);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 4, 4, 4);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &ToastMessenger::dismiss);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ToastMessenger::dismiss);
    // The ParentChange handling in event() doesn't run for the parent given to the constructor, so
    // the filter is installed by hand here.
    window->installEventFilter(this);
    hide();
}

void ToastMessenger::enqueue(const QString &message, QColor color, int durationMs)
{
    // An idle messenger takes the entry out again at once, so pending() counts only the toasts
    // still waiting, not the one on show.
    m_queue.enqueue({message, color, durationMs});
    if (!m_showing)
        next();
}

QString ToastMessenger::currentText() const
{
    return m_showing ? m_label->text() : QString();
}

void ToastMessenger::dismiss()
{
    // After a tap on the cross the old timer would still be running and would cut the next toast
    // short.
    m_timer->stop();
    m_showing = false;
    hide();
    next();
}

void ToastMessenger::next()
{
    if (m_queue.isEmpty())
        return;
    const Entry entry = m_queue.dequeue();
    m_showing = true;
    m_label->setText(entry.message);
    m_color = entry.color;
    m_durationMs = entry.durationMs;
    // Above the open layers of the window, which stand in a window of their own.
    if (QWidget *surface = ModalLayer::surfaceFor(parentWidget()); surface && surface != parentWidget())
        setParent(surface);
    // Comes after the text, since the height depends on it, and after the possible setParent(),
    // which also hides the widget; show() must therefore follow.
    place();
    show();
    raise();
    m_timer->start(entry.durationMs);
}

void ToastMessenger::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    // In a window of 1024 by 768 a toast of one line is 924 wide and 52 high with its lower edge
    // at 468, so it starts at 416. In a window 300 high the lower edge becomes the toast's own
    // height, which puts it at the very top.
    const int width = qMax(120, window->width() - 2 * kSideMargin);
    const int height = qMax(52, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    const int bottom = qMax(height, window->height() - kBottomMargin);
    setGeometry(kSideMargin, bottom - height, width, height);
}

bool ToastMessenger::event(QEvent *event)
{
    // Moved back to the window when the layers' window went.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return QWidget::event(event);
}

bool ToastMessenger::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden toast needs no new place, because next() computes it before showing.
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_showing)
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastMessenger::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(rect(), 6, 6);
}
