#include "ui/dialogs/loading_overlay.h"

#include "ui/dialogs/kit_dialog.h"
#include "ui/utils/kit_style.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/circular_progress.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The card of an overlay with a message: spinner over the message, at most 320 wide.
class MessageLoader : public KitDialog
{
public:
    explicit MessageLoader(const QString &message)
    {
        setUserClosable(false);
        setMaximumWidth(320);
        auto *column = body();
        column->addSpacing(8);
        column->addWidget(new CircularProgress(44, this), 0, Qt::AlignHCenter);
        column->addSpacing(24);
        auto *text = new QLabel(message, this);
        text->setObjectName(QStringLiteral("loaderMessage"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(kit::font(this, 17));
        column->addWidget(text);
    }
};

} // namespace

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
