/*
 * Puts the wheel selector into a dialog and starts it from the text of a line edit. When the
 * selector reports a value, the dialog stores it, runs the caller's callback and then accepts, so
 * chosen() stays empty until a value is confirmed. The free functions either build the dialog
 * alone or open it and wait for the result.
 */
#include "ui/dialogs/date_time_dialog.h"

#include "core/localization/localization.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/time_selector.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

DateTimeDialog::DateTimeDialog(QLineEdit *controller,
                               std::function<void(const QDateTime &)> onSelected, QWidget *parent)
    : KitDialog(parent)
{
    setPadding(0);
    // The wheels stand on a white page.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    std::optional<QDateTime> start;
    // A null controller or an empty field leaves start unset, and the selector gets no initial
    // value.
    if (controller && !controller->text().isEmpty())
        start = checkDateFormat(controller->text());

    TimeSelector::Options o;
    o.dateTitle = l10n::tr(QStringLiteral("selectDate"));
    o.timeTitle = l10n::tr(QStringLiteral("selectTime"));
    o.dateLabels = {l10n::tr(QStringLiteral("day")), l10n::tr(QStringLiteral("month")),
                    l10n::tr(QStringLiteral("year"))};
    o.timeLabels = {l10n::tr(QStringLiteral("hour")), l10n::tr(QStringLiteral("minute")),
                    l10n::tr(QStringLiteral("second"))};
    o.initialDateTime = start;
    o.onSelected = [this, onSelected = std::move(onSelected)](const QDateTime &value) {
        m_chosen = value;
        if (onSelected)
            onSelected(value);
        accept();
    };
    m_selector = new TimeSelector(std::move(o), this);
    body()->addWidget(m_selector);
}

QSize DateTimeDialog::sizeFor(const QSize &window)
{
    // A window of 600 by 800 gives 480 by 560. The width drops at the limit: a window 749 wide
    // gives 599, one 750 wide gives 500.
    const int w = window.width() < 750 ? qRound(window.width() * 0.8) : 500;
    return {w, qRound(window.height() * 0.7)};
}

std::optional<QSize> DateTimeDialog::preferredSizeFor(const QSize &area) const
{
    return sizeFor(area);
}

DateTimeDialog *buildDateTimeAlertDialog(QLineEdit *controller,
                                         std::function<void(const QDateTime &)> onSelected)
{
    return new DateTimeDialog(controller, std::move(onSelected));
}

QCoro::Task<std::optional<QDateTime>> showDateTimeDialog(
    QWidget *context, QLineEdit *controller, std::function<void(const QDateTime &)> onSelected)
{
    // The pointer turns null if the dialog is destroyed during the wait, and the caller then gets
    // an empty result.
    QPointer<DateTimeDialog> dialog = buildDateTimeAlertDialog(controller, std::move(onSelected));
    co_await kit::openDialog(context, dialog, {.barrierDismissible = false, .margin = 0});
    co_return dialog ? dialog->chosen() : std::nullopt;
}
