#include "ui/screens/sales/keypad_focus.h"

#include "ui/dialogs/modal_layer.h"

#include <QApplication>
#include <QTimer>

KeypadFocusKeeper::KeypadFocusKeeper(QWidget *target, std::function<bool(QWidget *)> mayKeep)
    : QObject(target)
    , m_target(target)
    , m_mayKeep(std::move(mayKeep))
{
    connect(qApp, &QApplication::focusChanged, this, &KeypadFocusKeeper::focusMoved);
}

bool KeypadFocusKeeper::mayTakeFocus(const QWidget *target)
{
    if (!target || !target->isVisible() || !target->window()->isActiveWindow())
        return false;
    // A dialog or sheet over the keypad keeps the keyboard for itself.
    const ModalLayer *top = ModalLayer::topmost(target->window());
    return !top || top == ModalLayer::enclosing(target);
}

void KeypadFocusKeeper::takeFocus()
{
    if (m_target && mayTakeFocus(m_target) && !m_target->hasFocus())
        m_target->setFocus(Qt::OtherFocusReason);
}

void KeypadFocusKeeper::focusMoved(QWidget *old, QWidget *now)
{
    Q_UNUSED(old);
    if (!m_target || m_scheduled || now == m_target)
        return;
    m_scheduled = true;
    // After the move has settled: the new holder's focus-in has run (and may have told the
    // keypad to leave it the focus).
    QTimer::singleShot(0, this, &KeypadFocusKeeper::settle);
}

void KeypadFocusKeeper::settle()
{
    // A press moved the focus to a button: the keypad waits for the release. A button that
    // loses the focus lets go of its press and drops the click.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        if (!m_waitingForRelease) {
            m_waitingForRelease = true;
            qApp->installEventFilter(this);
        }
        return;
    }
    m_scheduled = false;
    if (!m_target)
        return;
    QWidget *holder = QApplication::focusWidget();
    if (holder == m_target || (holder && m_mayKeep && m_mayKeep(holder)))
        return;
    if (holder && holder->window() != m_target->window())
        return; // another window has it
    takeFocus();
}

bool KeypadFocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (m_waitingForRelease && event->type() == QEvent::MouseButtonRelease) {
        m_waitingForRelease = false;
        qApp->removeEventFilter(this);
        // After the release has reached the button and its click has run.
        QTimer::singleShot(0, this, &KeypadFocusKeeper::settle);
    }
    return QObject::eventFilter(watched, event);
}
