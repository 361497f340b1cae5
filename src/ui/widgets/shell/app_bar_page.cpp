/*
 * Builds two widget trees for routes: a page with an AppBar over its body, and a scroll area that
 * keeps its content centred under a maximum width. Both results have no parent yet, so the caller
 * must place or delete them.
 */
#include "ui/widgets/shell/app_bar_page.h"

#include "ui/utils/kit_style.h"
#include "ui/widgets/shell/app_bar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app_bar_page {

QWidget *page(const QString &title, QWidget *body, QList<QWidget *> actions, const QString &objectName)
{
    auto *page = new QWidget;
    if (!objectName.isEmpty())
        page->setObjectName(objectName);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new AppBar(title, page);
    bar->setLeading(AppBar::routeBackButton(bar));
    for (QWidget *action : actions)
        bar->addAction(action);
    column->addWidget(bar);
    column->addWidget(body, 1);
    return page;
}

QWidget *scrolledCentred(QWidget *body, int maxWidth)
{
    body->setMaximumWidth(maxWidth);
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    auto *centred = new QHBoxLayout;
    // The body's factor 1 wins the width until its maximum is reached; the zero-factor stretches
    // share only what is left over, which centres it.
    centred->addStretch(0);
    centred->addWidget(body, 1);
    centred->addStretch(0);
    column->addLayout(centred);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    kit::enableKineticScroll(scroll);
    return scroll;
}

} // namespace app_bar_page
