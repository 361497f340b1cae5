// The entry of esir_testable, the program as the end-to-end tests and the start-up
// benchmark run it. Only this build reads these switches; the installed esir has none, so
// nothing in its environment can skip the intro or the sign-in.
//   ESIR_TEST_MODE=1          the switches below count at all
//   ESIR_INITIAL_ROUTE=<name> the first route ("shell" for the shell)
//   ESIR_FIRST_FRAME_EXIT=1   writes FIRST_FRAME on stdout after the first painted frame
//                             and ends; ESIR_FIRST_FRAME_MARK=1 only writes the line
#include "app/first_frame_watch.h"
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
                QCoreApplication::instance()->installEventFilter(new FirstFrameWatch(exit, QCoreApplication::instance()));
            };
        }
    }
    return startup::main(argc, argv, std::move(options));
}
