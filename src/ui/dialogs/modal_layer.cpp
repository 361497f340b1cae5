#include "ui/dialogs/modal_layer.h"

#include "ui/dialogs/kit_dialog.h"
#include "core/middleware/time_outs.h"

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <QVariantAnimation>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace {

QPointer<QWidget> g_rootWindow;
quint64 g_nextSequence = 1;
int g_openLayers = 0;

// Keeps input away from everything of a window that lies below its topmost layer.
class LayerInputGuard : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (g_openLayers == 0)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            break;
        case QEvent::FocusIn:
            keepFocusInTopmost(watched);
            return false;
        default:
            return false;
        }
        // Shortcuts arrive at QShortcut or QAction objects: judge them by their widget.
        QObject *o = watched;
        while (o && !o->isWidgetType())
            o = o->parent();
        auto *widget = static_cast<QWidget *>(o);
        if (!widget)
            return false;
        ModalLayer *top = ModalLayer::topmost(widget->window());
        if (!top || top == widget || top->isAncestorOf(widget))
            return false;
        return true;
    }

private:
    // Code below a layer (a screen refocusing its entry field after a change) may take the
    // focus; it goes back to the layer, or keys would fall into nothing.
    static void keepFocusInTopmost(QObject *watched)
    {
        if (!watched->isWidgetType())
            return;
        auto *widget = static_cast<QWidget *>(watched);
        ModalLayer *top = ModalLayer::topmost(widget->window());
        if (!top || top == widget || top->isAncestorOf(widget))
            return;
        QPointer<ModalLayer> layer(top);
        QMetaObject::invokeMethod(
            top,
            [layer] {
                if (!layer || layer->isClosed())
                    return;
                QWidget *focus = QApplication::focusWidget();
                if (focus && (focus == layer || layer->isAncestorOf(focus)))
                    return;
                layer->takeFocus();
            },
            Qt::QueuedConnection);
    }
};

void installGuard()
{
    static LayerInputGuard *guard = [] {
        auto *g = new LayerInputGuard;
        g->setParent(qApp);
        qApp->installEventFilter(g);
        return g;
    }();
    Q_UNUSED(guard);
}

// Carries a layer's closing to the awaiting coroutine; lives on the coroutine's frame so
// that the queued resumption never targets a deleted object.
class ClosedBox : public QObject
{
    Q_OBJECT
public:
    void fire(int result)
    {
        if (m_fired)
            return;
        m_fired = true;
        Q_EMIT fired(result);
    }
Q_SIGNALS:
    void fired(int result);

private:
    bool m_fired = false;
};

QWidget *ownerOf(const QWidget *window);

// Layers with a scrim stand in a frameless window of their own that covers exactly the
// window they belong to. That window goes on painting its own backing store beneath, so
// closing the last of them is an unmap that it answers with a flush of what it already has,
// not a repaint of every widget the layers covered.
class LayerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LayerWindow(QWidget *owner)
        : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("modalLayerWindow"));
        setFocusPolicy(Qt::NoFocus);
        owner->installEventFilter(this);
        follow();
    }

    QWidget *owner() const { return m_owner; }

    void showOver()
    {
        follow();
        // Shown last, it stands above the window (and a window manager keeps it there).
        if (!isVisible())
            show();
        watchKeys();
        // The keyboard moves with the layers, unless another program has it now.
        QWidget *active = QApplication::activeWindow();
        if (active && active != this && ownerOf(active) == m_owner)
            activate(this);
    }

    bool hasOpenLayers() const
    {
        const auto layers = findChildren<ModalLayer *>(Qt::FindDirectChildrenOnly);
        return std::any_of(layers.begin(), layers.end(),
                           [](const ModalLayer *l) { return !l->isClosed() && l->content(); });
    }

    void hideAway()
    {
        const bool wasActive = QApplication::activeWindow() == this;
        hide();
        if (m_paintHeld && m_owner) {
            // What changed below meanwhile is painted now, together with what the window
            // system asks for once the layers' window has gone.
            m_paintHeld = false;
            QCoreApplication::postEvent(m_owner, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
        // Whatever else was shown over the layers (a toast) stays once they have gone.
        const auto children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child->isWindow() || qobject_cast<ModalLayer *>(child) || !m_owner)
                continue;
            const bool shown = !child->isHidden();
            child->setParent(m_owner);
            if (shown) {
                child->show();
                child->raise();
            }
        }
        if (wasActive && m_owner) {
            m_handingBack = true;
            activate(m_owner);
            m_handingBack = false;
        }
    }

    // The window below paints what it holds back now, so that a picture taken of it (after
    // it was resized beneath the layers) shows it as it is.
    void paintBelowNow()
    {
        if (!m_owner)
            return;
        m_paintHeld = false;
        m_paintingBelow = true;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_owner, &request);
        m_paintingBelow = false;
    }

    // Qt's own active window moves at once, so the focus and the keys are in the layer
    // before the window system confirms it (a window manager does that later, or never
    // when there is none).
    static void activate(QWidget *window)
    {
        QApplication::setActiveWindow(window);
        window->activateWindow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_owner) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                follow();
                break;
            case QEvent::Hide:
                hide();
                break;
            case QEvent::Show:
                if (hasOpenLayers())
                    showOver();
                break;
            case QEvent::UpdateRequest:
                // Covered whole, the window paints what changed (a field losing the focus to
                // the dialog, a clock) once it shows again, not meanwhile.
                if (isVisible() && !m_paintingBelow) {
                    m_paintHeld = true;
                    return true;
                }
                break;
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::ActivationChange:
                // The activation goes to the layers and back without the window's widgets
                // hearing of it: each item view would repaint all of itself, twice per
                // dialog, beneath a picture that does not change (the palette has the same
                // colours for inactive windows, so nothing would look different).
                return isVisible() || m_handingBack;
            default:
                break;
            }
            return false;
        }
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (!key || !m_owner)
            return false;
        // Keys the window system still sends to the window below (it has not moved its
        // focus yet) belong to the layers, and keys still sent here once they have gone
        // belong to the window.
        QWindow *own = windowHandle();
        QWindow *below = m_owner->windowHandle();
        if (watched == below && isVisible() && own) {
            QCoreApplication::sendEvent(own, event);
            return true;
        }
        if (watched == own && !isVisible() && below) {
            QCoreApplication::sendEvent(below, event);
            return true;
        }
        return false;
    }

private:
    void follow()
    {
        if (m_owner)
            setGeometry(QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size()));
    }

    void watchKeys()
    {
        if (m_keysWatched || !m_owner || !windowHandle() || !m_owner->windowHandle())
            return;
        m_keysWatched = true;
        windowHandle()->installEventFilter(this);
        m_owner->windowHandle()->installEventFilter(this);
    }

    QPointer<QWidget> m_owner;
    bool m_keysWatched = false;
    bool m_handingBack = false;
    bool m_paintHeld = false;
    bool m_paintingBelow = false;
};

LayerWindow *layerWindowOf(const QWidget *owner)
{
    return owner ? owner->findChild<LayerWindow *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The window that a layer window stands over; any other window is its own.
QWidget *ownerOf(const QWidget *window)
{
    if (auto *layers = qobject_cast<const LayerWindow *>(window))
        return layers->owner();
    return const_cast<QWidget *>(window);
}

// Where the processor has wider vector steps, the dimming loop gets a copy that uses them.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define ESIR_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define ESIR_WIDE_VECTORS
#endif

// A pixel under the common half-black scrim: painted over premultiplied pixels it keeps
// 127/255 of every channel, which rounds to exactly half, and adds its own alpha.
inline quint32 halvedUnder(quint32 pixel, quint32 colour)
{
    return colour + ((pixel >> 1) & 0x7f7f7f7fu);
}

// One row; groups of eight, so that the compiler turns each into one or two vector steps.
ESIR_WIDE_VECTORS void halveRow(const quint32 *__restrict from, quint32 *__restrict to, int count, quint32 colour)
{
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const quint32 *__restrict f = from + x;
        quint32 *__restrict t = to + x;
        t[0] = halvedUnder(f[0], colour);
        t[1] = halvedUnder(f[1], colour);
        t[2] = halvedUnder(f[2], colour);
        t[3] = halvedUnder(f[3], colour);
        t[4] = halvedUnder(f[4], colour);
        t[5] = halvedUnder(f[5], colour);
        t[6] = halvedUnder(f[6], colour);
        t[7] = halvedUnder(f[7], colour);
    }
    for (; x < count; ++x)
        to[x] = halvedUnder(from[x], colour);
}

// The top-left `size` pixels of the drawn window with the scrim painted over them. The
// common scrim is copied and dimmed in one pass over the pixels: the copy followed by a
// fill went over the whole window twice, and the fill was most of what opening a dialog
// cost. The pixels are the ones the fill gives.
QImage dimmedCopy(const QImage &drawn, const QSize &size, const QColor &scrim)
{
    const QRgb colour = qPremultiply(scrim.rgba());
    const QImage::Format format = drawn.format();
    const bool premultiplied = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    if (!premultiplied || qAlpha(colour) != 128) {
        // Other scrims are rarer: painted over a copy.
        QImage copy = drawn.copy(QRect(QPoint(0, 0), size));
        QPainter(&copy).fillRect(copy.rect(), scrim);
        return copy;
    }
    QImage out(size, format);
    if (out.isNull())
        return out;
    for (int y = 0; y < size.height(); ++y) {
        const auto *from = reinterpret_cast<const quint32 *>(drawn.constScanLine(y));
        auto *to = reinterpret_cast<quint32 *>(out.scanLine(y));
        halveRow(from, to, size.width(), colour);
    }
    return out;
}

// The window as it was last drawn, with the scrim over it; null when there is nothing to
// copy (no scrim, a window not drawn yet).
QImage backdropOf(QWidget *window, const QColor &scrim)
{
    if (scrim.alpha() == 0 || !window->isVisible())
        return {};
    // What changed below since the last frame is drawn first, so the picture is current.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (LayerWindow *layers = layerWindowOf(window); layers && layers->isVisible())
        layers->paintBelowNow();
    else
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    QBackingStore *store = window->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    const auto *drawn = static_cast<const QImage *>(device);
    const qreal dpr = window->devicePixelRatio();
    const QSize size = (QSizeF(window->size()) * dpr).toSize();
    if (drawn->isNull() || drawn->width() < size.width() || drawn->height() < size.height())
        return {};
    QImage backdrop = dimmedCopy(*drawn, size, scrim);
    backdrop.setDevicePixelRatio(dpr);
    return backdrop;
}

} // namespace

ModalLayer::ModalLayer(QWidget *parent, QWidget *owner, const Options &options, QImage backdrop)
    : QWidget(parent)
    , m_owner(owner)
    , m_options(options)
    , m_sequence(g_nextSequence++)
{
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    m_backdrop = std::move(backdrop);
    if (!m_backdrop.isNull())
        setAttribute(Qt::WA_OpaquePaintEvent);
}

void ModalLayer::adopt(QWidget *content)
{
    m_content = content;
    content->setParent(this);
    if (auto *dialog = qobject_cast<QDialog *>(content)) {
        // A dialog on a layer is a child widget, not a window of its own.
        dialog->setWindowFlags(Qt::Widget);
        connect(dialog, &QDialog::finished, this, [this](int r) { dismiss(r); });
    }
    content->installEventFilter(this);
    connect(content, &QObject::destroyed, this, [this] {
        if (!m_closed)
            dismiss(0);
    });
}

ModalLayer::~ModalLayer()
{
    // Taken down with its window without closing first.
    if (!m_closed && m_counted)
        --g_openLayers;
    // The content dies after this destructor, with the base's children: its destroyed and
    // hide handlers must not reach a layer that is no longer one.
    if (m_content) {
        m_content->disconnect(this);
        m_content->removeEventFilter(this);
    }
}

ModalLayer *ModalLayer::open(QWidget *context, QWidget *content, const Options &options)
{
    ModalLayer *layer = prepare(context, options);
    layer->present(content);
    return layer;
}

ModalLayer *ModalLayer::prepare(QWidget *context, const Options &options)
{
    installGuard();
    QWidget *window = windowFor(context);
    if (!window) {
        // Nowhere to show it: the caller sees a closed layer.
        auto *nowhere = new QWidget;
        auto *layer = new ModalLayer(nowhere, nowhere, options, {});
        layer->parentWidget()->deleteLater();
        layer->m_closed = true;
        return layer;
    }
    // The window's own focus child, also while the window is not active (no window manager,
    // another program in front): keys must land there again after the layer.
    QWidget *focus = window->focusWidget();
    LayerWindow *layers = layerWindowOf(window);
    ModalLayer *layer = nullptr;
    if (layers && layers->isVisible()) {
        // Over a layer in its own window: the scrim dims that one, painted beneath.
        layer = new ModalLayer(layers, window, options, {});
    } else {
        QImage backdrop = backdropOf(window, options.scrim);
        if (!backdrop.isNull()) {
            if (!layers)
                layers = new LayerWindow(window);
            layer = new ModalLayer(layers, window, options, std::move(backdrop));
        } else {
            // No scrim (what lies below shows through) or no picture of the window: a layer
            // inside the window, which paints what lies below again when it closes.
            layer = new ModalLayer(window, window, options, {});
        }
    }
    if (focus)
        layer->m_previousFocus = focus;
    return layer;
}

void ModalLayer::present(QWidget *content)
{
    if (m_content)
        return;
    adopt(content);
    if (m_closed)
        return;
    ++g_openLayers;
    m_counted = true;

    relayout();
    content->show();
    show();
    raise();
    if (auto *layers = qobject_cast<LayerWindow *>(parentWidget()))
        layers->showOver();
    relayout();

    if (m_options.placement == Placement::Fill) {
        auto *slide = new QVariantAnimation(this);
        slide->setStartValue(height());
        slide->setEndValue(0);
        slide->setDuration(int(timeouts::scaled(timeouts::kSheetSlide).count()));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        QPointer<QWidget> c = content;
        connect(slide, &QVariantAnimation::valueChanged, this, [c](const QVariant &v) {
            if (c)
                c->move(0, v.toInt());
        });
        m_slide = slide;
        content->move(0, height());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }

    takeFocus();
}

void ModalLayer::takeFocus()
{
    // The window below took the activation back (a click on its frame): the layer has it.
    QWidget *active = QApplication::activeWindow();
    if (auto *layers = qobject_cast<LayerWindow *>(window());
        layers && active && active != layers && ownerOf(active) == m_owner)
        LayerWindow::activate(layers);
    if (QWidget *first = firstFocusable())
        first->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

QWidget *ModalLayer::windowFor(const QWidget *context)
{
    if (context)
        return ownerOf(context->window());
    if (g_rootWindow)
        return g_rootWindow;
    if (QWidget *active = QApplication::activeWindow())
        return ownerOf(active);
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (w->isVisible() && !w->isHidden() && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip)
            return w;
    return nullptr;
}

void ModalLayer::setRootWindow(QWidget *window)
{
    g_rootWindow = window;
}

QWidget *ModalLayer::rootWindow()
{
    return g_rootWindow;
}

QWidget *ModalLayer::surfaceFor(const QWidget *window)
{
    QWidget *owner = window ? ownerOf(window) : nullptr;
    LayerWindow *layers = layerWindowOf(owner);
    return layers && layers->isVisible() ? layers : owner;
}

QPixmap ModalLayer::grabWindow(const QWidget *window)
{
    QWidget *surface = surfaceFor(window);
    return surface ? surface->grab() : QPixmap();
}

QList<ModalLayer *> ModalLayer::layersOf(const QWidget *window)
{
    QList<ModalLayer *> out;
    const QWidget *owner = window ? ownerOf(window) : nullptr;
    if (!owner)
        return out;
    auto children = owner->findChildren<ModalLayer *>(Qt::FindDirectChildrenOnly);
    if (const LayerWindow *layers = layerWindowOf(owner))
        children += layers->findChildren<ModalLayer *>(Qt::FindDirectChildrenOnly);
    // A prepared layer counts once its content is on it.
    for (ModalLayer *layer : children)
        if (!layer->m_closed && layer->m_content)
            out.append(layer);
    std::sort(out.begin(), out.end(),
              [](const ModalLayer *a, const ModalLayer *b) { return a->m_sequence < b->m_sequence; });
    return out;
}

ModalLayer *ModalLayer::topmost(const QWidget *window)
{
    const auto layers = layersOf(window);
    return layers.isEmpty() ? nullptr : layers.last();
}

ModalLayer *ModalLayer::enclosing(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *layer = qobject_cast<ModalLayer *>(const_cast<QWidget *>(w)))
            return layer->m_closed ? nullptr : layer;
    }
    return nullptr;
}

bool ModalLayer::closeTopmost(const QWidget *context)
{
    ModalLayer *top = topmost(windowFor(context));
    if (!top)
        return false;
    if (auto *dialog = qobject_cast<QDialog *>(top->content()))
        dialog->reject();
    else
        top->dismiss(0);
    return true;
}

void ModalLayer::dismiss(int result)
{
    if (m_closed)
        return;
    m_closed = true;
    m_result = result;
    if (m_counted)
        --g_openLayers;
    m_counted = false;
    if (m_slide)
        m_slide->stop();

    QWidget *current = window()->focusWidget();
    const bool hadFocus = current && (current == this || isAncestorOf(current));
    hide();
    if (auto *layers = qobject_cast<LayerWindow *>(parentWidget());
        layers && layers->isVisible() && !layers->hasOpenLayers())
        layers->hideAway();
    if (hadFocus) {
        if (ModalLayer *below = topmost(m_owner)) {
            below->takeFocus();
        } else if (m_previousFocus) {
            m_previousFocus->setFocus(Qt::OtherFocusReason);
        }
    }
    QPointer<ModalLayer> self(this);
    Q_EMIT closed(result);
    if (self && !m_awaited)
        discard();
}

void ModalLayer::discard()
{
    // A closed layer deleted at the window's size has the whole window painted once more
    // (measured: a second full frame after every dialog); with no size left (it is hidden,
    // nothing shows the change) its deletion paints nothing. Taking it out of the window
    // instead breaks the window's focus chain.
    if (m_closed)
        setGeometry(0, 0, 0, 0);
    deleteLater();
}

QRect ModalLayer::contentRect() const
{
    if (!m_content)
        return {};
    const QRect area = rect();
    switch (m_options.placement) {
    case Placement::Fill:
        return area;
    case Placement::Center: {
        const QRect avail = area.adjusted(m_options.margin, m_options.margin, -m_options.margin,
                                          -m_options.margin);
        if (const auto *card = qobject_cast<const KitDialog *>(m_content.data())) {
            if (const auto preferred = card->preferredSizeFor(area.size())) {
                const QSize s = preferred->boundedTo(avail.size());
                return QRect(avail.x() + (avail.width() - s.width()) / 2,
                             avail.y() + (avail.height() - s.height()) / 2, s.width(), s.height());
            }
        }
        const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
        int w = std::clamp(hint.width(), m_content->minimumWidth(), m_content->maximumWidth());
        w = std::min(w, avail.width());
        int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : hint.height();
        h = std::clamp(h, m_content->minimumHeight(), m_content->maximumHeight());
        h = std::min(h, avail.height());
        return QRect(avail.x() + (avail.width() - w) / 2, avail.y() + (avail.height() - h) / 2, w, h);
    }
    case Placement::Below: {
        const QSize hint = m_content->sizeHint();
        QRect anchor;
        if (m_options.anchor)
            anchor = QRect(mapFromGlobal(m_options.anchor->mapToGlobal(QPoint(0, 0))),
                           m_options.anchor->size());
        const int w = std::min(std::max(hint.width(), anchor.width()), area.width() - 16);
        const int below = area.bottom() - anchor.bottom() - 8;
        const int above = anchor.top() - 8;
        int h = hint.height();
        int y;
        if (h <= below || below >= above) {
            h = std::min(h, below);
            y = anchor.bottom() + 1;
        } else {
            h = std::min(h, above);
            y = anchor.top() - h;
        }
        const int x = std::clamp(anchor.left(), 8, std::max(8, area.width() - w - 8));
        return QRect(x, y, w, std::max(h, 0));
    }
    }
    return area;
}

void ModalLayer::relayout()
{
    // A closed layer keeps the empty size discard() gave it.
    if (m_closed)
        return;
    if (QWidget *window = parentWidget())
        setGeometry(window->rect());
    if (!m_content)
        return;
    QRect r = contentRect();
    if (m_slide && m_slide->state() == QAbstractAnimation::Running)
        r.moveTop(m_content->y());
    m_content->setGeometry(r);
}

QWidget *ModalLayer::firstFocusable() const
{
    if (!m_content)
        return nullptr;
    for (QWidget *w = m_content->nextInFocusChain(); w && w != m_content;
         w = w->nextInFocusChain()) {
        if (!m_content->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(m_content))
            return w;
    }
    if (m_content->focusPolicy() & Qt::TabFocus)
        return m_content;
    return nullptr;
}

void ModalLayer::refreshBackdrop()
{
    if (m_closed || !m_owner || m_backdrop.isNull())
        return;
    QImage backdrop = backdropOf(m_owner, m_options.scrim);
    if (backdrop.isNull())
        return;
    m_backdrop = std::move(backdrop);
    update();
}

void ModalLayer::dropBackdrop()
{
    if (m_backdrop.isNull())
        return;
    m_backdrop = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void ModalLayer::paintEvent(QPaintEvent *event)
{
    if (m_options.scrim.alpha() == 0)
        return;
    QPainter p(this);
    if (!m_backdrop.isNull()) {
        const QRect area = event->rect();
        const qreal dpr = m_backdrop.devicePixelRatio();
        const QSizeF kept = QSizeF(m_backdrop.size()) / dpr;
        if (kept.width() < width() || kept.height() < height()) {
            // Grown before the picture is taken again: the new edge is dimmed plainly.
            p.fillRect(area, palette().window());
            p.fillRect(area, m_options.scrim);
        }
        // The picture is opaque: copied as it is, not blended pixel by pixel.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(area, m_backdrop,
                    QRect((QPointF(area.topLeft()) * dpr).toPoint(), (QSizeF(area.size()) * dpr).toSize()));
        return;
    }
    p.fillRect(rect(), m_options.scrim);
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    // Only presses on the scrim itself get here; the content takes its own.
    event->accept();
    onBarrierTap();
}

void ModalLayer::onBarrierTap()
{
    if (!m_options.barrierDismissible)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(m_content.data()))
        dialog->reject();
    else
        dismiss(0);
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_options.escapeCloses
        && !qobject_cast<QDialog *>(m_content.data())) {
        dismiss(0);
        return;
    }
    // Keys never travel past a layer to the window below.
    event->accept();
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            if (qobject_cast<LayerWindow *>(parentWidget())) {
                // In a window of its own nothing shows through: the picture is taken again
                // once the window below has been laid out and drawn at its new size.
                const QSize size = static_cast<QResizeEvent *>(event)->size();
                const QSize kept = (QSizeF(m_backdrop.size()) / m_backdrop.devicePixelRatio()).toSize();
                if (!m_backdrop.isNull() && size != kept)
                    QTimer::singleShot(0, this, &ModalLayer::refreshBackdrop);
            } else {
                // The kept picture no longer fits: the widgets below show through again.
                dropBackdrop();
            }
            relayout();
        }
    } else if (watched == m_content) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            if (m_options.placement != Placement::Fill)
                relayout();
            break;
        case QEvent::Hide:
            if (!m_closed && isVisible()) {
                const auto *dialog = qobject_cast<QDialog *>(m_content.data());
                dismiss(dialog ? dialog->result() : 0);
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ModalLayer::focusNextPrevChild(bool next)
{
    // Tab cycles inside the layer, never down into the window below.
    QList<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(this))
            chain.append(w);
    if (chain.isEmpty())
        return true;
    qsizetype at = chain.indexOf(QApplication::focusWidget());
    at = at < 0 ? (next ? 0 : chain.size() - 1)
                : (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QCoro::Task<int> waitClosed(ModalLayer *layer)
{
    QPointer<ModalLayer> guard(layer);
    if (!guard)
        co_return 0;
    if (guard->isClosed()) {
        const int r = guard->result();
        guard->discard();
        co_return r;
    }
    guard->setAwaited(true);
    ClosedBox box;
    QObject::connect(layer, &ModalLayer::closed, &box, &ClosedBox::fire);
    QObject::connect(layer, &QObject::destroyed, &box, [b = &box] { b->fire(0); });
    const int result = co_await qCoro(&box, &ClosedBox::fired);
    if (guard)
        guard->discard();
    co_return result;
}

namespace kit {

namespace {

ModalLayer::Options layerOptionsFor(const DialogOptions &options)
{
    ModalLayer::Options layerOptions;
    layerOptions.placement = ModalLayer::Placement::Center;
    layerOptions.barrierDismissible = options.barrierDismissible;
    layerOptions.margin = options.margin;
    return layerOptions;
}

} // namespace

QCoro::Task<int> openDialog(QWidget *context, QDialog *dialog, DialogOptions options)
{
    ModalLayer *layer = ModalLayer::open(context, dialog, layerOptionsFor(options));
    co_return co_await waitClosed(layer);
}

QCoro::Task<int> openDialog(QWidget *context, std::function<QDialog *(QWidget *parent)> build,
                            DialogOptions options)
{
    ModalLayer *layer = ModalLayer::prepare(context, layerOptionsFor(options));
    layer->present(build(layer));
    co_return co_await waitClosed(layer);
}

} // namespace kit

#include "modal_layer.moc"
