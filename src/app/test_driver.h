// The end-to-end tests' hand on the running program (esir_testable only, under ESIR_DRIVER=1):
// one command per line on standard input, one answer line on standard output.
//   click <name>          a left click at the centre, held 80 ms       ok | notfound | disabled
//   longpress <name> [ms] press, hold (800 ms), release                  ok | notfound | disabled
//   type <text>           the text typed to the focus widget             ok | nofocus
//   key <key>             one key (a QKeySequence text: F10, Return, Ctrl+A) to the focus widget
//   text <name>           the text of a label, button, line edit or combo box   <text> | notfound
//   visible <name>        yes | no
//   rows <name>           the row count of an item view                  <n> | notfound
//   rect <name>           where the widget lies on the screen            <x> <y> <w> <h> | notfound
//   row <name> <n>        where row n of an item view lies on the screen <x> <y> <w> <h> | notfound
//                         | noview (no item view) | norow (no such row)
//   wait <name> <ms>      until a visible widget of that name exists     ok | timeout
//   resize <w> <h>        the program's window to that size              ok | notfound
// A name is a widget's objectName (or a menu action's), looked up among the visible widgets of
// every top-level window, the first match; "<name>@<n>" takes the n-th match (0 first).
// Answers are written with line breaks as "\n".
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QStringList>

#include <optional>

class QSocketNotifier;
class QWidget;

class TestDriver : public QObject
{
    Q_OBJECT

public:
    // Starts reading standard input.
    explicit TestDriver(QObject *parent = nullptr);

    // The n-th visible widget of that name ("name@n"), or null.
    static QWidget *find(const QString &nameWithIndex);

private:
    void readInput();
    void runNext();
    // Runs one command; false when its answer comes later (it then calls done()).
    bool run(const QString &line);
    void answer(const QString &text);
    void done(const QString &text);
    void waitFor(const QString &name, qint64 deadline);
    void pressWhenStill(QPointer<QWidget> widget, std::optional<QPoint> last, int ms, qint64 deadline);

    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_buffer;
    QStringList m_queue;
    bool m_busy = false;
};

// The driver module's entry (libesir_driver, loaded by esir_testable): a driver reading
// standard input, a child of parent.
using StartTestDriver = QObject *(*)(QObject *parent);
inline constexpr char kStartTestDriver[] = "esir_startTestDriver";
