// Picking a date and then a time of day on turning wheels: day, month and year first, then
// hour, minute and second; confirm moves on and finally hands over the value.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ActionButtons;
class QLabel;
class QStackedWidget;
class WheelPicker;

class TimeSelector : public QWidget
{
    Q_OBJECT
public:
    enum class Step { Date, Time };

    struct Options
    {
        QString dateTitle;
        QString timeTitle;
        std::array<QString, 3> dateLabels; // day, month, year
        std::array<QString, 3> timeLabels; // hour, minute, second
        std::optional<QDateTime> initialDateTime; // now when absent
        std::function<void(const QDateTime &)> onSelected;
    };

    explicit TimeSelector(Options options, QWidget *parent = nullptr);

    QDateTime value() const { return m_value; }
    Step step() const { return m_step; }
    QString title() const;
    QString valueText() const;

    // day, month, year, hour, minute, second
    WheelPicker *wheel(int index) const { return m_wheels[size_t(index)]; }
    // Its buttons are "actionConfirm" and "actionCancel".

    // What turning one wheel does to a value: the chosen part changes, the day is limited to
    // the resulting month, everything else (down to the milliseconds) stays.
    static QDateTime withDay(const QDateTime &value, int day);
    static QDateTime withMonth(const QDateTime &value, int month);
    static QDateTime withYear(const QDateTime &value, int year);
    static QDateTime withHour(const QDateTime &value, int hour);
    static QDateTime withMinute(const QDateTime &value, int minute);
    static QDateTime withSecond(const QDateTime &value, int second);

    static constexpr int kFirstYear = 2018;

private:
    void confirm();
    void cancel();
    void refresh();
    void placeWheels();
    QWidget *wheelColumn(const QString &label, WheelPicker *wheel);

    Options m_options;
    QDateTime m_value;
    Step m_step = Step::Date;
    QLabel *m_title;
    QLabel *m_valueLabel;
    QStackedWidget *m_pages;
    std::array<WheelPicker *, 6> m_wheels{};
    ActionButtons *m_buttons;
};
