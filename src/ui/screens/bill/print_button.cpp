#include "ui/screens/bill/print_button.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

PrintButton::PrintButton(QWidget *parent)
    : KitButton(QString(), parent)
    , m_hold(new QTimer(this))
{
    setObjectName(QStringLiteral("printButton"));
    m_hold->setSingleShot(true);
    m_hold->setInterval(kHoldMs);
    connect(m_hold, &QTimer::timeout, this, [this] {
        m_heldFired = true;
        emit held();
    });
    connect(this, &QPushButton::clicked, this, [this] {
        if (!std::exchange(m_heldFired, false))
            emit tapped();
    });
}

void PrintButton::mousePressEvent(QMouseEvent *event)
{
    m_heldFired = false;
    if (event->button() == Qt::LeftButton)
        m_hold->start();
    KitButton::mousePressEvent(event);
}

void PrintButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_hold->stop();
    KitButton::mouseReleaseEvent(event);
    // A held press released outside gives no click; the next press starts afresh.
    m_heldFired = false;
}

void PrintButton::changeEvent(QEvent *event)
{
    // Disabled mid-press (a flow started): the hold must not fire later.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hold->stop();
    KitButton::changeEvent(event);
}
