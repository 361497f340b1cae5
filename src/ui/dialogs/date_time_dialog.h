// The dialog that picks the date and time of a date-time field on turning wheels.
#pragma once

#include "ui/dialogs/kit_dialog.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class TimeSelector;

class DateTimeDialog : public KitDialog
{
    Q_OBJECT
public:
    // Starts at the field's date and time ("dd.MM.yyyy HH:mm:ss", also with a dot after the
    // year), or at now when the field is empty or unreadable. On confirm onSelected runs,
    // then the dialog closes with the value.
    DateTimeDialog(QLineEdit *controller, std::function<void(const QDateTime &)> onSelected,
                   QWidget *parent = nullptr);

    TimeSelector *selector() const { return m_selector; }
    std::optional<QDateTime> chosen() const { return m_chosen; }
    // 500 wide, or 80 % of a window narrower than 750; 70 % of the window's height.
    static QSize sizeFor(const QSize &window);

    std::optional<QSize> preferredSizeFor(const QSize &area) const override;

private:
    TimeSelector *m_selector;
    std::optional<QDateTime> m_chosen;
};

// The dialog content for the caller to open (buildDateTimeAlertDialog).
DateTimeDialog *buildDateTimeAlertDialog(QLineEdit *controller,
                                         std::function<void(const QDateTime &)> onSelected);
// Opens it on the context's window; the chosen value, or nothing when cancelled.
QCoro::Task<std::optional<QDateTime>> showDateTimeDialog(
    QWidget *context, QLineEdit *controller, std::function<void(const QDateTime &)> onSelected);
