// A point in time as the records carry it: a local or UTC date and time with microseconds.
// QDateTime holds milliseconds only; the extra microsecond digits ride alongside.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

class Timestamp
{
public:
    Timestamp() = default;
    // microsecond: 0 to 999, the digits below the millisecond.
    explicit Timestamp(const QDateTime &dateTime, int microsecond = 0);

    // Seconds since 1970-01-01T00:00:00 UTC, held as local time.
    static Timestamp fromSecondsSinceEpoch(qint64 seconds);
    static Timestamp currentLocal();

    // ISO 8601: a text without an offset is local time; "Z" or an offset gives that
    // instant in UTC. Up to six fraction digits count; more are ignored. Fields beyond
    // their range roll over (month 13 is January of the next year).
    static std::optional<Timestamp> parseIso(QStringView text);

    // 2024-03-01T14:05:09.000 for local time, "Z" appended for UTC, three more digits when
    // the microseconds are not zero.
    QString toIso() const;

    bool isValid() const { return m_dateTime.isValid(); }
    bool isUtc() const { return m_dateTime.timeSpec() == Qt::UTC; }
    const QDateTime &dateTime() const { return m_dateTime; }
    int microsecond() const { return m_microsecond; }
    qint64 toMicrosecondsSinceEpoch() const;
    Timestamp toLocal() const;

    // Same instant, same zone kind.
    friend bool operator==(const Timestamp &a, const Timestamp &b)
    {
        return a.isUtc() == b.isUtc() && a.isValid() == b.isValid()
            && a.m_dateTime.toMSecsSinceEpoch() == b.m_dateTime.toMSecsSinceEpoch()
            && a.m_microsecond == b.m_microsecond;
    }

private:
    QDateTime m_dateTime;
    int m_microsecond = 0;
};
