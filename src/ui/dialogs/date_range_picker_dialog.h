// Picking a date range by touch: the first tap on the calendar sets the start, the second
// the end (in either order); the days between are highlighted.
#pragma once

#include "ui/dialogs/kit_dialog.h"

#include <QDate>

#include <optional>
#include <utility>

class ActionButtons;
class QCalendarWidget;
class QLabel;

class DateRangePickerDialog : public KitDialog
{
    Q_OBJECT
public:
    DateRangePickerDialog(QDate first, QDate last, QDate current, QWidget *parent = nullptr);

    // Start and end once a start is tapped (a lone start is a one-day range).
    std::optional<std::pair<QDate, QDate>> range() const;
    // Its calendar is "rangeCalendar"; its buttons "actionConfirm" and "actionCancel".
    // What a tap on a day does.
    void tapDay(const QDate &date);

private:
    void refresh();

    QCalendarWidget *m_calendar;
    QLabel *m_hint;
    ActionButtons *m_buttons;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QList<QDate> m_marked;
};
