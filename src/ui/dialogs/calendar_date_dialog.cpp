/*
 * Shows a month calendar in a modal dialog and hands the picked day back as a coroutine result.
 * The dialog stores the day just before it accepts, so leaving it by the back button or a tap
 * outside yields an empty value. The last function adapts this to date-time fields: it asks for
 * the range, opens the dialog on the day of the field's value and returns the first moment of the
 * picked day.
 */
#include "ui/dialogs/calendar_date_dialog.h"

#include "core/localization/localization.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QVBoxLayout>

CalendarDateDialog::CalendarDateDialog(std::optional<QDate> current, QDate first, QDate last,
                                       QWidget *parent)
    : KitDialog(parent)
{
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendarDate"));
    m_calendar->setDateRange(first, last);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setMinimumSize(340, 300);
    const QDate start = current && current->isValid() ? *current : QDate::currentDate();
    // std::clamp needs first to be no later than last. With a range of 1 to 31 March, a current
    // date of 10 April selects 31 March.
    m_calendar->setSelectedDate(std::clamp(start, first, last));
    body()->addWidget(m_calendar);

    ActionButtons::Options o;
    o.confirmText = l10n::tr(QStringLiteral("confirm"));
    o.cancelText = l10n::tr(QStringLiteral("back"));
    o.onConfirm = [this] {
        m_chosen = m_calendar->selectedDate();
        accept();
    };
    o.onCancel = [this] { reject(); };
    auto *buttons = new ActionButtons(std::move(o), this);
    buttons->confirmButton()->setObjectName(QStringLiteral("calendarConfirm"));
    buttons->cancelButton()->setObjectName(QStringLiteral("calendarBack"));
    body()->addWidget(buttons);
    // A double click or Enter on a day picks it at once, without the confirm button.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) {
        m_chosen = date;
        accept();
    });
}

QCoro::Task<std::optional<QDate>> pickCalendarDate(QWidget *context, std::optional<QDate> current,
                                                   QDate first, QDate last)
{
    // The dialog may be destroyed while the coroutine waits; the pointer then reads null and the
    // result is empty.
    QPointer<CalendarDateDialog> dialog = new CalendarDateDialog(current, first, last);
    kit::DialogOptions options; // named: a braced temporary in co_await is destroyed twice by GCC 12
    options.barrierDismissible = true;
    co_await kit::openDialog(context, dialog, options);
    co_return dialog ? dialog->chosen() : std::nullopt;
}

namespace {
QCoro::Task<std::optional<QDateTime>> pickDateTime(QWidget *context, std::optional<QDateTime> current,
                                                   QDate first, QDate last)
{
    std::optional<QDate> date;
    if (current)
        date = current->date();
    const std::optional<QDate> chosen = co_await pickCalendarDate(context, date, first, last);
    if (!chosen)
        co_return std::nullopt;
    // The former time of day is dropped: 5 May 14:30, picked again as 5 May, normally comes back
    // as 5 May 00:00.
    co_return chosen->startOfDay();
}
} // namespace

DateTimeField::Picker calendarPicker(std::function<std::pair<QDate, QDate>()> range)
{
    return [range = std::move(range)](QWidget *context, std::optional<QDateTime> current) {
        const auto [first, last] = range();
        // pickDateTime takes its arguments by value into its own frame, so the waiting task needs
        // nothing from this lambda.
        return pickDateTime(context, std::move(current), first, last);
    };
}
