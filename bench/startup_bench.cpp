// Start-up time and memory: from process start to the first frame of the shell, against a
// running stand-in middleware, beside a bare Qt Widgets program that shows one window.
// Ten runs of each; medians, their ratio (goal at most 2x) and the resident memory of the
// program after start-up (goal below 80 MB).
//
//   bench_startup            run the comparison
//   bench_startup --bare     the bare program (started by the comparison)
#include "mw_standin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#ifndef ESIR_PROGRAM
#define ESIR_PROGRAM "esir"
#endif

namespace {

constexpr int kRuns = 10;
constexpr double kRatioGoal = 2.0;
constexpr double kMemoryGoalMb = 80.0;

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The bare program: one window; it reports its first frame like the shell does and ends.
class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(0xF6, 0xF6, 0xF7));
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, this, [] {
            std::printf("FIRST_FRAME rss_kb=%lld\n", static_cast<long long>(residentKilobytes()));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool m_painted = false;
};

int runBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

struct Sample
{
    double ms = -1;
    double rssMb = -1;
};

// One start of a program, timed from QProcess::start to its first-frame line.
Sample runOnce(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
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
        const qsizetype at = out.indexOf("FIRST_FRAME");
        if (at >= 0 && sample.ms < 0 && out.indexOf('\n', at) > 0) {
            sample.ms = clock.nsecsElapsed() / 1e6;
            const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
            const qsizetype eq = line.indexOf("rss_kb=");
            if (eq >= 0)
                sample.rssMb = line.mid(eq + 7).toDouble() / 1024.0;
        }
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
    return sample;
}

double median(QList<double> values)
{
    values.removeIf([](double v) { return v < 0; });
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int runComparison(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MwStandin standin;
    if (!standin.listen()) {
        std::fprintf(stderr, "The stand-in middleware could not listen.\n");
        return 1;
    }
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config/esir"));
    QFile env(home.filePath(QStringLiteral("config/esir/env")));
    env.open(QIODevice::WriteOnly);
    env.write("MW_API_URL=" + standin.baseUrl().toString().toUtf8() + "\n");
    env.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("ESIR_TEST_MODE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ESIR_INITIAL_ROUTE"), QStringLiteral("shell"));
    environment.insert(QStringLiteral("ESIR_FIRST_FRAME_EXIT"), QStringLiteral("1"));

    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QString::fromUtf8(ESIR_PROGRAM);
    // One unmeasured start of each fills the file caches.
    runOnce(self, {QStringLiteral("--bare")}, environment);
    runOnce(program, {}, environment);

    QList<double> bareMs, shellMs, bareMb, shellMb;
    for (int i = 0; i < kRuns; ++i) {
        const Sample bare = runOnce(self, {QStringLiteral("--bare")}, environment);
        const Sample shell = runOnce(program, {}, environment);
        bareMs << bare.ms;
        bareMb << bare.rssMb;
        shellMs << shell.ms;
        shellMb << shell.rssMb;
    }
    const double bare = median(bareMs);
    const double shell = median(shellMs);
    const double memory = median(shellMb);
    if (bare <= 0 || shell <= 0) {
        std::fprintf(stderr, "A program did not report its first frame.\n");
        return 1;
    }
    const double ratio = shell / bare;
    std::printf("Start-up to the first frame, median of %d runs (%s):\n", kRuns,
                qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"))));
    std::printf("  bare Qt window   %8.1f ms   %6.1f MB resident\n", bare, median(bareMb));
    std::printf("  shell            %8.1f ms   %6.1f MB resident\n", shell, memory);
    std::printf("  ratio            %8.2f x    (goal <= %.1f x: %s)\n", ratio, kRatioGoal,
                ratio <= kRatioGoal ? "met" : "missed");
    std::printf("  memory                          (goal < %.0f MB: %s)\n", kMemoryGoalMb,
                memory < kMemoryGoalMb ? "met" : "missed");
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
