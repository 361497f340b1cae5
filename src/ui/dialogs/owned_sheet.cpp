#include "ui/dialogs/owned_sheet.h"

#include "core/platform/async_utils.h"
#include "ui/dialogs/modal_layer.h"

#include <QPointer>
#include <QWidget>

namespace owned_sheet {

void open(QWidget *owner, QWidget *content, MyModalOptions options, const QString &what)
{
    QObject::connect(owner, &QObject::destroyed, content, [content] { close(content); });
    async::startDetached(myModal(owner, content, std::move(options)), what);
}

void close(QWidget *content)
{
    if (!content)
        return;
    if (ModalLayer *layer = ModalLayer::enclosing(content))
        layer->dismiss();
}

} // namespace owned_sheet
