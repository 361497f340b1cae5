// Start-up: from process start to the first painted frame of what the program opens on
// (the intro, the real start path), against a bare Qt Widgets window that shows one line
// of text (so both pay for the font set-up). Both run under the same X server, in
// alternating rounds, against the stand-in program. Prints the medians and ranges, the
// ratio (goal at most 1.3x) and the program's resident memory once it has settled,
// 3 s after its first frame (goal below 80 MB).
//
// Without DISPLAY it starts an Xvfb of its own on a free display.
//
//   bench_startup                 run the comparison
//   bench_startup --bare [--stay] the bare program (started by the comparison)
#include "app/first_frame_watch.h"
#include "paired_timing.h"
#include "standin_process.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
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
constexpr int kSettleMs = 3000;
constexpr double kRatioGoal = 1.3;
constexpr double kMemoryGoalMb = 80.0;

int runBare(int argc, char **argv, bool stay)
{
    QApplication app(argc, argv);
    FirstFrameWatch watch(!stay);
    app.installEventFilter(&watch);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Каса — први кадар"), &window), 0, Qt::AlignCenter);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

qint64 residentKilobytesOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct Sample
{
    double ms = -1;
    double rssMb = -1;
};

// One start of a program, timed from QProcess::start to its first-frame line. With
// `settle`, the program is left running for kSettleMs after it and its memory read then.
Sample runOnce(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
               bool settle)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    Sample sample;
    QEventLoop loop;
    QElapsedTimer clock;
    QByteArray out;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += process.readAllStandardOutput();
        if (sample.ms >= 0 || !out.contains("FIRST_FRAME\n"))
            return;
        sample.ms = clock.nsecsElapsed() / 1e6;
        if (!settle)
            return;
        QTimer::singleShot(kSettleMs, &loop, [&] {
            sample.rssMb = residentKilobytesOf(process.processId()) / 1024.0;
            loop.quit();
        });
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
    if (sample.ms < 0)
        std::fprintf(stderr, "%s: no first frame; stderr:\n%s\n", qPrintable(program),
                     process.readAllStandardError().constData());
    return sample;
}

// An X server of our own when there is none: Xvfb picks a free display and tells it.
class OwnXServer
{
public:
    ~OwnXServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(3000);
        }
    }

    QString start()
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"),
                                                 QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp")});
        if (!m_process.waitForStarted(5000)) {
            std::fprintf(stderr, "Xvfb could not be started (package xvfb, see scripts/deps.sh)\n");
            return {};
        }
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        bool ok = false;
        const int display = line.trimmed().toInt(&ok);
        return ok ? QStringLiteral(":%1").arg(display) : QString();
    }

private:
    QProcess m_process;
};

int runComparison(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    OwnXServer xserver;
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        const QString display = xserver.start();
        if (display.isEmpty())
            return 1;
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    bench::StandinProcess standin;
    if (!standin.start())
        return 1;
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config/esir"));
    QFile env(home.filePath(QStringLiteral("config/esir/env")));
    if (!env.open(QIODevice::WriteOnly))
        return 1;
    env.write("MW_API_URL=" + standin.baseUrl().toString().toUtf8() + "\n");
    env.close();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("ESIR_TEST_MODE"), QStringLiteral("1"));
    environment.remove(QStringLiteral("ESIR_INITIAL_ROUTE"));
    QProcessEnvironment timing = environment;
    timing.insert(QStringLiteral("ESIR_FIRST_FRAME_EXIT"), QStringLiteral("1"));
    QProcessEnvironment settling = environment;
    settling.insert(QStringLiteral("ESIR_FIRST_FRAME_MARK"), QStringLiteral("1"));

    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QString::fromUtf8(ESIR_PROGRAM);
    const QStringList bareArgs{QStringLiteral("--bare")};
    // One unmeasured start of each fills the file caches.
    runOnce(self, bareArgs, timing, false);
    runOnce(program, {}, timing, false);

    std::vector<double> bareMs, introMs, ratios;
    for (int i = 0; i < kRounds; ++i) {
        Sample bare, intro;
        // The order flips each round, so neither always follows the other.
        if (i % 2) {
            intro = runOnce(program, {}, timing, false);
            bare = runOnce(self, bareArgs, timing, false);
        } else {
            bare = runOnce(self, bareArgs, timing, false);
            intro = runOnce(program, {}, timing, false);
        }
        if (bare.ms <= 0 || intro.ms <= 0) {
            std::fprintf(stderr, "A program did not report its first frame.\n");
            return 1;
        }
        bareMs.push_back(bare.ms);
        introMs.push_back(intro.ms);
        ratios.push_back(intro.ms / bare.ms);
    }
    std::vector<double> bareMb, introMb;
    for (int i = 0; i < kMemoryRuns; ++i) {
        bareMb.push_back(runOnce(self, {QStringLiteral("--bare"), QStringLiteral("--stay")}, settling, true).rssMb);
        introMb.push_back(runOnce(program, {}, settling, true).rssMb);
    }

    const bench::Spread bare = bench::spreadOf(bareMs);
    const bench::Spread intro = bench::spreadOf(introMs);
    const bench::Spread ratio = bench::spreadOf(ratios);
    const bench::Spread memory = bench::spreadOf(introMb);
    const double ratioOfMedians = intro.median / bare.median;
    std::printf("Start-up to the first painted frame, %d alternating rounds (DISPLAY %s, xcb):\n", kRounds,
                qPrintable(environment.value(QStringLiteral("DISPLAY"))));
    std::printf("  bare Qt window with a line of text  median %7.1f ms  (range %.1f-%.1f)\n", bare.median,
                bare.low, bare.high);
    std::printf("  program, on the intro               median %7.1f ms  (range %.1f-%.1f)\n", intro.median,
                intro.low, intro.high);
    std::printf("  ratio of the medians %.2f x; per round median %.2f x (range %.2f-%.2f)   goal <= %.1f x: %s\n",
                ratioOfMedians, ratio.median, ratio.low, ratio.high, kRatioGoal,
                ratioOfMedians <= kRatioGoal ? "met" : "missed");
    std::printf("Resident memory %d s after the first frame, median of %d runs:\n", kSettleMs / 1000, kMemoryRuns);
    std::printf("  bare Qt window %.1f MB; program %.1f MB (range %.1f-%.1f)   goal < %.0f MB: %s\n",
                bench::spreadOf(bareMb).median, memory.median, memory.low, memory.high, kMemoryGoalMb,
                memory.median > 0 && memory.median < kMemoryGoalMb ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool bare = false;
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        bare = bare || qstrcmp(argv[i], "--bare") == 0;
        stay = stay || qstrcmp(argv[i], "--stay") == 0;
    }
    return bare ? runBare(argc, argv, stay) : runComparison(argc, argv);
}
