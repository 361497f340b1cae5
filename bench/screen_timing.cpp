/*
 * Measures a program from the outside: it starts an X server, sends input over X, reads back what
 * was repainted, and turns the times into figures. ScreenWatch stamps damage and input with the
 * same steady clock that TimingProxy uses for its waits, so framesOf can subtract one from the
 * other. DrivenProgram exchanges text lines with the running program, for instance to learn where
 * a control or row lies. The proxy relays on its own thread and shares its list of waits under a
 * mutex; the rest blocks the caller. A damage time is when the event was read, so callers must
 * collect promptly after the input.
 */
#include "screen_timing.h"
#include "paired_timing.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Xlib last: its macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

namespace bench {

// ---- the X server ----

OwnXServer::~OwnXServer()
{
    // Three seconds to end on request; a server still running after that is killed by QProcess's
    // own destructor.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
}

// Returns only once the display can be used, by one of two ways: the server reports a number it
// picked itself, or a chosen display is probed until it accepts a connection. An empty string
// means failure in both.
QString OwnXServer::start(int index)
{
    // No reset when the last client leaves: the readiness probe below is one.
    QStringList arguments{QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")};
    bool given = false;
    // With the variable at 90 and index 1 the display is ":91". A value that is not a number
    // leaves `given` false, just like an unset variable, and the server then picks the display.
    const int first = qEnvironmentVariableIntValue("ESIR_BENCH_DISPLAY", &given);
    QString display;
    if (given) {
        display = QStringLiteral(":%1").arg(first + index);
        arguments.prepend(display);
    } else {
        // With -displayfd 1 the server writes its display number and a newline to standard output
        // once it is ready, so this path needs no probe.
        arguments = QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")} + arguments;
    }
    // The number is parsed from standard output, so the server's messages on standard error must
    // not be mixed in.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("Xvfb"), arguments);
    if (!m_process.waitForStarted(5000)) {
        std::fprintf(stderr, "Xvfb could not be started (package xvfb, see scripts/deps.sh)\n");
        return {};
    }
    if (!given) {
        QByteArray line;
        // The number may come in pieces, so reading goes on to the newline. If nothing arrives,
        // the line stays empty, toInt fails and the caller gets an empty string.
        while (!line.contains('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        return ok ? QStringLiteral(":%1").arg(number) : QString();
    }
    // A display of our choosing: ready once it takes a connection.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (Display *probe = XOpenDisplay(display.toLocal8Bit().constData())) {
            XCloseDisplay(probe);
            return display;
        }
        // Serves as the pause between probes, but ends early when the server exits. It also lets
        // QProcess notice that exit without an event loop, which the loop condition depends on.
        m_process.waitForFinished(50);
    }
    std::fprintf(stderr, "Xvfb on %s did not start: %s\n", qPrintable(display),
                 m_process.readAllStandardError().constData());
    return {};
}

// ---- the timing proxy ----

namespace {

// A TCP socket on 127.0.0.1: listening (port 0 takes a free one, written back) or connected.
int loopbackSocket(quint16 *port, bool listening)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(*port);
    socklen_t length = sizeof address;
    auto *at = reinterpret_cast<sockaddr *>(&address);
    // The steps stop at the first failure. For a listener, getsockname replaces port 0 in
    // `address` with the port the system gave; for a connection the address stays as it was, so
    // the write-back below changes nothing.
    const bool ready = listening ? ::bind(fd, at, length) == 0 && ::listen(fd, 64) == 0
                                       && ::getsockname(fd, at, &length) == 0
                                 : ::connect(fd, at, length) == 0;
    if (!ready) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    // Small requests and answers leave at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

bool writeAll(int fd, const char *data, ssize_t size)
{
    // A single write may take only part of the data, so the rest is sent from where it stopped.
    // Zero or an error counts as a broken connection.
    while (size > 0) {
        const ssize_t sent = ::write(fd, data, size_t(size));
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

TimingProxy::~TimingProxy()
{
    // The thread sleeps in poll without a timeout, so a byte in the pipe has to wake it. The join
    // comes before the descriptors are closed, because run() polls them until it returns.
    if (m_thread.joinable()) {
        const char stop = 'x';
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

bool TimingProxy::start(quint16 upstreamPort)
{
    m_upstream = upstreamPort;
    m_port = 0;
    m_listen = loopbackSocket(&m_port, true);
    if (m_listen < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return false;
    // Started last: run() reads m_upstream, m_listen and m_wake without a lock, so they must be
    // set before the thread exists and stay unchanged while it runs.
    m_thread = std::thread([this] { run(); });
    return true;
}

// One thread serves all links: each pass rebuilds the poll list, moves what is readable, drops
// ended links and then accepts at most one new client. A wait is recorded when the first bytes of
// an answer follow a request on the same link.
void TimingProxy::run()
{
    struct Link
    {
        int client = -1;
        int upstream = -1;
        bool webSocket = false;
        bool answered = false; // the upstream has said something since the last request
        // The time of the latest bytes from the client; empty until the link has carried a
        // request, so bytes the upstream sends unasked are not timed.
        std::optional<Clock::time_point> sentAt;
    };
    std::vector<Link> links;
    char buffer[65536];
    for (;;) {
        // The order is fixed: wake pipe, listener, then client and upstream of each link. Link 0
        // has entries 2 and 3, link 1 has 4 and 5; the index computed below relies on it.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const Link &link : links) {
            fds.push_back({link.client, POLLIN, 0});
            fds.push_back({link.upstream, POLLIN, 0});
        }
        // A failed poll, such as one interrupted by a signal, leaves no results to act on, so the
        // list is built again.
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0)
            continue;
        if (fds[0].revents)
            return;
        // Surviving links are gathered separately, since erasing from `links` during the pass
        // would shift the indexes that match `fds`.
        std::vector<Link> next;
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link link = links[i];
            bool open = true;
            for (const bool up : {true, false}) {
                const pollfd &from = fds[2 + 2 * i + (up ? 0 : 1)];
                if (!open || !(from.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                // Hang-ups and errors lead here too: read then returns zero or less, and that ends
                // the link. Closing either side closes both.
                const ssize_t got = ::read(from.fd, buffer, sizeof buffer);
                // Taken before the bytes are passed on, so the time spent forwarding an answer is
                // not part of the wait.
                const Clock::time_point now = Clock::now();
                if (got <= 0 || !writeAll(up ? link.upstream : link.client, buffer, got)) {
                    open = false;
                    continue;
                }
                if (up) {
                    // Overwritten by each piece of a request, so the wait starts at its last one.
                    // Pieces at 0 and 5 ms with an answer at 25 ms give a wait of 20 ms, not 25.
                    link.sentAt = now;
                    link.answered = false;
                } else {
                    // Status 101 is the switch to WebSocket. The flag is set before the timing
                    // test below, so the handshake itself is not recorded either, and it holds for
                    // the life of the link.
                    if (!link.answered && std::string_view(buffer, std::size_t(got)).starts_with("HTTP/1.1 101"))
                        link.webSocket = true;
                    if (link.sentAt && !link.answered && !link.webSocket) {
                        std::lock_guard lock(m_mutex);
                        m_waits.emplace_back(*link.sentAt, now);
                    }
                    // Later pieces of the same answer add no further wait; the next bytes from the
                    // client clear this again.
                    link.answered = true;
                }
            }
            if (open) {
                next.push_back(link);
            } else {
                ::close(link.client);
                ::close(link.upstream);
            }
        }
        links = std::move(next);
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            // A copy, because loopbackSocket writes through the pointer it gets.
            quint16 upstreamPort = m_upstream;
            const int upstream = client >= 0 ? loopbackSocket(&upstreamPort, false) : -1;
            if (upstream >= 0) {
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                // Added after the pass over `fds`, which has no entries for this link yet; the
                // next round polls it.
                links.push_back(Link{client, upstream});
            } else if (client >= 0) {
                ::close(client);
            }
        }
    }
}

// Clips the recorded waits to the interval and adds up their union. Waits of 10-30, 20-50 and
// 70-80 ms asked for 0-75 become 10-50 and 70-75, so 45 ms. A request still unanswered is not in
// the list and adds nothing.
double TimingProxy::standinMsBetween(Clock::time_point from, Clock::time_point to) const
{
    std::vector<std::pair<Clock::time_point, Clock::time_point>> waits;
    {
        // Held only while copying, so the relay thread is not kept waiting by the sort and the
        // sum.
        std::lock_guard lock(m_mutex);
        for (const auto &wait : m_waits)
            if (wait.second > from && wait.first < to)
                waits.emplace_back(std::max(wait.first, from), std::min(wait.second, to));
    }
    // Answers waited for at the same time count once.
    std::sort(waits.begin(), waits.end());
    double total = 0;
    std::optional<std::pair<Clock::time_point, Clock::time_point>> span;
    for (const auto &wait : waits) {
        // Sorted by start, a wait can only touch the span being built. The max keeps a long span
        // from being shortened by a wait that lies inside it.
        if (span && wait.first <= span->second) {
            span->second = std::max(span->second, wait.second);
            continue;
        }
        if (span)
            total += msBetween(span->first, span->second);
        span = wait;
    }
    if (span)
        total += msBetween(span->first, span->second);
    return total;
}

// ---- the X side ----

struct ScreenWatch::Connection
{
    Display *display = nullptr;
    int damageEvent = 0;
    // The windows whose damage counts, with their damage objects.
    std::vector<std::pair<Window, ::Damage>> windows;
    bool newOnly = false;
};

namespace {

// A window that went away between its notice and our request is no fault of the bench.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

ScreenWatch::ScreenWatch() : m_x(std::make_unique<Connection>()) { }

ScreenWatch::~ScreenWatch()
{
    if (m_x->display)
        XCloseDisplay(m_x->display);
}

bool ScreenWatch::open(const QString &display)
{
    m_x->display = XOpenDisplay(display.toLocal8Bit().constData());
    if (!m_x->display) {
        std::fprintf(stderr, "cannot open the X display %s\n", qPrintable(display));
        return false;
    }
    // Xlib's default handler ends the process on a protocol error. The handler is process-wide, so
    // it covers every X connection of the bench, not just this one.
    XSetErrorHandler(ignoreXErrors);
    int damageError = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XDamageQueryExtension(m_x->display, &m_x->damageEvent, &damageError)
        || !XTestQueryExtension(m_x->display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "the X server lacks the DAMAGE or XTEST extension\n");
        return false;
    }
    const Window root = DefaultRootWindow(m_x->display);
    // Selected before the existing windows are listed, so one created in between still announces
    // itself through CreateNotify.
    XSelectInput(m_x->display, root, SubstructureNotifyMask);
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_x->display, root, &rootReturn, &parent, &children, &count)) {
        // Raw rectangles report each drawing operation as it happens, so nothing has to be
        // subtracted from the damage object to receive the next event.
        for (unsigned int i = 0; i < count; ++i)
            m_x->windows.emplace_back(children[i], XDamageCreate(m_x->display, children[i], XDamageReportRawRectangles));
        XFree(children);
    }
    // Waits until the server has handled the requests above, so drawing after this call is
    // reported. False keeps the events that arrive meanwhile.
    XSync(m_x->display, False);
    return true;
}

void ScreenWatch::followNewWindowsOnly()
{
    XSync(m_x->display, False);
    QList<Damage> dropped;
    // Drained before the list is cleared: a pending CreateNotify adds its window here, and that
    // window must be forgotten with the others. Old windows may go on sending damage, but
    // readEvents ignores it.
    readEvents(&dropped);
    m_x->newOnly = true;
    m_x->windows.clear();
}

bool ScreenWatch::waitReadable(int ms)
{
    // Xlib may already hold events it read from the socket earlier, and poll would sleep despite
    // them. XPending also flushes requests not yet sent.
    if (XPending(m_x->display) > 0)
        return true;
    pollfd fd{ConnectionNumber(m_x->display), POLLIN, 0};
    // A negative timeout would make poll wait forever, hence the lower bound of 0.
    return ::poll(&fd, 1, std::max(ms, 0)) > 0;
}

void ScreenWatch::readEvents(QList<Damage> *into)
{
    Display *display = m_x->display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const Clock::time_point now = Clock::now();
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display)) {
            const Window window = event.xcreatewindow.window;
            m_x->windows.emplace_back(window, XDamageCreate(display, window, XDamageReportRawRectangles));
        } else if (event.type == DestroyNotify) {
            const Window window = event.xdestroywindow.window;
            std::erase_if(m_x->windows, [window](const auto &entry) { return entry.first == window; });
        } else if (event.type == m_x->damageEvent + XDamageNotify) {
            const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
            const bool counted = std::any_of(m_x->windows.cbegin(), m_x->windows.cend(), [&](const auto &entry) {
                return entry.first == damage.drawable;
            });
            // The area is relative to the window and the geometry holds the window's position. A
            // window at 100,50 with damage at 10,20 gives 110,70.
            if (counted)
                into->append(Damage{now, QRect(damage.geometry.x + damage.area.x, damage.geometry.y + damage.area.y,
                                               damage.area.width, damage.area.height)});
        }
    }
}

// With quietMs 120, damage at 50 and 130 ms ends the call at about 250 ms. Only counted damage
// restarts the quiet period; other events do not. A window that never stops painting ends it at
// maxMs.
QList<Damage> ScreenWatch::collect(int quietMs, int maxMs)
{
    QList<Damage> damage;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(maxMs);
    Clock::time_point lastSeen = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        const Clock::time_point quietEnd = lastSeen + std::chrono::milliseconds(quietMs);
        if (now >= end || now >= quietEnd)
            break;
        const auto wait = std::min(end, quietEnd) - now;
        // The cast drops the fraction of a millisecond; one more avoids spinning on zero timeouts
        // just before the end.
        if (!waitReadable(int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1))
            continue;
        const qsizetype before = damage.size();
        readEvents(&damage);
        if (damage.size() > before)
            lastSeen = damage.last().at;
    }
    return damage;
}

std::optional<Damage> ScreenWatch::firstDamage(int maxMs)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(maxMs);
    QList<Damage> damage;
    while (damage.isEmpty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        if (waitReadable(int(left)))
            readEvents(&damage);
    }
    // Whatever else was read in the same batch is discarded, so a later collect() does not see it.
    return damage.first();
}

void ScreenWatch::moveTo(QPoint at)
{
    XTestFakeMotionEvent(m_x->display, -1, at.x(), at.y(), CurrentTime);
    XFlush(m_x->display);
}

Clock::time_point ScreenWatch::tap(QPoint at)
{
    moveTo(at);
    // Lets hover effects finish, so their repaints are dropped here and not counted as results of
    // the tap.
    settle(60, 1000);
    XTestFakeButtonEvent(m_x->display, 1, True, CurrentTime);
    XFlush(m_x->display);
    // A finger rests a moment; whatever the press itself paints is over before the release.
    settle(60, 1000);
    XTestFakeButtonEvent(m_x->display, 1, False, CurrentTime);
    XFlush(m_x->display);
    return Clock::now();
}

// The time is taken after the press is flushed and before the release. Nothing is drained first,
// so damage still queued would be stamped later than the input and look like its effect; let the
// windows settle before calling.
Clock::time_point ScreenWatch::key(const char *keysym)
{
    const KeyCode code = XKeysymToKeycode(m_x->display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(m_x->display, code, True, CurrentTime);
    XFlush(m_x->display);
    const Clock::time_point sent = Clock::now();
    XTestFakeKeyEvent(m_x->display, code, False, CurrentTime);
    XFlush(m_x->display);
    return sent;
}

// ---- the driven program ----

bool DrivenProgram::start(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &environment)
{
    m_out.clear();
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, arguments);
    return m_process.waitForStarted(10000);
}

void DrivenProgram::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

// Expects one answer line for each line sent. Bytes after the first newline stay in m_out for the
// next call. A program that has ended gives the same "<no answer>" as a timeout.
QString DrivenProgram::command(const QString &line, int timeoutMs)
{
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(1000);
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_out.contains('\n')) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return QStringLiteral("<no answer>");
        if (m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            m_out += m_process.readAllStandardOutput();
    }
    const qsizetype end = m_out.indexOf('\n');
    const QString answer = QString::fromUtf8(m_out.left(end));
    m_out.remove(0, end + 1);
    return answer;
}

bool DrivenProgram::commandUntil(const QString &line, const QString &expected, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // All attempts share one deadline: each gets the time that is left, at least 1 ms, so the
    // first is made even with a timeout of 0.
    while (command(line, int(std::max<qint64>(deadline.remainingTime(), 1))) != expected) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        QThread::msleep(20); // the driver has no "wait until text"; ask again shortly
    }
    return true;
}

namespace {

// Accepts exactly four integers with single spaces, as in "10 20 300 40" for x, y, width and
// height. "<no answer>" splits into two parts and so gives none.
std::optional<QRect> rectOf(const QString &answer)
{
    const QStringList parts = answer.split(u' ');
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

} // namespace

std::optional<QRect> DrivenProgram::rect(const QString &name)
{
    return rectOf(command(QStringLiteral("rect ") + name));
}

std::optional<QRect> DrivenProgram::row(const QString &view, int row, QString *answer)
{
    const QString text = command(QStringLiteral("row %1 %2").arg(view).arg(row));
    // Handed out before parsing, so the caller can see the text even when it is no rectangle.
    if (answer)
        *answer = text;
    return rectOf(text);
}

// ---- memory and results ----

namespace {

qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   51234 kB" gives 51234. A process without the line gives -1, as does
    // one whose file cannot be opened.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

double settledResidentMb(qint64 pid, int stillMs, int maxMs)
{
    const QDeadlineTimer deadline(maxMs);
    qint64 last = residentKilobytes(pid);
    QDeadlineTimer still(stillMs);
    while (last >= 0 && !still.hasExpired() && !deadline.hasExpired()) {
        QThread::msleep(100); // a sampling period, not a wait for an event
        const qint64 now = residentKilobytes(pid);
        // Any change, up or down, starts the still period again. If maxMs runs out first, the
        // latest reading is returned although it was still moving.
        if (now != last)
            still.setRemainingTime(stillMs);
        last = now;
    }
    return last < 0 ? -1 : last / 1024.0;
}

ActionFrames framesOf(const QList<Damage> &damage, Clock::time_point input, const QRect &result,
                      const QRect &tapped, const TimingProxy *proxy)
{
    const auto ownMs = [input, proxy](Clock::time_point at) {
        return msBetween(input, at) - (proxy ? proxy->standinMsBetween(input, at) : 0.0);
    };
    ActionFrames frames;
    std::optional<Clock::time_point> last;
    for (const Damage &d : damage) {
        if (d.at < input)
            continue;
        last = d.at;
        // A null `result` accepts damage anywhere. Damage wholly inside `tapped` is taken as the
        // control's own repaint, while a rectangle reaching beyond it can count. A null `tapped`
        // excludes nothing.
        const bool showsResult = (result.isNull() || d.rect.intersects(result)) && !tapped.contains(d.rect);
        if (frames.resultMs < 0 && showsResult) {
            frames.resultMs = ownMs(d.at);
            frames.standinMs = msBetween(input, d.at) - frames.resultMs;
        }
    }
    // The last damage counts wherever it lies, so settledMs can be set while resultMs stays
    // negative.
    if (last)
        frames.settledMs = ownMs(*last);
    return frames;
}

void printTrace(const char *who, const QList<Damage> &damage, Clock::time_point input, const QRect &result,
                const ActionFrames &frames, const TimingProxy *proxy)
{
    std::printf("  [%s] result area %d,%d %dx%d; own %.1f ms to the result, %.1f ms to rest, stand-in %.1f ms\n", who,
                result.x(), result.y(), result.width(), result.height(), frames.resultMs, frames.settledMs,
                frames.standinMs);
    for (const Damage &d : damage)
        if (d.at >= input)
            std::printf("    +%6.1f ms  %d,%d %dx%d  (stand-in so far %.1f ms)\n", msBetween(input, d.at), d.rect.x(),
                        d.rect.y(), d.rect.width(), d.rect.height(), proxy ? proxy->standinMsBetween(input, d.at) : 0.0);
}

void printComparison(const char *what, const char *bareWhat, const std::vector<double> &programMs,
                     const std::vector<double> &bareMs, double goalMs, double goalRatio)
{
    const Spread ours = spreadOf(programMs);
    const Spread bare = spreadOf(bareMs);
    const Spread ratio = ratiosOf(programMs, bareMs);
    // The verdict rests on this ratio; the per-round figures are only printed. Medians of 45 and
    // 30 ms give 1.5, which meets goals of 50 ms and 1.6.
    const double ratioOfMedians = bare.median > 0 ? ours.median / bare.median : 0;
    // The time goal is strict while the ratio goal includes its limit: a median of exactly goalMs
    // misses.
    const bool timeMet = goalMs <= 0 || ours.median < goalMs;
    const bool ratioMet = ratioOfMedians <= goalRatio;
    std::printf("%s, %zu alternating rounds:\n", what, programMs.size());
    std::printf("  program   median %7.1f ms  (range %.1f-%.1f)\n", ours.median, ours.low, ours.high);
    std::printf("  bare Qt   median %7.1f ms  (range %.1f-%.1f)  %s\n", bare.median, bare.low, bare.high, bareWhat);
    std::printf("  ratio of the medians %.2f x; per round median %.2f x (range %.2f-%.2f)\n", ratioOfMedians,
                ratio.median, ratio.low, ratio.high);
    if (goalMs > 0)
        std::printf("  goal < %.0f ms and <= %.1f x: %s\n", goalMs, goalRatio, timeMet && ratioMet ? "met" : "missed");
    else
        std::printf("  goal <= %.1f x: %s\n", goalRatio, ratioMet ? "met" : "missed");
}

} // namespace bench
