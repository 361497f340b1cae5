/*
 * Puts the page in the adaptive pane and finishes at once, or wraps it in a sheet on a modal layer
 * and suspends until that layer has closed.
 */
#include "ui/dialogs/my_modal.h"

#include "ui/layouts/adaptive_layout_route.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/modal_sheet.h"

#include <QPointer>

QCoro::Task<> myModal(QWidget *context, QWidget *page, MyModalOptions options)
{
    // A selectedMenu() of 0 leads to the sheet even on a large window.
    if (AdaptiveLayoutRoute::isLarge() && !options.asModalOnLarge
        && AdaptiveLayoutRoute::selectedMenu() > 0) {
        AdaptiveLayoutRoute::push(page, options.fullPage, true);
        co_return;
    }

    // A desktop window reserves no system insets, so the sheet takes the whole window.
    auto *sheet = new ModalSheet(page,
                                 {options.anchor, options.backgroundColor, options.isScrollable});
    ModalLayer::Options layerOptions;
    layerOptions.placement = ModalLayer::Placement::Fill;
    layerOptions.escapeCloses = true;
    layerOptions.scrim = QColor(0, 0, 0, 80);
    ModalLayer *layer = ModalLayer::open(context, sheet, layerOptions);
    co_await waitClosed(layer);
    // options was taken by value, so the callback still lives in the coroutine frame after the
    // wait.
    if (options.onClose)
        options.onClose();
}
