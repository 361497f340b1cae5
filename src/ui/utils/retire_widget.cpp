#include "ui/utils/retire_widget.h"

#include <QTimer>
#include <QWidget>

void retireAfterFrame(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    // A timer, not a posted call: the window's repaint is a posted event, and timers run
    // after the posted events.
    QTimer::singleShot(1, widget, [widget] {
        widget->setParent(nullptr);
        delete widget;
    });
}
