/*
 * Keeps one m_value that six wheels on two stacked pages, date and time of day, edit together. A
 * turned wheel runs its connected lambda, which builds a new value with the matching static
 * function and calls refresh() to update the title, the value line and the day wheel.
 * placeWheels() goes the other way at the start, from the value to the wheels, without signals.
 * confirm() moves from the date page to the time page and then hands m_value to onSelected;
 * cancel() leaves without calling it.
 */
#include "ui/widgets/primitives/time_selector.h"

#include "core/localization/localization.h"
#include "core/platform/clock.h"
#include "ui/utils/kit_style.h"
#include "ui/dialogs/modal_layer.h"
#include "core/middleware/time_outs.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/wheel_picker.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Both ends are included: twoDigits(1, 31) gives 31 rows from "01" to "31", so row i holds the
// number from + i.
QStringList twoDigits(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    return out;
}

// The day is cut to the length of the target month, since 31 February would be an invalid date: 31
// with February 2023 gives 28. Year and month must name a real month, because daysInMonth() is 0
// for an invalid date and std::clamp needs ordered bounds.
QDateTime withDate(const QDateTime &value, int year, int month, int day)
{
    const QDate first(year, month, 1);
    const int limited = std::clamp(day, 1, first.daysInMonth());
    return QDateTime(QDate(year, month, limited), value.time(), value.timeSpec());
}

// The milliseconds have no wheel and are carried over: 10:15:30.250 with the hour 11 becomes
// 11:15:30.250.
QDateTime withTime(const QDateTime &value, int hour, int minute, int second)
{
    const QTime t = value.time();
    return QDateTime(value.date(), QTime(hour, minute, second, t.msec()), value.timeSpec());
}

} // namespace

QDateTime TimeSelector::withDay(const QDateTime &v, int day)
{
    return withDate(v, v.date().year(), v.date().month(), day);
}

// The limited day is what gets stored, so the old one does not come back: 31.01.2023 turned to
// February is 28.02.2023, and turned on to March it is 28.03.2023.
QDateTime TimeSelector::withMonth(const QDateTime &v, int month)
{
    return withDate(v, v.date().year(), month, v.date().day());
}

QDateTime TimeSelector::withYear(const QDateTime &v, int year)
{
    return withDate(v, year, v.date().month(), v.date().day());
}

QDateTime TimeSelector::withHour(const QDateTime &v, int hour)
{
    return withTime(v, hour, v.time().minute(), v.time().second());
}

QDateTime TimeSelector::withMinute(const QDateTime &v, int minute)
{
    return withTime(v, v.time().hour(), minute, v.time().second());
}

QDateTime TimeSelector::withSecond(const QDateTime &v, int second)
{
    return withTime(v, v.time().hour(), v.time().minute(), second);
}

// The start time is read from m_options because the parameter has been moved from by then. This
// rests on m_options being declared before m_value in the class.
TimeSelector::TimeSelector(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_value(m_options.initialDateTime.value_or(Clock::now()))
    , m_title(new QLabel(this))
    , m_valueLabel(new QLabel(this))
    , m_pages(new QStackedWidget(this))
{
    // The selector stands on a white page (its dialog draws it).

    const int currentYear = Clock::today().year();
    QStringList years;
    for (int y = kFirstYear; y <= currentYear; ++y)
        years.append(QString::number(y));
    const QList<QStringList> rows = {twoDigits(1, 31), twoDigits(1, 12), years,
                                     twoDigits(0, 23), twoDigits(0, 59), twoDigits(0, 59)};
    // The order of the wheels has to match rows, the labels and the connections below. They have
    // no parent until wheelColumn() puts them into a box.
    for (int i = 0; i < 6; ++i) {
        m_wheels[size_t(i)] = new WheelPicker(rows[i]);
        m_wheels[size_t(i)]->setRowHeight(48);
        m_wheels[size_t(i)]->setTextPixelSize(42);
        m_wheels[size_t(i)]->setPageColor(Qt::white);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title->setFont(kit::font(this, 24));
    m_title->setContentsMargins(15, 12, 15, 4);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    auto *datePage = new QWidget;
    auto *dateRow = new QHBoxLayout(datePage);
    dateRow->setContentsMargins(8, 0, 8, 0);
    dateRow->addWidget(wheelColumn(m_options.dateLabels[0], m_wheels[0]), 1);
    dateRow->addWidget(wheelColumn(m_options.dateLabels[1], m_wheels[1]), 1);
    dateRow->addWidget(wheelColumn(m_options.dateLabels[2], m_wheels[2]), 2);
    auto *timePage = new QWidget;
    auto *timeRow = new QHBoxLayout(timePage);
    timeRow->setContentsMargins(8, 0, 8, 0);
    for (int i = 0; i < 3; ++i)
        timeRow->addWidget(wheelColumn(m_options.timeLabels[size_t(i)], m_wheels[size_t(3 + i)]), 1);
    m_pages->addWidget(datePage);
    m_pages->addWidget(timePage);
    column->addWidget(m_pages, 1);

    m_valueLabel->setAlignment(Qt::AlignCenter);
    m_valueLabel->setFont(kit::font(this, 24, QFont::Medium));
    column->addWidget(m_valueLabel);

    m_buttons = new ActionButtons({.confirmText = std::nullopt,
                                   .onConfirm = [this] { confirm(); },
                                   .cancelText = l10n::tr(QStringLiteral("cancel")),
                                   .onCancel = [this] { cancel(); },
                                   .confirmIcon = {},
                                   .cancelIcon = {}},
                                  this);
    auto *buttonBox = new QVBoxLayout;
    buttonBox->setContentsMargins(8, 8, 8, 8);
    buttonBox->addWidget(m_buttons);
    column->addLayout(buttonBox);

    // Rows count from 0 but day and month from 1, hence i + 1; the year adds kFirstYear, so row 3
    // is 2021; hour, minute and second equal their row.
    connect(m_wheels[0], &WheelPicker::turned, this, [this](int i) { m_value = withDay(m_value, i + 1); refresh(); });
    connect(m_wheels[1], &WheelPicker::turned, this, [this](int i) { m_value = withMonth(m_value, i + 1); refresh(); });
    connect(m_wheels[2], &WheelPicker::turned, this, [this](int i) { m_value = withYear(m_value, kFirstYear + i); refresh(); });
    connect(m_wheels[3], &WheelPicker::turned, this, [this](int i) { m_value = withHour(m_value, i); refresh(); });
    connect(m_wheels[4], &WheelPicker::turned, this, [this](int i) { m_value = withMinute(m_value, i); refresh(); });
    connect(m_wheels[5], &WheelPicker::turned, this, [this](int i) { m_value = withSecond(m_value, i); refresh(); });

    placeWheels();
    refresh();
}

QWidget *TimeSelector::wheelColumn(const QString &label, WheelPicker *wheel)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(0);
    auto *caption = new QLabel(label, box);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(kit::font(this, 15, QFont::Medium));
    column->addWidget(caption);
    wheel->setParent(box);
    // Room for three rows of the 48 pixels set in the constructor, 144 in all; the two numbers
    // have to change together.
    wheel->setMinimumHeight(3 * 48);
    wheel->setMaximumHeight(300);
    column->addWidget(wheel, 1);
    box->setMaximumHeight(350);
    return box;
}

// The wheel clamps a row it lacks: the year 2015 asks for row -3 and gets row 0, while m_value
// stays as it is because the silent setter sends no turned signal.
void TimeSelector::placeWheels()
{
    // A year outside the wheel stays the value until the year wheel is turned.
    const QDate d = m_value.date();
    const QTime t = m_value.time();
    m_wheels[0]->setCurrentIndexSilently(d.day() - 1);
    m_wheels[1]->setCurrentIndexSilently(d.month() - 1);
    m_wheels[2]->setCurrentIndexSilently(d.year() - kFirstYear);
    m_wheels[3]->setCurrentIndexSilently(t.hour());
    m_wheels[4]->setCurrentIndexSilently(t.minute());
    m_wheels[5]->setCurrentIndexSilently(t.second());
}

QString TimeSelector::title() const
{
    return m_title->text();
}

QString TimeSelector::valueText() const
{
    return m_valueLabel->text();
}

// Has to run after a change of m_value or m_step. With April chosen, turning the day to 31 stores
// 30, and the day wheel goes back from row 30 to row 29. When the rows agree the wheel is left
// alone, since setCurrentIndexSilently() would cut short a turn that is still settling.
void TimeSelector::refresh()
{
    m_title->setText(m_step == Step::Date ? m_options.dateTitle : m_options.timeTitle);
    m_valueLabel->setText(m_value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    QPalette pal = m_valueLabel->palette();
    pal.setColor(QPalette::WindowText, kit::primary(this));
    m_valueLabel->setPalette(pal);
    // The day wheel follows a day that the month limited.
    if (m_wheels[0]->currentIndex() != m_value.date().day() - 1)
        m_wheels[0]->setCurrentIndexSilently(m_value.date().day() - 1);
}

// The first call only changes the page, the second delivers the value. m_step is set before
// refresh(), which picks the title by it.
void TimeSelector::confirm()
{
    if (m_step == Step::Date) {
        m_step = Step::Time;
        m_pages->setCurrentIndex(1);
        // The time wheels fade in over the date wheels.
        auto *effect = new QGraphicsOpacityEffect(m_pages->currentWidget());
        m_pages->currentWidget()->setGraphicsEffect(effect);
        // The animation is a child of the effect, and the page owns the effect, so both go with
        // the page if it is destroyed during the fade.
        auto *fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(int(timeouts::scaled(timeouts::kStepCrossFade).count()));
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::InCubic);
        QWidget *page = m_pages->currentWidget();
        connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        refresh();
        return;
    }
    // The callback is optional, and calling an empty std::function would throw.
    if (m_options.onSelected)
        m_options.onSelected(m_value);
}

void TimeSelector::cancel()
{
    // Closes the dialog it stands in, without a result.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->reject();
            return;
        }
    }
    ModalLayer::closeTopmost(this);
}
