// Keeping the keyboard with the sales screen's keypad: when the focus leaves it (to a
// button, a tab, the list), the keypad takes it back after the move has settled, unless a
// dialog or sheet now lies over it or the new holder may keep it. A press is let finish first.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class KeypadFocusKeeper : public QObject
{
    Q_OBJECT
public:
    // target: the widget that takes the focus; mayKeep(newHolder): the new holder keeps it.
    KeypadFocusKeeper(QWidget *target, std::function<bool(QWidget *)> mayKeep);

    // The target may take the focus now: shown, its window active, no layer over it.
    static bool mayTakeFocus(const QWidget *target);
    // Takes the focus when it may.
    void takeFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusMoved(QWidget *old, QWidget *now);
    void settle();

    QPointer<QWidget> m_target;
    std::function<bool(QWidget *)> m_mayKeep;
    bool m_scheduled = false;
    bool m_waitingForRelease = false;
};
