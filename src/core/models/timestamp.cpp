/*
 * Converts between ISO 8601 text, epoch counts and a QDateTime with 0 to 999 microseconds beside
 * it. parseIso takes a text apart with one pattern and builds either a UTC or a local time from
 * the pieces; toIso writes that time back, ending in Z for UTC. Results that cannot be represented
 * come back as nothing, an invalid time or a saturated count.
 */
#include "core/models/timestamp.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <limits>

// Microseconds outside the range are clamped, not carried: 1000 becomes 999 and the millisecond
// stays as it was.
Timestamp::Timestamp(const QDateTime &dateTime, int microsecond)
    : m_dateTime(dateTime)
    , m_microsecond(qBound(0, microsecond, 999))
{}

Timestamp Timestamp::fromSecondsSinceEpoch(qint64 seconds)
{
    // Qt multiplies by 1000 without a check; beyond that an invalid time, not an overflow.
    qint64 msecs = 0;
    if (__builtin_mul_overflow(seconds, qint64(1000), &msecs))
        return {};
    return Timestamp(QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime));
}

Timestamp Timestamp::currentLocal()
{
    return Timestamp(QDateTime::currentDateTime());
}

qint64 Timestamp::toMicrosecondsSinceEpoch() const
{
    // Years beyond about ±292,000 have no microsecond count: saturated, never wrapped.
    const qint64 msecs = m_dateTime.toMSecsSinceEpoch();
    // The microseconds count forwards before 1970 too: -1 ms with 250 µs gives -750.
    qint64 micros = 0;
    if (__builtin_mul_overflow(msecs, qint64(1000), &micros)
        || __builtin_add_overflow(micros, qint64(m_microsecond), &micros))
        return msecs < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return micros;
}

Timestamp Timestamp::toLocal() const
{
    return Timestamp(m_dateTime.toLocalTime(), m_microsecond);
}

std::optional<Timestamp> Timestamp::parseIso(QStringView text)
{
    // Groups 1 to 3 are the date, 4 to 7 the time and fraction, 8 the whole zone, 9 to 11 the
    // offset's sign, hours and minutes. The zone sits inside the time part, so a bare date cannot
    // carry one. "20240301" first tries a six-digit year, then backs off to 2024.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;

    // A group that did not match reads as 0, so a bare date means midnight.
    auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const int year = number(1);
    const int month = number(2);
    const int day = number(3);
    const int hour = number(4);
    const int minute = number(5);
    const int second = number(6);
    int millisecond = 0;
    int microsecond = 0;
    if (match.hasCaptured(7)) {
        // First six digits: milliseconds and microseconds; later ones are ignored.
        const QString digits = match.captured(7).left(6).leftJustified(6, u'0');
        // Padding on the right keeps the place value: ".5" becomes "500000", hence 500 ms and 0
        // µs, while ".1234567" gives 123 and 456.
        millisecond = digits.left(3).toInt();
        microsecond = digits.mid(3).toInt();
    }
    const bool utc = match.hasCaptured(8);
    int offsetMinutes = 0;
    if (match.hasCaptured(9)) {
        offsetMinutes = number(10) * 60 + number(11);
        if (match.capturedView(9) == u"-")
            offsetMinutes = -offsetMinutes;
    }

    const qint64 dayMs = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    const QDate exact(year, month, day);
    const bool inRange = exact.isValid() && hour < 24 && minute < 60 && second < 60;
    QDateTime value;
    if (utc) {
        // Counting from 1 January lets odd fields roll over: 2024-02-30 becomes 1 March, and month
        // 00 becomes December of the year before. The offset is then taken off, so 14:05+02:00 is
        // 12:05 UTC.
        const QDate base = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
        value = QDateTime(base, QTime(0, 0), Qt::UTC)
                    .addMSecs(dayMs - qint64(offsetMinutes) * 60 * 1000);
    } else if (inRange) {
        // An ordinary local time is set from its clock fields. Adding milliseconds to midnight, as
        // below, counts elapsed time and would be an hour off after a daylight-saving change on
        // that day.
        value = QDateTime(exact, QTime(hour, minute, second, millisecond), Qt::LocalTime);
    } else {
        const QDate base = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
        value = QDateTime(base, QTime(0, 0), Qt::LocalTime).addMSecs(dayMs);
    }
    // Year 0000 ends here, because QDate has no year 0.
    if (!value.isValid())
        return std::nullopt;
    return Timestamp(value, microsecond);
}

QString Timestamp::toIso() const
{
    if (!isValid())
        return {};
    const QDate d = m_dateTime.date();
    const QTime t = m_dateTime.time();
    const int year = d.year();
    QString yearText;
    // Four digits suffice up to 9999 either way, so -44 gives "-0044". Larger years get a sign and
    // at least six digits: 12024 gives "+012024", which parseIso reads back.
    if (year >= -9999 && year <= 9999) {
        yearText = QString::number(qAbs(year)).rightJustified(4, u'0');
        if (year < 0)
            yearText.prepend(u'-');
    } else {
        yearText = (year < 0 ? u'-' : u'+') + QString::number(qAbs(year)).rightJustified(6, u'0');
    }
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    QString out = yearText + u'-' + two(d.month()) + u'-' + two(d.day()) + u'T' + two(t.hour())
        + u':' + two(t.minute()) + u':' + two(t.second()) + u'.'
        + QString::number(t.msec()).rightJustified(3, u'0');
    if (m_microsecond != 0)
        out += QString::number(m_microsecond).rightJustified(3, u'0');
    if (isUtc())
        out += u'Z';
    return out;
}
