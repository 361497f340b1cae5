// Counts the events of one type that reach the objects it watches (installed as their
// event filter), calling onEvent, when given, as each arrives; it lets every event through.
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>

#include <functional>

class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type, std::function<void()> onEvent = {})
        : m_type(type)
        , m_onEvent(std::move(onEvent))
    {
    }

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
        if (event->type() == m_type) {
            ++m_counts[watched];
            if (m_onEvent)
                m_onEvent();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_onEvent;
    QHash<QObject *, int> m_counts;
};
