// The entry of esir_testable, the program as the end-to-end tests and the start-up
// benchmark run it. Only this build reads these switches; the installed esir has none, so
// nothing in its environment can skip the intro or the sign-in.
//   ESIR_TEST_MODE=1          the switches below count at all
//   ESIR_INITIAL_ROUTE=<name> the first route ("shell" for the shell)
//   ESIR_FIRST_FRAME_EXIT=1   writes FIRST_FRAME on stdout after the first painted frame
//                             and ends; ESIR_FIRST_FRAME_MARK=1 only writes the line
#include "app/my_app.h"
#include "app/startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

bool switchOn(const char *name)
{
    return qEnvironmentVariable(name) == QLatin1String("1");
}

// Sees the first paint of any widget; the frame is on the screen once that event's
// handling (which flushes the window) is over, hence the zero timer.
class FirstFrameWatch : public QObject
{
public:
    explicit FirstFrameWatch(bool quit) : m_quit(quit) { }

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
            deleteLater();
        }
        return false;
    }

private:
    bool m_quit;
};

} // namespace

int main(int argc, char *argv[])
{
    startup::Options options;
    if (switchOn("ESIR_TEST_MODE")) {
        if (qEnvironmentVariableIsSet("ESIR_INITIAL_ROUTE")) {
            const QString route = qEnvironmentVariable("ESIR_INITIAL_ROUTE");
            options.initialRoute = route == QLatin1String("shell") ? QString() : route;
        }
        const bool exit = switchOn("ESIR_FIRST_FRAME_EXIT");
        if (exit || switchOn("ESIR_FIRST_FRAME_MARK")) {
            options.beforeShow = [exit](MyApp &) {
                QCoreApplication::instance()->installEventFilter(new FirstFrameWatch(exit));
            };
        }
    }
    return startup::main(argc, argv, std::move(options));
}
