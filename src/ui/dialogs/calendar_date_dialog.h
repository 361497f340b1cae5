// Picking one date from a month calendar, within a first and a last day.
#pragma once

#include "ui/dialogs/kit_dialog.h"
#include "ui/widgets/primitives/date_time_field.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class QCalendarWidget;

class CalendarDateDialog : public KitDialog
{
    Q_OBJECT

public:
    // Starts at the current date when it lies within the range, else at the nearest end. The
    // calendar is "calendarDate", the buttons "calendarConfirm" and "calendarBack".
    CalendarDateDialog(std::optional<QDate> current, QDate first, QDate last,
                       QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    std::optional<QDate> chosen() const { return m_chosen; }

private:
    QCalendarWidget *m_calendar;
    std::optional<QDate> m_chosen;
};

// The chosen date, or nothing when the dialog is left without one.
QCoro::Task<std::optional<QDate>> pickCalendarDate(QWidget *context, std::optional<QDate> current,
                                                   QDate first, QDate last);

// A date field's picker over the calendar; the range is asked for at each tap, so it can
// follow the form.
DateTimeField::Picker calendarPicker(std::function<std::pair<QDate, QDate>()> range);
