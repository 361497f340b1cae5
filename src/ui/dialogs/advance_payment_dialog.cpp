/*
 * Lets the cashier split an advance over the bill's tax labels. The constructor takes the bill's
 * figures from DataService once, has advance_split propose a split and builds one field per label.
 * Each edit refreshes the shown sum; confirm has the texts checked against the same figures and,
 * if they are accepted, stores the payments, closes the dialog and calls the continuation. The
 * calculation rules stay in advance_split, and this class only carries texts to and from them.
 */
#include "ui/dialogs/advance_payment_dialog.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "core/text/money.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/main_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Fixes two decimals before formatting, 1234.5 becoming "1234.50", and shows "0,00" if the
// formatter returns nothing.
QString amountText(double value)
{
    return getPriceInFormat(toFixedDecimals(value, 2)).value_or(QStringLiteral("0,00"));
}

} // namespace

AdvancePaymentDialog::AdvancePaymentDialog(std::function<void()> onContinue, QWidget *parent)
    : QWidget(parent)
    , m_onContinue(std::move(onContinue))
    , m_billSum(new QLabel)
    , m_advanceSum(new QLabel)
{
    setObjectName(QStringLiteral("advancePaymentDialog"));
    DataService *state = DataService::instance();
    // A snapshot: the proposal and the later check both work on these values, so a change of the
    // bill while the dialog is open is not seen here.
    m_input.lines = state->currentInvoice().items;
    m_input.currentSum = state->currentSum();
    m_input.currentPaymentSum = state->currentPaymentSum();
    m_input.advanceRemaining = state->bill()->advanceRemaining();
    // Two orders are in use: m_labels keeps the bill's order for the check, while the sorted
    // fields set the order on screen.
    m_labels = advance_split::labelsInOrder(m_input.lines);
    const QList<advance_split::Field> fields = advance_split::sortedFields(m_labels, state->lpfrStatus());
    m_proposal = advance_split::propose(m_input, fields);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    auto *title = new QLabel(l10n::tr(QStringLiteral("advancesAmounts")));
    title->setFont(kit::font(this, 22, QFont::Bold));
    column->addWidget(title);
    m_billSum->setObjectName(QStringLiteral("advanceBillSum"));
    m_advanceSum->setObjectName(QStringLiteral("advanceAmountSum"));
    m_billSum->setTextFormat(Qt::RichText);
    m_advanceSum->setTextFormat(Qt::RichText);
    // Payments already entered take precedence as the figure shown; without them the proposal's
    // advance amount is shown under another caption.
    if (m_input.currentPaymentSum > 0)
        m_billSum->setText(l10n::tr(QStringLiteral("invoicePaymentSum")) + QStringLiteral(" <b>")
                           + amountText(m_input.currentPaymentSum) + QStringLiteral("</b>"));
    else
        m_billSum->setText(l10n::tr(QStringLiteral("invoiceAmountSum")) + QStringLiteral(" <b>")
                           + amountText(m_proposal.advanceAmount) + QStringLiteral("</b>"));
    column->addWidget(m_billSum);
    column->addWidget(m_advanceSum);

    for (const advance_split::Field &field : fields) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("advanceField_") + field.label);
        // Filled before textChanged is connected, so the proposal triggers no summing while
        // m_fields is still incomplete. The call at the constructor's end does it once.
        edit->setText(m_proposal.texts.value(field.label));
        MainInput::Options options;
        options.hint = advance_split::caption(field);
        options.label = options.hint;
        options.prefixIcon = QStringLiteral("plus");
        options.numericKeyboard = true;
        options.width = 320;
        options.inputFormatters.append(std::make_shared<DecimalTextInputFormatter>(2));
        options.onClear = [this] { sumFields(); };
        column->addWidget(new MainInput(edit, std::move(options)));
        connect(edit, &QLineEdit::textChanged, this, [this] { sumFields(); });
        m_fields.insert(field.label, edit);
    }

    ActionButtons::Options buttons;
    buttons.onConfirm = [this] { confirm(); };
    // This handler empties the fields and stores nothing. Clearing a filled field already
    // refreshes the sum; the closing call settles it whatever the fields held.
    buttons.onCancel = [this] {
        for (QLineEdit *edit : std::as_const(m_fields))
            edit->clear();
        sumFields();
    };
    column->addWidget(new ActionButtons(std::move(buttons)));
    column->addStretch(1);
    sumFields();
}

QCoro::Task<> AdvancePaymentDialog::open(QWidget *context, std::function<void()> onContinue)
{
    co_await myModal(context, new AdvancePaymentDialog(std::move(onContinue)));
}

void AdvancePaymentDialog::sumFields()
{
    // Collected from the fields on each call, so no second copy of the amounts can go stale.
    QMap<QString, QString> texts;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        texts.insert(it.key(), it.value()->text());
    m_advanceSum->setText(l10n::tr(QStringLiteral("advanceAmountSum")) + QStringLiteral(" <b>")
                          + amountText(advance_split::sumTexts(texts)) + QStringLiteral("</b>"));
}

void AdvancePaymentDialog::confirm()
{
    QMap<QString, QString> texts;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        texts.insert(it.key(), it.value()->text());
    const advance_split::CheckResult result
        = advance_split::check(m_input, m_proposal.remainingAmount, m_labels, texts);
    // Anything but acceptance leaves the dialog open with the typed amounts and stores nothing.
    // Two of the results show as warnings, the others with the toast's default type.
    if (result.check != advance_split::Check::Accepted) {
        ToastOptions options;
        options.context = this;
        const bool warning = result.check == advance_split::Check::PaymentMismatch
                             || result.check == advance_split::Check::LabelAboveLimit;
        if (warning)
            options.type = ToastType::Warning;
        showToast(l10n::tr(advance_split::messageKey(result.check), {{QStringLiteral("p"), result.label}}), options);
        return;
    }
    // Stored before the continuation runs, so that the following step finds the split in
    // DataService.
    DataService::instance()->setAdvancePayments(result.payments);
    // A local copy, because closing may destroy this dialog and its members with it. After the
    // closing, only the copy may be used.
    const std::function<void()> next = m_onContinue;
    // Inside a modal layer that layer is dismissed; otherwise the dialog is closed as a route.
    if (ModalLayer *layer = ModalLayer::enclosing(this))
        layer->dismiss();
    else
        AdaptiveLayoutRoute::pop(this);
    if (next)
        next();
}
