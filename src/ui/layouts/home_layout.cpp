#include "ui/layouts/home_layout.h"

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

void HomeLayout::keyReleaseEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_F10 || event->key() == Qt::Key_F12) && !event->isAutoRepeat()) {
        ShellState::instance()->printKeyReleased();
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
