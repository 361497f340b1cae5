#include "ui/layouts/home_layout.h"

#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/flexible_layout.h"
#include "ui/layouts/shell_state.h"

#include <QKeyEvent>
#include <QVBoxLayout>

HomeLayout::HomeLayout(std::optional<int> selectedIndex, QWidget *parent)
    : QWidget(parent)
    , m_layout(new FlexibleLayout(selectedIndex, this))
{
    setObjectName(QStringLiteral("homeLayout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_layout);
}

bool HomeLayout::isPrintKeyRelease(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_F10 || event->key() == Qt::Key_F12) && !event->isAutoRepeat();
}

void HomeLayout::keyReleaseEvent(QKeyEvent *event)
{
    if (isPrintKeyRelease(event)) {
        ShellState::instance()->printKeyReleased();
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void HomeLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *top = window();
    if (top != this && top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
}

bool HomeLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::KeyRelease && isVisible()
        && !ModalLayer::topmost(m_watchedWindow)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isPrintKeyRelease(key)) {
            ShellState::instance()->printKeyReleased();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
