/*
 * Edits the advance data of a final receipt in four text fields and writes them to the bill only
 * when confirmed. The constructor fills the fields from the bill, then starts a detached look-up
 * that supplies the number or its prefix. The search button can fill the date-time and amounts
 * from a found advance receipt, and setData() has the four texts checked together before storing.
 * Coroutines hold the dialog through a guarded pointer, since it can close while they wait. A
 * read-only bill locks the fields and turns confirm into a plain close.
 */
#include "ui/dialogs/final_invoice_dialog.h"

#include "core/localization/localization.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/rules/final_invoice_form.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/receipt_lookup.h"
#include "core/text/receipt_numbers.h"
#include "ui/dialogs/date_time_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Takes a translation key, not a text; without a UI bridge the message is dropped.
void toast(const QString &key)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key), UiBridge::ToastKind::Error);
}

// The same widget can be shown as a modal layer or as a page in the pane. The layer is tried
// first, and if the page is in neither, nothing happens.
void closeOwnPage(QWidget *page)
{
    if (ModalLayer *layer = ModalLayer::enclosing(page))
        layer->dismiss();
    else if (AdaptiveLayoutRoute::isInsidePane(page))
        AdaptiveLayoutRoute::pop(page);
}

FieldFrame *framed(QLineEdit *field, const QString &key, const QString &icon, bool readOnly,
                   QWidget *parent)
{
    auto *frame = new FieldFrame(field, parent);
    frame->setLabel(l10n::tr(key));
    frame->setPrefixIcon(icon);
    field->setPlaceholderText(l10n::tr(key));
    // Locks typing only; the trailing buttons change the text from code, so each of their handlers
    // tests readOnly() itself.
    field->setReadOnly(readOnly);
    // Enter moves on to the next field.
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] { kit::focusNext(field); });
    return frame;
}

} // namespace

FinalInvoiceDialog::FinalInvoiceDialog(DataService *data, QWidget *parent)
    : QWidget(parent)
    , m_data(data)
    , m_number(new QLineEdit(this))
    , m_dateTime(new QLineEdit(this))
    , m_paid(new QLineEdit(this))
    , m_tax(new QLineEdit(this))
{
    setObjectName(QStringLiteral("finalInvoiceDialog"));
    m_number->setObjectName(QStringLiteral("advanceNumberField"));
    m_dateTime->setObjectName(QStringLiteral("advanceDateTimeField"));
    m_paid->setObjectName(QStringLiteral("advancePaidField"));
    m_tax->setObjectName(QStringLiteral("advanceTaxField"));
    // Taken once for the look of the fields; the button handlers ask readOnly() again when tapped.
    const bool locked = readOnly();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    FieldFrame *number = framed(m_number, QStringLiteral("advanceLastInvoiceNumber"),
                                QStringLiteral("edit_note"), locked, this);
    number->addTrailingButton(QStringLiteral("search"), [this] {
        if (!readOnly())
            async::startDetached(findAndPopulate(), QStringLiteral("advance receipt look-up"));
    })->setObjectName(QStringLiteral("advanceLookUp"));
    // textEdited fires for the user's typing but not for setText(), so filling the field from code
    // does not count as typed.
    connect(m_number, &QLineEdit::textEdited, this, [this] { m_numberTyped = true; });
    column->addWidget(number);

    FieldFrame *dateTime = framed(m_dateTime, QStringLiteral("advanceLastInvoiceDateTime"),
                                  QStringLiteral("date_range"), locked, this);
    m_dateTime->setInputMethodHints(Qt::ImhDate | Qt::ImhTime);
    dateTime->addTrailingButton(QStringLiteral("schedule"), [this] {
        if (!readOnly())
            async::startDetached(pickDateTime(), QStringLiteral("advance date-time"));
    })->setObjectName(QStringLiteral("advanceDatePick"));
    column->addWidget(dateTime);

    // The two amount fields differ only in these three values, so one loop builds both.
    const struct
    {
        QLineEdit *field;
        const char *key;
        const char *clear;
    } amounts[] = {{m_paid, "advancePaid", "advancePaidClear"},
                   {m_tax, "advanceTax", "advanceTaxClear"}};
    for (const auto &amount : amounts) {
        FieldFrame *frame = framed(amount.field, QString::fromLatin1(amount.key),
                                   QStringLiteral("percent"), locked, this);
        amount.field->setMaxLength(14);
        amount.field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        attachInputFormatters(amount.field, {std::make_shared<DecimalTextInputFormatter>(2)});
        // Copied out because the array is local to the constructor, while the button's handler
        // runs long after it.
        QLineEdit *field = amount.field;
        frame->addTrailingButton(QStringLiteral("close"), [this, field] {
            if (!readOnly())
                field->clear();
        })->setObjectName(QString::fromLatin1(amount.clear));
        column->addWidget(frame);
    }

    column->addSpacing(6);
    ActionButtons::Options actions;
    // The read-only test stands here because setData() does not make it.
    actions.onConfirm = [this] {
        if (readOnly())
            closeOwnPage(this);
        else
            setData();
    };
    actions.onCancel = [this] {
        if (!readOnly())
            cleanForm();
    };
    auto *buttons = new ActionButtons(std::move(actions), this);
    buttons->confirmButton()->setObjectName(QStringLiteral("finalInvoiceConfirm"));
    buttons->cancelButton()->setObjectName(QStringLiteral("finalInvoiceCancel"));
    column->addWidget(buttons);
    column->addStretch();

    // Without a data service the amounts and the date-time stay empty. A bill without stored
    // advance data likewise leaves its fields blank instead of showing zeros.
    if (m_data) {
        const CurrentBill *bill = m_data->bill();
        if (const auto &map = bill->advancePaidMap()) {
            m_paid->setText(getDoubleInPriceFormat(map->value(QStringLiteral("advancePaid"))));
            m_tax->setText(getDoubleInPriceFormat(map->value(QStringLiteral("advanceTax"))));
        }
        if (const auto &when = bill->advanceLastInvoiceDateTime())
            m_dateTime->setText(
                when->toLocal().dateTime().toString(final_invoice_form::kDateTimeFormat));
    }
    // Started last, when the fields exist; the number is the one field that waits for the reply.
    async::startDetached(setRefDocNrInvoice(), QStringLiteral("final receipt number prefix"));
}

// Without a data service the dialog counts as editable, but setData() then stores nothing.
bool FinalInvoiceDialog::readOnly() const
{
    return m_data && m_data->bill()->readOnly();
}

// Fills the number field once the last receipt is known. A number already stored in the bill wins
// over the prefix, and text typed meanwhile wins over both.
QCoro::Task<> FinalInvoiceDialog::setRefDocNrInvoice()
{
    QPointer<FinalInvoiceDialog> self(this);
    const std::optional<TransactionResponse> last = co_await receipt_lookup::lastReceipt();
    // Both can go during the wait: the dialog by closing, the data service at shutdown. In that
    // case prefixLoaded() is not emitted.
    if (!self || !m_data)
        co_return;
    // A missing last receipt is passed as null, leaving the prefix to be worked out from the
    // status alone.
    const QString prefix = getRefNrPrefix(last ? &*last : nullptr, m_data->lpfrStatus());
    const std::optional<QString> &stored = m_data->bill()->advanceLastInvoiceNumber();
    // What the cashier typed while the reply was on its way stays.
    if (!m_numberTyped)
        m_number->setText(stored ? *stored : prefix);
    Q_EMIT prefixLoaded();
}

// Looks up the typed number and copies the receipt's date-time and amounts into the fields. The
// number field itself stays as typed, and a failed search leaves all fields alone.
QCoro::Task<> FinalInvoiceDialog::findAndPopulate()
{
    // A second tap during a running search is ignored, so two replies cannot overwrite each other.
    if (m_lookingUp)
        co_return;
    QPointer<FinalInvoiceDialog> self(this);
    const QString typed = m_number->text().trimmed();
    m_lookingUp = true;
    const receipt_lookup::Result found = co_await receipt_lookup::lookUp(typed, true);
    if (!self)
        co_return;
    // Lowered before the result is handled, so each of the three ends below leaves the search
    // ready for another try.
    m_lookingUp = false;
    switch (found.end) {
    case receipt_lookup::End::refused:
        toast(QStringLiteral("errorReceiptNumberFormat"));
        break;
    case receipt_lookup::End::notFound:
        toast(QStringLiteral("cantFindAdvanceTransaction"));
        break;
    // The entry is dereferenced in this branch only, as the other two ends bring no receipt to
    // show.
    case receipt_lookup::End::found: {
        const final_invoice_form::Fields fields
            = final_invoice_form::fromAdvanceReceipt(*found.entry, typed);
        m_dateTime->setText(fields.dateTime);
        m_paid->setText(fields.advancePaid);
        m_tax->setText(fields.advanceTax);
        break;
    }
    }
    // Emitted after a refusal or a miss as well, so a waiter need not know how the search ended.
    Q_EMIT lookUpFinished();
}

// The chosen time is written in kDateTimeFormat, the same format the constructor uses to show the
// stored one.
QCoro::Task<> FinalInvoiceDialog::pickDateTime()
{
    QPointer<FinalInvoiceDialog> self(this);
    QPointer<QLineEdit> field(m_dateTime);
    // Named: GCC 12 destroys a temporary built inside a co_await argument twice.
    std::function<void(const QDateTime &)> onSelected = [field](const QDateTime &chosen) {
        // The field is guarded on its own because the picker's callback can run after this dialog
        // has gone.
        if (field)
            field->setText(chosen.toString(final_invoice_form::kDateTimeFormat));
    };
    co_await showDateTimeDialog(this, m_dateTime, std::move(onSelected));
}

void FinalInvoiceDialog::setData()
{
    if (!m_data)
        return;
    const std::optional<Status> &status = m_data->lpfrStatus();
    // The number is judged together with the bare prefix, made from the status's uid when there is
    // one, so the check can take into account a field that was only prefilled.
    const final_invoice_form::Decision decision = final_invoice_form::decide(
        {m_number->text(), m_dateTime->text(), m_paid->text(), m_tax->text()},
        final_invoice_form::barePrefix(status ? status->uid : std::nullopt));
    // The first refusal ends the attempt: its message is shown, nothing is stored and the dialog
    // stays open with the texts as they are.
    if (decision.error) {
        toast(*decision.error);
        return;
    }
    // All three values come from the decision rather than from the fields, so what is stored is
    // what was checked. Storing comes before closing.
    m_data->setFinalInvoiceData(decision.advancePaidMap, decision.number, decision.dateTime);
    closeOwnPage(this);
}

// Changes the fields only; what the bill already holds remains until the dialog is confirmed.
void FinalInvoiceDialog::cleanForm()
{
    m_number->clear();
    m_dateTime->clear();
    m_paid->clear();
    m_tax->clear();
}

// The dialog is made without a parent and passed to myModal, which runs detached, so this returns
// before the cashier has answered.
void openFinalInvoiceDialog(QWidget *context, DataService *data)
{
    MyModalOptions options;
    options.anchor = QStringLiteral("konačni-račun");
    async::startDetached(myModal(context, new FinalInvoiceDialog(data), std::move(options)),
                         QStringLiteral("final receipt data"));
}
