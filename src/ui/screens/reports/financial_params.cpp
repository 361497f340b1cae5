/*
 * Takes one amount and sends it as a cash deposit or withdrawal. Each edit of the field refreshes
 * a parsed amount; Enter and the button start the same coroutine, which checks that amount, waits
 * for the answer and reports it by signal and toast. A flag shared by both triggers lets one
 * request run at a time. The form can be destroyed during the wait, so the request works on local
 * copies.
 */
#include "ui/screens/reports/financial_params.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/rules/report_rules.h"
#include "core/ui_bridge.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void toast(const QString &key, UiBridge::ToastKind kind)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key), kind);
}

} // namespace

FinancialParams::FinancialParams(QString title, bool isDeposit, ReportUtils utils, QWidget *parent)
    : QWidget(parent)
    , m_isDeposit(isDeposit)
    , m_utils(std::move(utils))
{
    setObjectName(QStringLiteral("financialParams"));
    FormBuilder form(this);
    auto *heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setPixelSize(22);
    heading->setFont(font);
    form.add(heading);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("financialAmount"));
    m_field->setMaxLength(16);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    attachInputFormatters(m_field, {std::make_shared<DecimalTextInputFormatter>(2)});
    form.add(form.field(m_field, l10n::tr(QStringLiteral("amount")), QStringLiteral("payments")));
    // The field, not the signal's text: the formatter has rewritten it by the time the
    // edit's own signal arrives.
    connect(m_field, &QLineEdit::textChanged, this,
            [this] { m_amount = report_rules::typedAmount(m_field->text()); });
    connect(m_field, &QLineEdit::returnPressed, this,
            [this] { async::startDetached(setData(), QStringLiteral("Cash movement")); });

    m_confirm = new KitButton(l10n::tr(QStringLiteral("confirm")), this);
    m_confirm->setObjectName(QStringLiteral("financialConfirm"));
    m_confirm->setIconName(QStringLiteral("check"));
    connect(m_confirm, &QPushButton::clicked, this,
            [this] { async::startDetached(setData(), QStringLiteral("Cash movement")); });
    form.add(m_confirm);
    form.column()->addStretch();
}

void FinancialParams::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs once control is back in the event loop, after the show has been handled. The field may
    // be deleted before that, hence the guarded pointer.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus();
    });
}

QCoro::Task<> FinancialParams::setData()
{
    // Enter in the field still works while the button is disabled, so this flag is what prevents a
    // second booking.
    if (m_sending)
        co_return;
    // Zero is also the initial value, so confirming an untouched form ends here with a message and
    // no request.
    if (m_amount <= 0) {
        toast(QStringLiteral("errorInformationRequired"), UiBridge::ToastKind::Error);
        co_return;
    }
    QPointer<FinancialParams> self(this);
    m_sending = true;
    m_confirm->setEnabled(false);
    const double amount = m_amount;
    // deposit and withdraw are member coroutines that refer to the object they were called on.
    // This copy lives as long as the wait, which m_utils may not.
    const ReportUtils utils = m_utils;
    bool booked = false;
    if (m_isDeposit)
        booked = co_await utils.deposit(amount);
    else
        booked = co_await utils.withdraw(amount);
    // The form was destroyed during the wait: no member may be touched from here on, and neither
    // signal nor toast follows.
    if (!self)
        co_return;
    m_sending = false;
    m_confirm->setEnabled(true);
    Q_EMIT answered(booked);
    if (!booked) {
        // Not booked: the form stays, so the failure is not read as a booking.
        toast(m_isDeposit ? QStringLiteral("depositFailed") : QStringLiteral("withdrawFailed"),
              UiBridge::ToastKind::Error);
        co_return;
    }
    toast(m_isDeposit ? QStringLiteral("depositDone") : QStringLiteral("withdrawDone"),
          UiBridge::ToastKind::Success);
    // Comes last because it takes the form off the screen; nothing after it relies on the members.
    report_output::closeHolder(this);
}
