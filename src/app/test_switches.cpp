// The entry of esir_testable, the program as the end-to-end tests and the start-up
// benchmark run it. Only this build reads these switches; the installed esir has none, so
// nothing in its environment can skip the intro or the sign-in.
//   ESIR_TEST_MODE=1          the switches below count at all
//   ESIR_INITIAL_ROUTE=<name> the first route ("shell" for the shell)
//   ESIR_FIRST_FRAME_EXIT=1   writes FIRST_FRAME on stdout after the first painted frame
//                             and ends; ESIR_FIRST_FRAME_MARK=1 only writes the line
//   ESIR_DRIVER=1             takes commands on stdin and answers on stdout (test_driver.h)
//   ESIR_REQUEST_TIMEOUT_SCALE=<factor>
//                             multiplies every middleware request's time-out (0.01: the
//                             70 s of a receipt become 700 ms); the screens' timings stay
#include "app/first_frame_watch.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "app/test_driver.h"
#include "core/middleware/time_outs.h"
#include "ui/utils/module_loader.h"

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
        bool scaleRead = false;
        const double scale = qEnvironmentVariable("ESIR_REQUEST_TIMEOUT_SCALE").toDouble(&scaleRead);
        if (scaleRead && scale > 0)
            timeouts::setRequestScaleForTests(scale);
        if (qEnvironmentVariableIsSet("ESIR_INITIAL_ROUTE")) {
            const QString route = qEnvironmentVariable("ESIR_INITIAL_ROUTE");
            options.initialRoute = route == QLatin1String("shell") ? QString() : route;
        }
        const bool exit = switchOn("ESIR_FIRST_FRAME_EXIT");
        const bool mark = exit || switchOn("ESIR_FIRST_FRAME_MARK");
        const bool driver = switchOn("ESIR_DRIVER");
        if (mark || driver) {
            options.beforeShow = [exit, mark, driver](MyApp &) {
                QObject *app = QCoreApplication::instance();
                if (mark)
                    app->installEventFilter(new FirstFrameWatch(exit, app));
                if (driver) {
                    static const auto startDriver =
                        modules::entry<StartTestDriver>(QStringLiteral("libesir_driver.so"), kStartTestDriver);
                    if (startDriver) {
                        startDriver(app);
                    } else {
                        // Nothing could drive the program: end rather than wait for commands.
                        std::fputs("The test driver module could not be loaded\n", stderr);
                        QTimer::singleShot(0, app, [] { QCoreApplication::exit(2); });
                    }
                }
            };
        }
    }
    return startup::main(argc, argv, std::move(options));
}
