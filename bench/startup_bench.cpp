// Start-up: from the process start to the first frame of what the program opens on (the
// intro, the real start path) as the X server gets it, the first damage of the program's
// window, against a bare Qt Widgets window that shows one line of text (so both pay for the
// font set-up). Both run under one Xvfb of the bench's own, in alternating rounds, the
// program against the stand-in program behind a timing proxy (its answer time is taken
// out). Prints the medians and ranges, the ratio (goal at most 1.3x) and the resident
// memory of both once they have settled, unchanged for 2 s (goal below 80 MB).
//
//   bench_startup          run the comparison
//   bench_startup --bare   the bare program (started by the comparison)
#include "paired_timing.h"
#include "screen_timing.h"
#include "standin_process.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <vector>

#ifndef ESIR_PROGRAM
#define ESIR_PROGRAM "esir_testable"
#endif

namespace {

constexpr int kRounds = 25;
constexpr int kMemoryRuns = 3;
constexpr int kFirstFrameMaxMs = 20000;
constexpr double kRatioGoal = 1.3;
constexpr double kMemoryGoalMb = 80.0;

int runBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Каса — први кадар"), &window), 0, Qt::AlignCenter);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

struct Launch
{
    QString program;
    QStringList arguments;
};

// One start, timed from just before the process is started to the first damage of a
// window made after it, less the stand-in's answer time meanwhile. With `memory`, the
// process then runs on until its resident size has settled, which is read.
struct Start
{
    double ms = -1;
    double rssMb = -1;
};

Start startOnce(bench::ScreenWatch &watch, const bench::TimingProxy &proxy, const Launch &launch,
                const QProcessEnvironment &environment, bool memory)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    watch.followNewWindowsOnly();
    const bench::Clock::time_point started = bench::Clock::now();
    process.start(launch.program, launch.arguments);
    Start result;
    if (const std::optional<bench::Damage> first = watch.firstDamage(kFirstFrameMaxMs)) {
        result.ms = bench::msBetween(started, first->at) - proxy.standinMsBetween(started, first->at);
        if (memory)
            result.rssMb = bench::settledResidentMb(process.processId());
    } else {
        std::fprintf(stderr, "%s: no frame within %d ms; its output:\n%s\n", qPrintable(launch.program),
                     kFirstFrameMaxMs, process.readAllStandardError().constData());
    }
    process.kill();
    process.waitForFinished(5000);
    // Its windows are gone before the next start is timed.
    watch.settle(30, 500);
    return result;
}

int runComparison(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::OwnXServer xserver;
    const QString display = xserver.start();
    bench::ScreenWatch watch;
    if (display.isEmpty() || !watch.open(display))
        return 1;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    bench::StandinProcess standin;
    bench::TimingProxy proxy;
    if (!standin.start() || !proxy.start(standin.port()))
        return 1;
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config/esir"));
    QFile env(home.filePath(QStringLiteral("config/esir/env")));
    if (!env.open(QIODevice::WriteOnly))
        return 1;
    env.write(QStringLiteral("MW_API_URL=http://127.0.0.1:%1/\n").arg(proxy.port()).toUtf8());
    env.close();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("ESIR_TEST_MODE"), QStringLiteral("1"));
    environment.remove(QStringLiteral("ESIR_INITIAL_ROUTE"));

    const Launch bare{QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")}};
    const Launch program{QString::fromUtf8(ESIR_PROGRAM), {}};
    // One unmeasured start of each fills the file caches.
    startOnce(watch, proxy, bare, environment, false);
    startOnce(watch, proxy, program, environment, false);

    const bench::PairedSamples samples = bench::runPairedSamples(
        kRounds, [&] { return startOnce(watch, proxy, program, environment, false).ms; },
        [&] { return startOnce(watch, proxy, bare, environment, false).ms; });
    if (!samples.complete) {
        std::fprintf(stderr, "A program showed no first frame.\n");
        return 1;
    }
    std::vector<double> bareMb, programMb;
    for (int i = 0; i < kMemoryRuns; ++i) {
        bareMb.push_back(startOnce(watch, proxy, bare, environment, true).rssMb);
        programMb.push_back(startOnce(watch, proxy, program, environment, true).rssMb);
    }

    std::printf("Start-up to the first frame at the X server (DISPLAY %s, xcb):\n", qPrintable(display));
    bench::printComparison("start to the intro's first painted frame", "(a window with a line of text)",
                           samples.oursMs, samples.baselineMs, 0, kRatioGoal);
    const bench::Spread memory = bench::spreadOf(programMb);
    std::printf("Resident memory once settled (unchanged for 2 s), median of %d runs:\n", kMemoryRuns);
    std::printf("  bare Qt window %.1f MB; program %.1f MB (range %.1f-%.1f)   goal < %.0f MB: %s\n",
                bench::spreadOf(bareMb).median, memory.median, memory.low, memory.high, kMemoryGoalMb,
                memory.median > 0 && memory.median < kMemoryGoalMb ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--bare") == 0)
            return runBare(argc, argv);
    return runComparison(argc, argv);
}
