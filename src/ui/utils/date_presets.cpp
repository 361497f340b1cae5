/*
 * Turns a preset key and the current time into the text of a date field: one date, or two joined
 * by a hyphen. The caller passes the time in, so results can be repeated.
 */
#include "ui/utils/date_presets.h"

namespace datePresets {

namespace {

QString shown(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The local date of the instant that many whole 24-hour days before now.
QDate daysBefore(const QDateTime &now, int days)
{
    return now.addSecs(-qint64(days) * 24 * 3600).date();
}

} // namespace

// "select" is listed but has no text of its own: textFor() gives nothing for it, as for an unknown
// key.
const QStringList &keys()
{
    static const QStringList k = {
        QStringLiteral("today"),      QStringLiteral("yesterday"), QStringLiteral("last7days"),
        QStringLiteral("last30days"), QStringLiteral("last90days"), QStringLiteral("thisMonth"),
        QStringLiteral("prevMonth"),  QStringLiteral("thisYear"),   QStringLiteral("select"),
    };
    return k;
}

QString rangeText(const QDate &from, const QDate &to)
{
    return shown(from) + u'-' + shown(to);
}

std::optional<QString> textFor(const QString &key, const QDateTime &now)
{
    const QDate today = now.date();
    if (key == QLatin1String("today"))
        return shown(today);
    if (key == QLatin1String("yesterday"))
        return shown(daysBefore(now, 1));
    // Both ends count, so 7 days means going back 6: on the 20th the range runs from the 14th to
    // the 20th.
    if (key == QLatin1String("last7days"))
        return rangeText(daysBefore(now, 6), today);
    if (key == QLatin1String("last30days"))
        return rangeText(daysBefore(now, 29), today);
    if (key == QLatin1String("last90days"))
        return rangeText(daysBefore(now, 89), today);
    if (key == QLatin1String("thisMonth"))
        return rangeText(QDate(today.year(), today.month(), 1), today);
    if (key == QLatin1String("prevMonth")) {
        // Starting from the 1st avoids short-month trouble, and January steps back to December of
        // the year before. In March of a leap year it gives 1 February plus 28 days, the 29th.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return rangeText(first, first.addDays(first.daysInMonth() - 1));
    }
    if (key == QLatin1String("thisYear"))
        return rangeText(QDate(today.year(), 1, 1), today);
    return std::nullopt;
}

} // namespace datePresets
