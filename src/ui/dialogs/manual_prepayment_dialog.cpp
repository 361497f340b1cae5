/*
 * Builds a form of number, date and check box, and hands back what was entered as one entry.
 * askManualPrepayment() opens the dialog on a modal layer and waits; confirm() checks the fields,
 * fills m_result and accepts. Going back leaves m_result empty, so the caller gets nullopt.
 */
#include "ui/dialogs/manual_prepayment_dialog.h"

#include "core/localization/localization.h"
#include "core/rules/validators.h"
#include "ui/dialogs/calendar_date_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/date_time_field.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/settings_field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Shared by the date field and the parsing in confirm(), which must agree: 05.03.2024 is read as 5
// March.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
} // namespace

ManualPrepaymentDialog::ManualPrepaymentDialog(std::optional<QString> fixedNumber, QWidget *parent)
    : KitDialog(parent)
{
    setObjectName(QStringLiteral("manualPrepaymentDialog"));
    setTitle(l10n::tr(QStringLiteral("eInvoicePrepaymentManual")));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("prepaymentNumber"));
    SettingsField::Options numberOptions;
    numberOptions.label = l10n::tr(QStringLiteral("eInvoicePrepaymentNumber"));
    numberOptions.validator = [](const QString &text) { return requiredField(text.trimmed()); };
    m_numberField = new SettingsField(m_number, std::move(numberOptions), this);
    body()->addWidget(m_numberField);
    // A given number stays visible but cannot be edited, and the clear button goes too, so that it
    // cannot empty the field.
    if (fixedNumber) {
        m_number->setText(*fixedNumber);
        m_number->setReadOnly(true);
        m_numberField->clearButton()->hide();
    }

    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("prepaymentIssueDate"));
    DateTimeField::Options dateOptions;
    dateOptions.format = kDateFormat;
    dateOptions.label = l10n::tr(QStringLiteral("eInvoicePrepaymentIssueDate"));
    dateOptions.hint = dateOptions.label;
    dateOptions.prefixIcon = QStringLiteral("date_range");
    // The range is passed as a function, so today's date is read when the picker asks for it, not
    // when the dialog is built.
    dateOptions.picker = calendarPicker([] {
        return std::pair(QDate(2021, 1, 1), QDate::currentDate());
    });
    dateOptions.validator = [](const QString &text) { return requiredField(text.trimmed()); };
    m_dateField = new DateTimeField(m_date, std::move(dateOptions), this);
    body()->addWidget(m_dateField);

    m_outsideSef = new QCheckBox(l10n::tr(QStringLiteral("eInvoicePrepaymentOutsideSef")), this);
    m_outsideSef->setObjectName(QStringLiteral("prepaymentOutsideSef"));
    m_outsideSef->setMinimumHeight(44);
    body()->addWidget(m_outsideSef);

    ActionButtons::Options o;
    o.confirmText = l10n::tr(QStringLiteral("confirm"));
    o.cancelText = l10n::tr(QStringLiteral("back"));
    o.onConfirm = [this] { confirm(); };
    o.onCancel = [this] { reject(); };
    auto *buttons = new ActionButtons(std::move(o), this);
    buttons->confirmButton()->setObjectName(QStringLiteral("prepaymentConfirm"));
    buttons->cancelButton()->setObjectName(QStringLiteral("prepaymentBack"));
    body()->addWidget(buttons);
}

void ManualPrepaymentDialog::confirm()
{
    // Both checks run before either result is tested, so a failed number does not skip the date's
    // check.
    const bool numberOk = m_numberField->validate();
    const bool dateOk = m_dateField->validate();
    if (!numberOk || !dateOk)
        return;
    const QDate date = QDate::fromString(m_date->text().trimmed(), kDateFormat);
    // The field's validator only applies requiredField(); text that is no real date, such as
    // 31.02.2024, is caught here and the dialog stays open.
    if (!date.isValid())
        return;
    EInvoicePrepaymentEntry entry;
    entry.invoiceNumber = m_number->text().trimmed();
    entry.issueDate = date.startOfDay();
    entry.issuedOutsideSef = m_outsideSef->isChecked();
    // Set before accept(), whose finished signal closes the layer and ends the caller's wait.
    m_result = entry;
    accept();
}

QCoro::Task<std::optional<EInvoicePrepaymentEntry>>
askManualPrepayment(QWidget *context, std::optional<QString> fixedNumber)
{
    // Created without a parent because the layer adopts and owns it. The layer is discarded with
    // deleteLater(), so the result can still be read after the wait; if the window was destroyed
    // meanwhile, the pointer is null and the answer is nullopt.
    QPointer<ManualPrepaymentDialog> dialog = new ManualPrepaymentDialog(std::move(fixedNumber));
    co_await kit::openDialog(context, dialog);
    co_return dialog ? dialog->result() : std::nullopt;
}
