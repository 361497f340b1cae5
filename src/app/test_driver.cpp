#include "app/test_driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kLongPressMs = 800;
constexpr int kClickMs = 80;
constexpr int kWaitStepMs = 25;
constexpr int kStillWaitMs = 2000;

// Visible widgets named so, window by window, parents before children.
QList<QWidget *> visibleNamed(const QString &name)
{
    QList<QWidget *> out;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A window with a parent (a dialog's, the layers' own) is among its parent's
        // children already: once, in the place its parent gives it.
        if (!window->isVisible() || window->parentWidget())
            continue;
        if (window->objectName() == name)
            out.append(window);
        for (QWidget *child : window->findChildren<QWidget *>(name))
            if (child->isVisible())
                out.append(child);
    }
    return out;
}

// A menu entry is an action of a visible menu.
std::pair<QMenu *, QAction *> visibleAction(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(window);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction *action : menu->actions())
            if (action->objectName() == name && action->isVisible())
                return {menu, action};
    }
    return {nullptr, nullptr};
}

std::pair<QString, int> splitIndex(const QString &nameWithIndex)
{
    const qsizetype at = nameWithIndex.lastIndexOf(u'@');
    bool ok = false;
    const int index = at > 0 ? nameWithIndex.mid(at + 1).toInt(&ok) : 0;
    if (!ok || index < 0)
        return {nameWithIndex, 0};
    return {nameWithIndex.left(at), index};
}

QString textOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    return widget->property("text").toString();
}

// Any Unicode text, one key press per character: QTest::keyClicks maps each character to a
// key through an ASCII table that asserts on anything else (Cyrillic, "č", "€").
void typeText(QWidget *target, const QString &text)
{
    QPointer<QWidget> alive(target);
    for (const char32_t codePoint : text.toUcs4()) {
        if (!alive)
            return;
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (codePoint < 0x80) {
            QTest::keyClick(target, char(codePoint));
            continue;
        }
        // A keyboard layout reports a letter key by its upper-case character.
        const char32_t upper = QChar::toUpper(codePoint);
        const auto key = upper <= 0xffff ? Qt::Key(upper) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, character, Qt::NoModifier);
    }
}

// Screen coordinates, so that a tool outside the program can aim at it.
QString screenRect(QWidget *widget, const QRect &local)
{
    const QRect global(widget->mapToGlobal(local.topLeft()), local.size());
    return QStringLiteral("%1 %2 %3 %4").arg(global.x()).arg(global.y()).arg(global.width()).arg(global.height());
}

QWidget *keyTarget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return nullptr;
}

// A desktop hands the shown window the keyboard; the offscreen platform waits to be asked.
void activateShownWindow()
{
    if (QApplication::activeWindow())
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window) {
            window->activateWindow();
            return;
        }
    }
}

} // namespace

TestDriver::TestDriver(QObject *parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &TestDriver::readInput);
}

QWidget *TestDriver::find(const QString &nameWithIndex)
{
    const auto [name, index] = splitIndex(nameWithIndex);
    const QList<QWidget *> found = visibleNamed(name);
    return index < found.size() ? found.at(index) : nullptr;
}

void TestDriver::readInput()
{
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
        // The test went away: nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    m_buffer.append(chunk, got);
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        if (!line.isEmpty())
            m_queue.append(line);
    }
    runNext();
}

void TestDriver::runNext()
{
    while (!m_busy && !m_queue.isEmpty()) {
        m_busy = true;
        if (run(m_queue.takeFirst()))
            m_busy = false;
    }
}

void TestDriver::answer(const QString &text)
{
    QString line = text;
    line.replace(u'\n', QStringLiteral("\\n"));
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void TestDriver::done(const QString &text)
{
    answer(text);
    m_busy = false;
    // Outside the caller's stack, which may be a widget's event handler.
    QTimer::singleShot(0, this, &TestDriver::runNext);
}

bool TestDriver::run(const QString &line)
{
    const qsizetype space = line.indexOf(u' ');
    const QString command = line.left(space);
    const QString rest = space < 0 ? QString() : line.mid(space + 1);
    const QStringList args = rest.split(u' ', Qt::SkipEmptyParts);
    activateShownWindow();

    if (command == u"type" || command == u"key") {
        QWidget *target = keyTarget();
        if (!target) {
            answer(QStringLiteral("nofocus"));
            return true;
        }
        if (command == u"type") {
            typeText(target, rest);
        } else {
            const QKeySequence sequence = QKeySequence::fromString(rest.trimmed());
            if (sequence.isEmpty()) {
                answer(QStringLiteral("error unknown key"));
                return true;
            }
            const QKeyCombination key = sequence[0];
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
        }
        answer(QStringLiteral("ok"));
        return true;
    }
    if (command == u"resize") {
        QWidget *window = QApplication::activeWindow();
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (qsizetype i = 0; !window && i < windows.size(); ++i)
            if (windows[i]->isVisible() && !qobject_cast<QMenu *>(windows[i]))
                window = windows[i];
        if (!window || args.size() < 2) {
            answer(QStringLiteral("notfound"));
            return true;
        }
        // A dialog's window (or the layers' own window) is active: its program window is meant.
        while (window->parentWidget())
            window = window->parentWidget()->window();
        window->resize(args[0].toInt(), args[1].toInt());
        answer(QStringLiteral("ok"));
        return true;
    }
    if (command == u"wait") {
        const int ms = args.size() >= 2 ? args[1].toInt() : 5000;
        waitFor(args.value(0), QDateTime::currentMSecsSinceEpoch() + ms);
        return false;
    }
    if (args.isEmpty()) {
        answer(QStringLiteral("error no name"));
        return true;
    }
    QWidget *widget = find(args[0]);
    if (command == u"visible") {
        answer(widget ? QStringLiteral("yes") : QStringLiteral("no"));
        return true;
    }
    if (command == u"text") {
        answer(widget ? textOf(widget) : QStringLiteral("notfound"));
        return true;
    }
    if (command == u"rows") {
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        answer(view && view->model() ? QString::number(view->model()->rowCount(view->rootIndex()))
                                     : QStringLiteral("notfound"));
        return true;
    }
    if (command == u"rect") {
        answer(widget ? screenRect(widget, widget->rect()) : QStringLiteral("notfound"));
        return true;
    }
    if (command == u"row") {
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        bool numbered = false;
        const int row = args.value(1).toInt(&numbered);
        if (!widget) {
            answer(QStringLiteral("notfound"));
        } else if (!view || !view->model()) {
            answer(QStringLiteral("noview"));
        } else if (!numbered || row < 0 || row >= view->model()->rowCount(view->rootIndex())) {
            answer(QStringLiteral("norow"));
        } else {
            const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            answer(screenRect(view->viewport(), view->visualRect(index)));
        }
        return true;
    }
    if (command == u"click" || command == u"longpress") {
        if (!widget && command == u"click") {
            const auto [menu, action] = visibleAction(splitIndex(args[0]).first);
            if (menu) {
                if (!action->isEnabled()) {
                    answer(QStringLiteral("disabled"));
                    return true;
                }
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                answer(QStringLiteral("ok"));
                return true;
            }
        }
        if (!widget) {
            answer(QStringLiteral("notfound"));
            return true;
        }
        if (!widget->isEnabled()) {
            answer(QStringLiteral("disabled"));
            return true;
        }
        const int ms = command == u"click" ? kClickMs : args.size() >= 2 ? args[1].toInt() : kLongPressMs;
        // A sheet that still slides in would move its button away under the finger: the press
        // waits until the widget stands still.
        pressWhenStill(widget, std::nullopt, ms, QDateTime::currentMSecsSinceEpoch() + kStillWaitMs);
        return false;
    }
    answer(QStringLiteral("error unknown command ") + command);
    return true;
}

void TestDriver::pressWhenStill(QPointer<QWidget> widget, std::optional<QPoint> last, int ms, qint64 deadline)
{
    if (!widget || !widget->isVisible()) {
        done(QStringLiteral("gone"));
        return;
    }
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    if (centre != last && QDateTime::currentMSecsSinceEpoch() < deadline) {
        QTimer::singleShot(kWaitStepMs, this,
                           [this, widget, centre, ms, deadline] { pressWhenStill(widget, centre, ms, deadline); });
        return;
    }
    // Through the window, as a finger: the press goes to whatever lies on top there, and
    // the event loop runs while it is held.
    QWindow *window = widget->window()->windowHandle();
    if (!window) {
        done(QStringLiteral("notfound"));
        return;
    }
    const QPoint at = window->mapFromGlobal(centre);
    QPointer<QWindow> pressed(window);
    // The release is set up before the press: a press that opens a menu runs the menu's
    // own event loop until the menu closes, and the next commands come in there.
    QTimer::singleShot(ms, this, [this, pressed, at] {
        if (pressed)
            QTest::mouseRelease(pressed, Qt::LeftButton, {}, at);
        done(pressed ? QStringLiteral("ok") : QStringLiteral("gone"));
    });
    QTest::mousePress(window, Qt::LeftButton, {}, at);
}

void TestDriver::waitFor(const QString &name, qint64 deadline)
{
    if (find(name)) {
        done(QStringLiteral("ok"));
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() >= deadline) {
        done(QStringLiteral("timeout"));
        return;
    }
    QTimer::singleShot(kWaitStepMs, this, [this, name, deadline] { waitFor(name, deadline); });
}
