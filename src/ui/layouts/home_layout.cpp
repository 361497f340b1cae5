#include "ui/layouts/home_layout.h"

#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/flexible_layout.h"
#include "ui/layouts/shell_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

HomeLayout::HomeLayout(std::optional<int> selectedIndex, sales::Parts sales, ScreenCatalogPtr screens, QWidget *parent)
    : QWidget(parent)
    , m_layout(new FlexibleLayout(selectedIndex, std::move(sales), std::move(screens), this))
{
    setObjectName(QStringLiteral("homeLayout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_layout);
    // The release is taken before the control with the focus sees it: a line edit accepts
    // every key release, so the key would never come up to the shell.
    qApp->installEventFilter(this);
}

bool HomeLayout::isPrintKeyRelease(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_F10 || event->key() == Qt::Key_F12) && !event->isAutoRepeat();
}

bool HomeLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyRelease || !watched->isWidgetType() || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    const bool inShell = target == this || isAncestorOf(target) || target == window();
    if (inShell && isPrintKeyRelease(static_cast<QKeyEvent *>(event)) && !ModalLayer::topmost(window())) {
        ShellState::instance()->printKeyReleased();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
