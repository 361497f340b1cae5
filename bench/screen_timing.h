// Timing as the screen shows it: a program runs under an X server of the bench's own, the
// bench sends it X input (XTest) and reads the damage of its windows at the X server
// (XDamage), so a figure runs from the input event (or the process start) to the frame
// that shows the result. The stand-in's answer time is taken out through a timing proxy
// in front of it, so what is left is the program's own time.
//
// ESIR_BENCH_DISPLAY=<n> makes the X servers take displays n, n+1, ...; without it each
// takes a free one.
#pragma once

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Xvfb at 1280x800, stopped with the object.
class OwnXServer
{
public:
    ~OwnXServer();
    // The display (":95"), or empty when Xvfb did not start. `index` picks the n-th of the
    // displays given by ESIR_BENCH_DISPLAY.
    QString start(int index = 0);

private:
    QProcess m_process;
};

// A TCP relay in front of the stand-in. For each request it notes the time from its last
// byte going up to the first byte of the answer coming back: the stand-in's answer time.
// WebSocket links are relayed but not timed (their frames are no request and answer).
class TimingProxy
{
public:
    ~TimingProxy();
    bool start(quint16 upstreamPort);
    quint16 port() const { return m_port; }
    // How long, within [from, to], the program waited on at least one answer.
    double standinMsBetween(Clock::time_point from, Clock::time_point to) const;

private:
    void run();

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_upstream = 0;
    quint16 m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_waits;
};

// One damaged rectangle of a window, in screen coordinates, when the bench read it.
struct Damage
{
    Clock::time_point at;
    QRect rect;
};

// The bench's X connection: it follows every top-level window (the root's CreateNotify),
// reads their damage and sends input.
class ScreenWatch
{
public:
    ScreenWatch();
    ~ScreenWatch();
    bool open(const QString &display);

    // Only windows created from now on count (for a start-up); what is pending is dropped.
    void followNewWindowsOnly();
    // The damage read until `quietMs` pass without any, or `maxMs` in all.
    QList<Damage> collect(int quietMs, int maxMs);
    // The first damage (of a counted window) within maxMs; none when nothing was drawn.
    std::optional<Damage> firstDamage(int maxMs);
    // Waits for the windows to stay still for quietMs (at most maxMs); the damage is dropped.
    void settle(int quietMs = 120, int maxMs = 3000) { collect(quietMs, maxMs); }

    void moveTo(QPoint at);
    // A tap as a finger gives it: pointer there, still, pressed, still, released. The time
    // the release was sent: what a tap does starts there.
    Clock::time_point tap(QPoint at);
    // One key press and release (an X keysym name: "F10", "Return"); the time it was sent.
    Clock::time_point key(const char *keysym);

private:
    struct Connection;
    void readEvents(QList<Damage> *into);
    bool waitReadable(int ms);

    std::unique_ptr<Connection> m_x;
};

// A program under the X server, driven through the test driver's protocol on its standard
// input and output (src/app/test_driver.h): esir_testable, or a bare program of a bench.
class DrivenProgram
{
public:
    ~DrivenProgram() { stop(); }
    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    void stop();
    // The answer line; "<no answer>" when none came in time.
    QString command(const QString &line, int timeoutMs = 30000);
    // The command asked again until it answers `expected`.
    bool commandUntil(const QString &line, const QString &expected, int timeoutMs = 30000);
    // "rect <name>" and "row <name> <n>" read as rectangles; none when not answered so.
    std::optional<QRect> rect(const QString &name);
    std::optional<QRect> row(const QString &view, int row, QString *answer = nullptr);
    qint64 pid() const { return m_process.processId(); }
    QByteArray errorOutput() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QByteArray m_out;
};

// The resident memory of a process once it has settled: unchanged for `stillMs` (read
// every 100 ms, at most maxMs); in MB, negative when the process went away.
double settledResidentMb(qint64 pid, int stillMs = 2000, int maxMs = 30000);

// What one timed action showed: from the input to the first damage that shows its result
// (that reaches into `result` and is not only the tapped control's own repaint), and to
// the last damage before the windows came to rest; the stand-in's answer time within
// each span is taken out.
struct ActionFrames
{
    double resultMs = -1; // negative: no damage showed the result
    double settledMs = -1;
    double standinMs = 0;
};
ActionFrames framesOf(const QList<Damage> &damage, Clock::time_point input, const QRect &result,
                      const QRect &tapped, const TimingProxy *proxy);

// Each damaged rectangle after the input, with its time, and the figures taken from them.
void printTrace(const char *who, const QList<Damage> &damage, Clock::time_point input, const QRect &result,
                const ActionFrames &frames, const TimingProxy *proxy);

// The medians and ranges of the program and its bare equivalent, the ratio per round and
// the goals: the program's own time under `goalMs` (0: no time goal) and within `goalRatio`.
void printComparison(const char *what, const char *bareWhat, const std::vector<double> &programMs,
                     const std::vector<double> &bareMs, double goalMs, double goalRatio);

} // namespace bench
