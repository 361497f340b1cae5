/*
 * Ties a sheet's life to its owner: open() shows the content through myModal and closes it when
 * the owner is destroyed.
 */
#include "ui/dialogs/owned_sheet.h"

#include "core/platform/async_utils.h"
#include "ui/dialogs/modal_layer.h"

#include <QVBoxLayout>
#include <QWidget>

namespace owned_sheet {

QWidget *page(QWidget *owner, QWidget *form, bool fillWindow)
{
    auto *holder = new QWidget;
    // A window 700 high gives a minimum of 620; one 250 high gives 200, the floor.
    if (const QWidget *top = owner->window(); top && fillWindow)
        holder->setMinimumHeight(std::max(200, top->height() - 80));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    return holder;
}

void open(QWidget *owner, QWidget *content, MyModalOptions options, const QString &what)
{
    // With content as context, the connection vanishes if the sheet goes first.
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
