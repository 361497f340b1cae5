#include "ui/dialogs/loading_overlay.h"

#include "ui/dialogs/message_loader.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/circular_progress.h"

LoadingOverlay LoadingOverlay::of(QWidget *context, std::optional<QString> message)
{
    LoadingOverlay overlay;
    overlay.m_state->context = context;
    overlay.m_state->message = std::move(message);
    return overlay;
}

void LoadingOverlay::show()
{
    State &s = *m_state;
    if (s.shown)
        return;
    s.window = ModalLayer::windowFor(s.context);
    s.shown = true;

    ModalLayer::Options options;
    options.placement = ModalLayer::Placement::Center;
    QWidget *content = nullptr;
    if (s.message) {
        content = new MessageLoader(*s.message);
        options.scrim = QColor(0, 0, 0, 100);
    } else {
        content = new CircularProgress(52);
        options.scrim = QColor(0, 0, 0, 128);
    }
    s.layer = ModalLayer::open(s.window, content, options);
}

void LoadingOverlay::hide()
{
    State &s = *m_state;
    if (!s.shown || !s.window)
        return;
    s.shown = false;
    // Closes its own layer, not whatever happens to be on top: an alert that a running
    // call opened above the overlay must not be taken for it.
    if (s.layer)
        s.layer->dismiss(0);
    s.layer = nullptr;
}
