// Date presets, the date-range field, the wheel selector and the date-time field, with a
// fixed clock.
#include "core/localization/localization.h"
#include "core/platform/clock.h"
#include "ui/utils/date_presets.h"
#include "ui/dialogs/date_time_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "core/middleware/time_outs.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/date_dropdown_item.h"
#include "ui/dialogs/date_range_picker_dialog.h"
#include "ui/widgets/primitives/date_time_field.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/time_selector.h"
#include "ui/widgets/primitives/wheel_picker.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Tests that show widgets call fixClock() where the date matters and then freshWindow(), so that
// widgets are built with the clock already set. Tests of plain values skip the window. cleanup()
// undoes both after every data row.
class TstKitDates : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;

    // Replaces any earlier window, waits until the new one is active and then makes it the modal
    // root, which is where the tests look for menus and dialogs.
    void freshWindow()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 700);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        ModalLayer::setRootWindow(m_window.get());
    }
    static void fixClock(const QDateTime &now)
    {
        // Being static, the value can be read by a lambda without captures and outlives this call.
        // The assignment is separate because an initialiser would run only the first time, and
        // later tests would keep the first date.
        static QDateTime fixed;
        fixed = now;
        Clock::setNowForTests([] { return fixed; });
    }
    // The result is in local time, at noon unless a time is given. Tests that compare milliseconds
    // pass them explicitly.
    static QDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0, int ms = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    }

private Q_SLOTS:
    // Set once for the whole run; cleanup() does not put it back.
    void initTestCase() { timeouts::setScaleForTests(0.01); }
    void cleanup()
    {
        m_window.reset();
        // Takes the fixed clock away, so a test that does not set one cannot inherit the date of
        // the test before.
        Clock::setNowForTests({});
    }

    void presetTexts_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        const QDateTime noon10March = at(2024, 3, 10);
        QTest::newRow("today") << noon10March << "today" << "10.03.2024";
        QTest::newRow("yesterday") << noon10March << "yesterday" << "09.03.2024";
        // Both ends count, so seven days reach back six: 10 March minus 6 is 4 March. Likewise 30
        // days reach back 29, across the leap day to 10 February, and 90 days reach back 89, into
        // December.
        QTest::newRow("last 7 days") << noon10March << "last7days" << "04.03.2024-10.03.2024";
        QTest::newRow("last 30 days") << noon10March << "last30days" << "10.02.2024-10.03.2024";
        QTest::newRow("last 90 days") << noon10March << "last90days" << "12.12.2023-10.03.2024";
        QTest::newRow("this month") << noon10March << "thisMonth" << "01.03.2024-10.03.2024";
        QTest::newRow("this year") << noon10March << "thisYear" << "01.01.2024-10.03.2024";
        // The month before January lies in the previous year, so the year has to change along with
        // the month.
        QTest::newRow("previous month in January") << at(2025, 1, 15) << "prevMonth" << "01.12.2024-31.12.2024";
        // The 31st does not exist in February. The range still covers the whole month, up to the
        // 29th in 2024.
        QTest::newRow("previous month, leap February") << at(2024, 3, 31) << "prevMonth" << "01.02.2024-29.02.2024";
    }
    void presetTexts()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, key);
        QFETCH(QString, text);
        // The time is handed in directly, so this test needs no fixed clock. The optional must
        // hold a text; an empty one fails the comparison.
        QCOMPARE(datePresets::textFor(key, now), std::optional<QString>(text));
    }

    void presetMenuWritesAndReports()
    {
        fixClock(at(2024, 3, 10));
        freshWindow();
        auto *field = new QLineEdit;
        QStringList changes;
        auto *item = new DateDropdownItem(field, [&](const QString &t) { changes << t; }, m_window.get());
        item->setGeometry(10, 10, 400, 80);
        item->show();
        // The field cannot be typed into, so a click on it is free to open the menu.
        QVERIFY(field->isReadOnly());
        QCOMPARE(item->frame()->label(), l10n::tr(QStringLiteral("dateRangeSelect")));
        QTest::mouseClick(field, Qt::LeftButton);
        ModalLayer *menu = ModalLayer::topmost(m_window.get());
        QVERIFY(menu);
        auto rows = menu->findChildren<QAbstractButton *>();
        QCOMPARE(rows.size(), 9);
        for (QAbstractButton *row : rows)
            QCOMPARE(row->height(), 48);
        // The position is tied to its label before the click, so a changed row order fails here
        // and not as a puzzling date below.
        QCOMPARE(rows[2]->text(), l10n::tr(QStringLiteral("last7days")));
        QTest::mouseClick(rows[2], Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("04.03.2024-10.03.2024"));
        QCOMPARE(changes, QStringList{"04.03.2024-10.03.2024"});
        // The menu may still be closing after the click, and the next one is opened only when no
        // layer is left.
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        // The arrow opens the same menu; a tap beside it closes it.
        QTest::mouseClick(item->arrowButton(), Qt::LeftButton);
        QVERIFY(ModalLayer::topmost(m_window.get()));
        // The point is near the bottom right corner of the 800 x 700 window, well away from the
        // field, which ends at 410 x 90.
        QTest::mouseClick(ModalLayer::topmost(m_window.get()), Qt::LeftButton, {}, QPoint(780, 680));
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        // Clearing does not report; an empty field fails validation.
        QVERIFY(item->validate());
        QTest::mouseClick(item->clearButton(), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        // Still the one report from the preset chosen above.
        QCOMPARE(changes.size(), 1);
        QVERIFY(!item->validate());
        QCOMPARE(item->frame()->errorText(), QStringLiteral("Please enter a value"));
    }

    void rangePickerWritesTwoDatesOrNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("picked") << true;
        QTest::newRow("cancelled") << false;
    }
    void rangePickerWritesTwoDatesOrNothing()
    {
        QFETCH(bool, confirm);
        fixClock(at(2024, 3, 10));
        freshWindow();
        // The old text lets the cancelled row show that nothing was written.
        auto *field = new QLineEdit(QStringLiteral("01.01.2024"));
        int changes = 0;
        auto *item = new DateDropdownItem(field, [&](const QString &) { ++changes; }, m_window.get());
        item->setGeometry(10, 10, 400, 80);
        // This key writes no dates by itself but opens the range picker.
        item->choosePreset(QStringLiteral("select"));
        DateRangePickerDialog *picker = nullptr;
        // The dialog may appear only after a turn of the event loop, so the search is repeated.
        // The inner parentheses keep the assignment a single condition and leave the found pointer
        // in picker.
        QTRY_VERIFY((picker = m_window->findChild<DateRangePickerDialog *>()));
        QCOMPARE(picker->findChild<QCalendarWidget *>("rangeCalendar")->minimumDate(), QDate(2020, 1, 1));
        // The last selectable day is the day of the fixed clock.
        QCOMPARE(picker->findChild<QCalendarWidget *>("rangeCalendar")->maximumDate(), QDate(2024, 3, 10));
        // Nothing can be confirmed before days have been tapped.
        QVERIFY(!picker->findChild<KitButton *>("actionConfirm")->isEnabled());
        picker->tapDay(QDate(2024, 3, 5));
        picker->tapDay(QDate(2024, 2, 20)); // before the start: the start moves
        QCOMPARE(picker->range(), (std::optional<std::pair<QDate, QDate>>({QDate(2024, 2, 20), QDate(2024, 3, 5)})));
        QTest::mouseClick(confirm ? picker->findChild<KitButton *>("actionConfirm") : picker->findChild<KitButton *>("actionCancel"),
                          Qt::LeftButton);
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        QTRY_COMPARE(field->text(), confirm ? QStringLiteral("20.02.2024-05.03.2024") : QStringLiteral("01.01.2024"));
        // Two dates are written in one go, so the callback runs once, and not at all after
        // cancelling.
        QCOMPARE(changes, confirm ? 1 : 0);
    }

    void wheelChangesKeepTheRest_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("wheel");
        QTest::addColumn<int>("value");
        QTest::addColumn<QDateTime>("result");
        // The odd milliseconds are there to show that turning a wheel keeps the parts it does not
        // stand for.
        const QDateTime jan31 = at(2024, 1, 31, 14, 7, 9, 250);
        // A day that the month lacks becomes the last day of that month. The next two rows reach
        // the same rule through the month and the year: 31 January becomes 29 February, and 29
        // February becomes 28 February in 2023.
        QTest::newRow("31 in April is 30 April") << at(2024, 4, 2, 8, 0, 0, 5) << 0 << 31 << at(2024, 4, 30, 8, 0, 0, 5);
        QTest::newRow("31 January to February 2024") << jan31 << 1 << 2 << at(2024, 2, 29, 14, 7, 9, 250);
        QTest::newRow("29 February to 2023") << at(2024, 2, 29, 1, 2, 3) << 2 << 2023 << at(2023, 2, 28, 1, 2, 3);
        QTest::newRow("hour") << jan31 << 3 << 23 << at(2024, 1, 31, 23, 7, 9, 250);
        QTest::newRow("minute") << jan31 << 4 << 0 << at(2024, 1, 31, 14, 0, 9, 250);
        QTest::newRow("second") << jan31 << 5 << 59 << at(2024, 1, 31, 14, 7, 59, 250);
    }
    void wheelChangesKeepTheRest()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, wheel);
        QFETCH(int, value);
        QFETCH(QDateTime, result);
        // The year wheel ends at the clock's year, so 2025 makes sure that 2023 is on it.
        fixClock(at(2025, 6, 1));
        freshWindow();
        auto *selector = new TimeSelector({.initialDateTime = start}, m_window.get());
        // Converts a value to a row. Day and month wheels start at 1, the year wheel at
        // kFirstYear, and the time wheels at 0, so February is row 1, the year 2023 is row 5 and
        // hour 23 is row 23.
        const int index = wheel == 0 || wheel == 1 ? value - 1 : wheel == 2 ? value - TimeSelector::kFirstYear : value;
        selector->wheel(wheel)->turnTo(index);
        QCOMPARE(selector->value(), result);
        // The text has no milliseconds, which is why the value is compared as well.
        QCOMPARE(selector->valueText(), result.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    }

    void wheelRows()
    {
        fixClock(at(2025, 6, 1));
        freshWindow();
        TimeSelector selector({.initialDateTime = at(2015, 2, 3)});
        // The date is in February, yet the day wheel has all 31 rows; days that do not exist are
        // corrected when the value is formed.
        QCOMPARE(selector.wheel(0)->values().size(), 31);
        QCOMPARE(selector.wheel(0)->values().first(), QStringLiteral("01"));
        QCOMPARE(selector.wheel(1)->values().size(), 12);
        QCOMPARE(selector.wheel(2)->values().first(), QStringLiteral("2018"));
        QCOMPARE(selector.wheel(2)->values().last(), QStringLiteral("2025"));
        QCOMPARE(selector.wheel(3)->values().last(), QStringLiteral("23"));
        QCOMPARE(selector.wheel(5)->values().size(), 60);
        // A year outside the wheel stays until the year wheel is turned.
        QCOMPARE(selector.value().date().year(), 2015);
        // Row 9 is the 10th, as the rows start at 01. The year stays 2015 although the wheel
        // starts at 2018.
        selector.wheel(0)->turnTo(9);
        QCOMPARE(selector.value().date(), QDate(2015, 2, 10));
        // Row 3 counted from 2018 is 2021, and only now is the old year replaced.
        selector.wheel(2)->turnTo(3);
        QCOMPARE(selector.value().date(), QDate(2021, 2, 10));
    }

    void dialogStartsFromTheField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("start");
        QTest::newRow("with a dot after the year") << "05.03.2024. 14:07:09" << at(2024, 3, 5, 14, 7, 9);
        QTest::newRow("plain") << "05.03.2024 14:07:09" << at(2024, 3, 5, 14, 7, 9);
        // Text that cannot be read, like no text at all, falls back to the fixed clock.
        QTest::newRow("unreadable") << "abc" << at(2025, 6, 1, 9, 30);
        QTest::newRow("empty") << "" << at(2025, 6, 1, 9, 30);
    }
    void dialogStartsFromTheField()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, start);
        fixClock(at(2025, 6, 1, 9, 30));
        QLineEdit field(text);
        DateTimeDialog dialog(&field, {});
        QCOMPARE(dialog.selector()->value(), start);
        QCOMPARE(dialog.selector()->title(), l10n::tr(QStringLiteral("selectDate")));
    }

    void dialogStepsThroughDateAndTime_data()
    {
        QTest::addColumn<bool>("cancelOnTimeStep");
        QTest::newRow("confirmed") << false;
        QTest::newRow("cancelled on the time step") << true;
    }
    void dialogStepsThroughDateAndTime()
    {
        QFETCH(bool, cancelOnTimeStep);
        fixClock(at(2025, 6, 1, 9, 30));
        freshWindow();
        QLineEdit field(QStringLiteral("05.03.2024 14:07:09"));
        QList<QDateTime> selected;
        // Starts with a date that is never expected, so the empty result after cancelling must
        // have been assigned by the coroutine.
        std::optional<QDateTime> result = at(1999, 1, 1);
        bool done = false;
        // Everything is passed as a parameter because a coroutine keeps its parameters in its own
        // frame, whereas captures would stay in the lambda object.
        auto run = [](QWidget *w, QLineEdit *f, QList<QDateTime> *sel, std::optional<QDateTime> *r,
                      bool *d) -> QCoro::Task<> {
            *r = co_await showDateTimeDialog(w, f, [sel](const QDateTime &v) { sel->append(v); });
            *d = true;
        };
        // A QCoro task starts running at once, up to its first suspension, so the dialog can be
        // looked up on the next line without waiting.
        run(m_window.get(), &field, &selected, &result, &done);
        auto *dialog = m_window->findChild<DateTimeDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), QSize(500, 490));
        TimeSelector *selector = dialog->selector();
        selector->wheel(0)->turnTo(19); // the 20th
        // The first confirmation only moves from the date to the time; the coroutine is still
        // waiting, as done shows.
        QTest::mouseClick(selector->findChild<KitButton *>("actionConfirm"), Qt::LeftButton);
        QCOMPARE(selector->step(), TimeSelector::Step::Time);
        QCOMPARE(selector->title(), l10n::tr(QStringLiteral("selectTime")));
        QVERIFY(!done);
        selector->wheel(3)->turnTo(8);
        if (cancelOnTimeStep) {
            QTest::mouseClick(selector->findChild<KitButton *>("actionCancel"), Qt::LeftButton);
            QTRY_VERIFY(done);
            // Cancelling on the second step also drops the day already confirmed on the first, and
            // the callback is not called.
            QCOMPARE(result, std::optional<QDateTime>());
            QVERIFY(selected.isEmpty());
        } else {
            QTest::mouseClick(selector->findChild<KitButton *>("actionConfirm"), Qt::LeftButton);
            QTRY_VERIFY(done);
            // The 20th and hour 8 come from the wheels; month, year, minute 7 and second 9 are
            // still those of the field.
            QCOMPARE(selected, QList<QDateTime>{at(2024, 3, 20, 8, 7, 9)});
            QCOMPARE(result, std::optional<QDateTime>(at(2024, 3, 20, 8, 7, 9)));
        }
    }

    void dateTimeFieldAsksThePicker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QDateTime>>("current");
        QTest::addColumn<std::optional<QDateTime>>("answer");
        QTest::addColumn<QString>("shown");
        // The spaces around the date do not stop it from being read. The format has no time, so
        // the picker is given midnight.
        QTest::newRow("readable, answered") << " 05.03.2024 " << std::optional<QDateTime>(at(2024, 3, 5, 0))
                                            << std::optional<QDateTime>(at(2024, 4, 1, 0)) << "01.04.2024";
        QTest::newRow("unreadable") << "5/3/24" << std::optional<QDateTime>()
                                    << std::optional<QDateTime>(at(2024, 4, 1, 0)) << "01.04.2024";
        QTest::newRow("empty, no answer") << "" << std::optional<QDateTime>() << std::optional<QDateTime>() << "";
    }
    void dateTimeFieldAsksThePicker()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QDateTime>, current);
        QFETCH(std::optional<QDateTime>, answer);
        QFETCH(QString, shown);
        freshWindow();
        // Static so that the picker lambda can reach them without captures. They keep their values
        // between data rows and are therefore set again below.
        static std::optional<QDateTime> s_seen;
        static std::optional<QDateTime> s_answer;
        static int s_calls;
        // This date matches no expected value, not even the empty one, so the comparison passes
        // only if the picker was really handed the current value.
        s_seen = at(1990, 1, 1);
        s_answer = answer;
        s_calls = 0;
        auto *field = new QLineEdit(text);
        auto *dateField = new DateTimeField(
            field,
            {.format = QStringLiteral("dd.MM.yyyy"),
             .label = QStringLiteral("Due date"),
             .picker = [](QWidget *, std::optional<QDateTime> now) -> QCoro::Task<std::optional<QDateTime>> {
                 ++s_calls;
                 s_seen = now;
                 co_return s_answer;
             }},
            m_window.get());
        dateField->setGeometry(10, 10, 300, 80);
        dateField->show();
        QVERIFY(field->isReadOnly());
        QTest::mouseClick(field, Qt::LeftButton);
        // Exactly one call is expected for one click; the counter is waited for because the picker
        // runs as a coroutine.
        QTRY_COMPARE(s_calls, 1);
        QCOMPARE(s_seen, current);
        // Without an answer the field keeps the text it had.
        QCOMPARE(field->text(), answer ? shown : text);
    }
};

QTEST_MAIN(TstKitDates)
#include "tst_kit_dates.moc"
