// Dialogs, sheets and overlays stand on layers over the window, one above the other, like
// routes above the root navigator: the topmost layer takes all input of its window, a scrim
// covers what lies below, and closing a layer uncovers the one under it. Dimming layers
// stand in a frameless window of their own over the window (the window keeps painting
// itself beneath, so closing them repaints nothing of it); a layer without a scrim stands
// inside the window. Nothing here runs a nested event loop; callers await waitClosed or
// openDialog.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QDialog;
class QVariantAnimation;

class ModalLayer : public QWidget
{
    Q_OBJECT
public:
    enum class Placement {
        Center, // the content at its size hint, centred, kept inside the margins
        Fill,   // the content covers the window (sheets); it slides up from the bottom
        Below,  // the content under an anchor widget (drop-down lists)
    };

    struct Options
    {
        Placement placement = Placement::Center;
        // A tap on the scrim closes the layer (a dialog content is rejected).
        bool barrierDismissible = false;
        // Escape closes the layer when the content does not take it (dialogs decide for
        // themselves).
        bool escapeCloses = false;
        QColor scrim = QColor(0, 0, 0, 128);
        // Space kept between a centred content and the window edges.
        int margin = 16;
        QPointer<QWidget> anchor;
    };

    // Opens a layer holding the content on the window of the context (the root window when
    // the context is absent or gone) and shows it. The layer owns the content.
    static ModalLayer *open(QWidget *context, QWidget *content, const Options &options);
    // The same in two steps, for content built with the layer as its parent: a widget moved
    // into the window after it was built is styled again with all its children.
    static ModalLayer *prepare(QWidget *context, const Options &options);
    void present(QWidget *content);
    ~ModalLayer() override;

    // The window that layers of this context go on: its top-level window, else the root.
    static QWidget *windowFor(const QWidget *context);
    // The program's main window, used for calls without a usable context.
    static void setRootWindow(QWidget *window);
    static QWidget *rootWindow();
    // Where a widget that must show above every open layer of the window goes (a toast):
    // the layers' own window while it is up, else the window itself.
    static QWidget *surfaceFor(const QWidget *window);
    // The window as the cashier sees it, open layers included (screenshots).
    static QPixmap grabWindow(const QWidget *window);

    // Open layers of a window, bottom first.
    static QList<ModalLayer *> layersOf(const QWidget *window);
    static ModalLayer *topmost(const QWidget *window);
    // The open layer that the widget stands in, or nullptr.
    static ModalLayer *enclosing(const QWidget *widget);
    // Closes the topmost layer of the context's window ("pop"); false when none is open.
    static bool closeTopmost(const QWidget *context);

    QWidget *content() const { return m_content; }
    const Options &options() const { return m_options; }
    bool isClosed() const { return m_closed; }
    int result() const { return m_result; }

    // Closes the layer with a result (only the first call counts).
    void dismiss(int result = 0);

    // Gives the focus to the first focusable control inside (or to the layer itself).
    void takeFocus();

    // Whoever awaits the layer deletes it after resuming; an unawaited layer deletes itself.
    void setAwaited(bool awaited) { m_awaited = awaited; }
    // Deletes the layer once the event loop is next reached.
    void discard();

Q_SIGNALS:
    void closed(int result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshBackdrop();
    void dropBackdrop();

protected:
    bool focusNextPrevChild(bool next) override;

private:
    ModalLayer(QWidget *parent, QWidget *owner, const Options &options, QImage backdrop);
    void adopt(QWidget *content);
    void relayout();
    QRect contentRect() const;
    QWidget *firstFocusable() const;
    void onBarrierTap();

    // The window the layer covers; its parent is that window or the layers' own window over it.
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_content;
    Options m_options;
    QPointer<QWidget> m_previousFocus;
    QPointer<QVariantAnimation> m_slide;
    // The window as it was drawn when the layer opened, with the scrim over it: shown
    // instead of painting every widget below through a translucent layer.
    QImage m_backdrop;
    quint64 m_sequence = 0;
    int m_result = 0;
    bool m_closed = false;
    bool m_awaited = false;
    bool m_counted = false;
};

// Waits until the layer has closed and gives its result; a layer destroyed without closing
// gives 0 (rejected). The layer is deleted once the caller next returns to the event loop.
QCoro::Task<int> waitClosed(ModalLayer *layer);

namespace kit {

struct DialogOptions
{
    bool barrierDismissible = false;
    // Space kept between the dialog and the window edges.
    int margin = 16;
};

// Opens the dialog (any QDialog) on a centred layer of the context's window and waits until
// it finishes; gives its result code. The dialog stays alive until the caller next returns
// to the event loop, so its values can be read after the await.
QCoro::Task<int> openDialog(QWidget *context, QDialog *dialog, DialogOptions options = {});
// The same for a dialog built by build(parent) right on its layer, so it is styled once.
QCoro::Task<int> openDialog(QWidget *context, std::function<QDialog *(QWidget *parent)> build,
                            DialogOptions options = {});

} // namespace kit
