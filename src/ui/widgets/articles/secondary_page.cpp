#include "ui/widgets/articles/secondary_page.h"

#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/adaptive_layout_route.h"

#include <QWidget>

void secondary_page::close(QWidget *page)
{
    if (!page)
        return;
    // A sheet first: on the large layout a sheet may stand over the pane.
    if (ModalLayer *layer = ModalLayer::enclosing(page)) {
        layer->dismiss();
        return;
    }
    AdaptiveLayoutRoute::pop(page);
}
