/*
 * Stacks a spinner above a centred message in the body of a card that ignores Escape;
 * LoadingOverlay puts it on a modal layer.
 */
#include "ui/dialogs/message_loader.h"

#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/circular_progress.h"

#include <QLabel>
#include <QVBoxLayout>

MessageLoader::MessageLoader(const QString &message, QWidget *parent)
    : KitDialog(parent)
{
    setUserClosable(false);
    setMaximumWidth(320);
    auto *column = body();
    column->addSpacing(8);
    column->addWidget(new CircularProgress(44, this), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("loaderMessage"));
    // Long messages wrap, making the card taller within its width limit.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(kit::font(this, 17));
    column->addWidget(text);
}
