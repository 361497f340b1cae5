// Sees the first paint of any widget and prints "FIRST_FRAME"; the frame is on the screen
// once that event's handling (which flushes the window) is over, hence the zero timer. The
// test build of the program and the start-up benchmark's bare window report it alike.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>

class FirstFrameWatch : public QObject
{
public:
    explicit FirstFrameWatch(bool quit, QObject *parent = nullptr) : QObject(parent), m_quit(quit) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QCoreApplication::instance()->removeEventFilter(this);
            const bool quit = m_quit;
            QTimer::singleShot(0, QCoreApplication::instance(), [quit] {
                std::printf("FIRST_FRAME\n");
                std::fflush(stdout);
                if (quit)
                    QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_quit;
};
