// Counts the events of one type that reach the objects it watches (installed as their
// event filter); it lets every event through.
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>

class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}

    // Of one watched object, or of all of them.
    int count(QObject *watched) const { return m_counts.value(watched); }
    int total() const
    {
        int sum = 0;
        for (int n : m_counts)
            sum += n;
        return sum;
    }
    void clear() { m_counts.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_counts[watched];
        return false;
    }

private:
    QEvent::Type m_type;
    QHash<QObject *, int> m_counts;
};
