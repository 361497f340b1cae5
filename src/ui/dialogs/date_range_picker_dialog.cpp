/*
 * Lets the user pick a span of days with two taps on one calendar. A tap or Enter goes through
 * tapDay, which moves m_start and m_end between three states (nothing, start alone, both) and then
 * calls refresh to redraw the marked days, the hint and the confirm button from that pair. The
 * buttons have to exist before the first refresh, which reaches into them. range() reads the same
 * pair whether the dialog was confirmed or cancelled, so a caller must also look at how it closed.
 */
#include "ui/dialogs/date_range_picker_dialog.h"

#include "core/localization/localization.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

DateRangePickerDialog::DateRangePickerDialog(QDate first, QDate last, QDate current, QWidget *parent)
    : KitDialog(parent)
    , m_calendar(new QCalendarWidget(this))
    , m_hint(new QLabel(this))
{
    setTitle(l10n::tr(QStringLiteral("selectDateRange")));
    m_calendar->setObjectName(QStringLiteral("rangeCalendar"));
    m_calendar->setMinimumDate(first);
    m_calendar->setMaximumDate(last);
    m_calendar->setSelectedDate(current);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setFont(kit::font(this, 16));
    // Month and day names in the interface language.
    m_calendar->setLocale(QLocale(Localization::instance()->localeKey()));
    const QColor onBar = Qt::white;
    // The arrow buttons are found by the object names Qt gives them inside its calendar. If a name
    // is not found, that button keeps Qt's own icon.
    if (auto *prev = m_calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(kit::icon(QStringLiteral("chevron_left"), onBar, 22));
    if (auto *next = m_calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(kit::icon(QStringLiteral("chevron_right"), onBar, 22));
    m_calendar->setMinimumSize(340, 300);
    body()->addWidget(m_calendar, 1);
    body()->addSpacing(8);
    m_hint->setFont(kit::font(this, 14));
    m_hint->setAlignment(Qt::AlignCenter);
    body()->addWidget(m_hint);
    body()->addSpacing(12);
    m_buttons = new ActionButtons({.confirmText = std::nullopt,
                                   .onConfirm = [this] {
                                       if (m_start)
                                           accept();
                                   },
                                   .cancelText = l10n::tr(QStringLiteral("cancel")),
                                   .onCancel = [this] { reject(); },
                                   .confirmIcon = {},
                                   .cancelIcon = {}},
                                  this);
    body()->addWidget(m_buttons);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::tapDay);
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
        // Enter on a day: a start first, then the end.
        tapDay(d);
    });
    refresh();
}

std::optional<std::pair<QDate, QDate>> DateRangePickerDialog::range() const
{
    if (!m_start)
        return std::nullopt;
    return std::pair{*m_start, m_end.value_or(*m_start)};
}

void DateRangePickerDialog::tapDay(const QDate &date)
{
    if (!date.isValid())
        return;
    // With no start yet, or with a finished range, a tap begins a new range. Taps on 12, 5 and 20
    // give 12 alone, then 5 to 12, then 20 alone.
    if (!m_start || m_end) {
        m_start = date;
        m_end.reset();
    } else if (date < *m_start) {
        // The old start has to become the end before it is overwritten. The swap keeps m_start no
        // later than m_end, which the loop in refresh relies on.
        m_end = m_start;
        m_start = date;
    } else {
        // A second tap on the start day lands here too and completes a one-day range.
        m_end = date;
    }
    refresh();
}

void DateRangePickerDialog::refresh()
{
    // The calendar keeps a format per date until it is replaced, so the days marked last time are
    // reset first; otherwise a former range would stay coloured.
    for (const QDate &d : std::as_const(m_marked))
        m_calendar->setDateTextFormat(d, QTextCharFormat());
    m_marked.clear();
    if (m_start) {
        const QDate end = m_end.value_or(*m_start);
        QTextCharFormat inside;
        QColor tint = kit::primary(this);
        tint.setAlpha(60);
        inside.setBackground(tint);
        QTextCharFormat edge;
        edge.setBackground(kit::primary(this));
        edge.setForeground(Qt::white);
        edge.setFontWeight(QFont::Bold);
        // For 5 to 8, days 5 and 8 get the solid edge format and 6 and 7 the tint. A lone start is
        // its own end and is drawn as an edge.
        for (QDate d = *m_start; d <= end; d = d.addDays(1)) {
            m_calendar->setDateTextFormat(d, d == *m_start || d == end ? edge : inside);
            m_marked.append(d);
        }
    }
    // A finished range asks for a start again, because the next tap begins a new one.
    m_hint->setText(l10n::tr(!m_start || m_end ? QStringLiteral("pickStartDate")
                                               : QStringLiteral("pickEndDate")));
    m_buttons->confirmButton()->setEnabled(m_start.has_value());
}
