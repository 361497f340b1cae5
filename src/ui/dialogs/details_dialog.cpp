/*
 * Edits the details of the current bill: referent receipt, buyer, cost centre, date of issue, note
 * and IPS payment data. showBill copies the bill into the fields, and save collects them, has the
 * form rules decide and passes an accepted result to the data service in one call; tax removal
 * alone acts on the data at once. The type codes live in members rather than in the widgets, and
 * showCodes brings the buttons and labels in line with them. Look-ups and pickers run as detached
 * coroutines, so the page can close before an answer arrives, and weak pointers guard what they
 * touch afterwards.
 */
#include "ui/dialogs/details_dialog.h"

#include "ui/screens/clients/buyer_picker.h"

#include "core/localization/localization.h"
#include "core/services/article_sale.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/rules/invoice_details_form.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/receipt_lookup.h"
#include "core/text/receipt_numbers.h"
#include "ui/dialogs/date_time_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/text_input_formatter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace form = invoice_details_form;

namespace {

// Takes a translation key, not a finished text. Without a UI bridge the message is dropped
// silently.
void toast(const QString &key)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key));
}

// The page can stand in a modal layer or in a pane of the adaptive layout, and each is closed in
// its own way. The layer is tried first; when the page is in neither, nothing happens.
void closeOwnPage(QWidget *page)
{
    if (ModalLayer *layer = ModalLayer::enclosing(page))
        layer->dismiss();
    else if (AdaptiveLayoutRoute::isInsidePane(page))
        AdaptiveLayoutRoute::pop(page);
}

// A missing moment gives an empty text, so setting the result on a field clears it.
QString local(const std::optional<Timestamp> &moment, const QString &format)
{
    return moment ? moment->toLocal().dateTime().toString(format) : QString();
}

// Code 10 is shown as "10:" and no code as "-".
QString codeText(std::optional<int> code)
{
    return code ? QString::number(*code) + u':' : QStringLiteral("-");
}

} // namespace

DetailsDialog::DetailsDialog(DataService *data, QWidget *parent)
    : SettingsPage(data, parent)
    , m_data(data)
    , m_refDocNr(new QLineEdit(this))
    , m_refDocDate(new QLineEdit(this))
    , m_buyerId(new QLineEdit(this))
    , m_costCenter(new QLineEdit(this))
    , m_issueDate(new QLineEdit(this))
    , m_note(new QPlainTextEdit(this))
    , m_ipsCode(new QLineEdit(this))
    , m_ipsPurposeFiscal(new QCheckBox(this))
    , m_ipsPurpose(new QLineEdit(this))
    , m_ipsModel(new QLineEdit(this))
    , m_ipsReference(new QLineEdit(this))
{
    setObjectName(QStringLiteral("detailsDialog"));
    m_refDocNr->setObjectName(QStringLiteral("refDocNrField"));
    m_refDocDate->setObjectName(QStringLiteral("refDocDateField"));
    m_buyerId->setObjectName(QStringLiteral("buyerIdField"));
    m_costCenter->setObjectName(QStringLiteral("costCenterField"));
    m_issueDate->setObjectName(QStringLiteral("issueDateField"));
    m_note->setObjectName(QStringLiteral("noteField"));
    m_ipsCode->setObjectName(QStringLiteral("ipsPaymentCodeField"));
    m_ipsPurposeFiscal->setObjectName(QStringLiteral("ipsPurposeFiscal"));
    m_ipsPurpose->setObjectName(QStringLiteral("ipsPurposeField"));
    m_ipsModel->setObjectName(QStringLiteral("ipsModelField"));
    m_ipsReference->setObjectName(QStringLiteral("ipsReferenceField"));

    // The lock is read here for the state of the fields. Button handlers that must respect it ask
    // readOnly() again at the click, because a read-only line edit still accepts clear() and
    // setText() from code.
    const bool locked = readOnly();
    const Invoice bill = m_data ? m_data->currentInvoice() : Invoice::newBill();
    FormBuilder form(this);

    // 1, 2: the referent receipt.
    const QString refNr = l10n::tr(QStringLiteral("refDocNr"));
    FieldFrame *refNrFrame = form.field(m_refDocNr, refNr, QStringLiteral("edit_note"));
    refNrFrame->addTrailingButton(QStringLiteral("search"), [this] {
        if (!readOnly())
            async::startDetached(findAndPopulate(), QStringLiteral("referent receipt look-up"));
    })->setObjectName(QStringLiteral("refDocLookUp"));
    // textEdited fires on the user's edits but not on setText, so filling in the prefix does not
    // count as typing.
    connect(m_refDocNr, &QLineEdit::textEdited, this, [this] { m_refDocNrTyped = true; });
    form.add(refNrFrame);

    FieldFrame *refDateFrame
        = form.field(m_refDocDate, l10n::tr(QStringLiteral("refDocDate")), QStringLiteral("date_range"));
    m_refDocDate->setInputMethodHints(Qt::ImhDate | Qt::ImhTime);
    refDateFrame->addTrailingButton(QStringLiteral("schedule"), [this] {
        if (!readOnly())
            async::startDetached(pickDateTime(m_refDocDate), QStringLiteral("referent date"));
    })->setObjectName(QStringLiteral("refDocDatePick"));
    form.add(refDateFrame);

    // 3: the buyer ID with its type code, and the buyer picker.
    m_buyerIdTypeButton = codeButton(QStringLiteral("buyerIdType"), buyer_codes::codes(buyer_codes::Kind::BuyerId), true);
    m_buyerIdFrame = form.field(m_buyerId, QString());
    m_buyerId->setPlaceholderText(QString());
    m_buyerIdFrame->addTrailingButton(QStringLiteral("person_search"), [this] {
        if (readOnly())
            return;
        // The picker's answers may arrive after this page is gone, so both handlers hold a weak
        // pointer instead of this.
        const QPointer<DetailsDialog> self(this);
        clients::PickerAnswers answers;
        answers.onClient = [self](const Client &client) {
            if (self)
                self->takePickedClient(client);
        };
        answers.onCompany = [self](const CompanySearch &company) {
            if (!self || self->readOnly())
                return;
            // Forgets a client picked earlier; save would otherwise still hold that client and
            // could offer its discount on a matching number.
            self->m_selectedClient.reset();
            self->setBuyerIdCompany(company.taxId);
        };
        clients::showBuyerPicker(this, m_data, std::move(answers));
    })->setObjectName(QStringLiteral("buyerIdPicker"));
    m_buyerIdFrame->addTrailingButton(QStringLiteral("close"), [this] {
        if (readOnly())
            return;
        // The type goes together with the number, which also returns the label and placeholder to
        // their general wording.
        setBuyerIdType(std::nullopt);
        m_buyerId->clear();
    })->setObjectName(QStringLiteral("buyerIdClear"));
    form.row({m_buyerIdTypeButton, m_buyerIdFrame}, 1);
    m_removeTax = new KitButton(l10n::tr(QStringLiteral("removeTaxAction")), this);
    m_removeTax->setObjectName(QStringLiteral("removeTaxButton"));
    m_removeTax->setIconName(QStringLiteral("minus"));
    m_removeTax->setMinimumHeight(kit::kMinTouch);
    connect(m_removeTax, &KitButton::clicked, this,
            [this] { async::startDetached(removeTax(), QStringLiteral("tax removal")); });
    form.add(m_removeTax);

    // 4: the cost centre.
    m_costCenterTypeButton
        = codeButton(QStringLiteral("costCenterType"), buyer_codes::codes(buyer_codes::Kind::CostCenter), false);
    m_costCenterFrame = form.field(m_costCenter, QString());
    m_costCenter->setPlaceholderText(QString());
    m_costCenterFrame->addTrailingButton(QStringLiteral("close"), [this] {
        if (readOnly())
            return;
        setCostCenterType(std::nullopt);
        m_costCenter->clear();
    })->setObjectName(QStringLiteral("costCenterClear"));
    form.row({m_costCenterTypeButton, m_costCenterFrame}, 1);

    // 5: the date of issue of an advance bill; editable on a read-only bill too.
    FieldFrame *issueFrame = form.field(m_issueDate, l10n::tr(QStringLiteral("dateAndTimeOfIssue")),
                                        QStringLiteral("date_range"));
    m_issueDate->setInputMethodHints(Qt::ImhDate | Qt::ImhTime);
    issueFrame->addTrailingButton(QStringLiteral("schedule"), [this] {
        async::startDetached(pickDateTime(m_issueDate), QStringLiteral("date of issue"));
    })->setObjectName(QStringLiteral("issueDatePick"));
    // The frame is only hidden, not left out: on other bill types showBill still fills the field
    // and save still passes its text to the form rules.
    issueFrame->setVisible(bill.invoiceType == InvoiceType::Advance);
    form.add(issueFrame);

    // 6: the note, always editable.
    m_note->setPlaceholderText(l10n::tr(QStringLiteral("note2")));
    // Tab moves on to the next field instead of putting a tab character into the note.
    m_note->setTabChangesFocus(true);
    const int line = m_note->fontMetrics().lineSpacing();
    // The note may grow from one line to five, plus 16 pixels. With a line spacing of 18 that is
    // 34 to 106 pixels.
    m_note->setMinimumHeight(line + 16);
    m_note->setMaximumHeight(5 * line + 16);
    auto *noteClear = new QToolButton(this);
    noteClear->setObjectName(QStringLiteral("noteClear"));
    noteClear->setIcon(kit::icon(QStringLiteral("close"), kit::textMuted(this)));
    noteClear->setAutoRaise(true);
    // Without a focus policy the button leaves the keyboard focus where it is, so the cashier can
    // go on typing after clearing.
    noteClear->setFocusPolicy(Qt::NoFocus);
    noteClear->setMinimumSize(kit::kMinTouch, kit::kMinTouch);
    connect(noteClear, &QToolButton::clicked, m_note, &QPlainTextEdit::clear);
    form.add(new QLabel(l10n::tr(QStringLiteral("note2")), this));
    QBoxLayout *noteRow = form.row({m_note, noteClear}, 0);
    noteRow->setAlignment(noteClear, Qt::AlignTop);

    // 7: the IPS section of a proforma sale.
    QWidget *ips = form.section(QStringLiteral("ipsSection"), l10n::tr(QStringLiteral("ipsQrSection")));
    FieldFrame *codeFrame = form.field(m_ipsCode, l10n::tr(QStringLiteral("ipsPaymentCode")), QString(),
                                       QStringLiteral("xxx"));
    m_ipsCode->setMaxLength(3);
    m_ipsCode->setInputMethodHints(Qt::ImhDigitsOnly);
    // The input method hint only suggests a keyboard layout and does not filter what is typed;
    // restricting the input is the formatter's task.
    attachInputFormatters(m_ipsCode, {std::make_shared<DigitsOnlyFormatter>()});
    codeFrame->addTrailingButton(QStringLiteral("close"), [this] {
        if (!readOnly())
            m_ipsCode->clear();
    });
    form.add(codeFrame);

    m_ipsPurposeFiscal->setText(l10n::tr(QStringLiteral("ipsPaymentPurposeFiscal")));
    // Set before the toggled handler is connected, so nothing runs yet. showBill sets the state
    // that belongs to the bill.
    m_ipsPurposeFiscal->setChecked(true);
    m_ipsPurposeFiscal->setMinimumHeight(kit::kMinTouch);
    form.add(m_ipsPurposeFiscal);

    m_ipsPurposeFrame = form.field(m_ipsPurpose, l10n::tr(QStringLiteral("ipsPaymentPurpose")), QString(),
                                   l10n::tr(QStringLiteral("ipsPaymentPurposeHint")));
    m_ipsPurpose->setMaxLength(35);
    m_ipsPurposeFrame->addTrailingButton(QStringLiteral("close"), [this] {
        if (!readOnly())
            m_ipsPurpose->clear();
    });
    form.add(m_ipsPurposeFrame);
    // Ticking the box discards a purpose typed by hand, and unticking it opens an empty field.
    // Code that sets both has to set the box first.
    connect(m_ipsPurposeFiscal, &QCheckBox::toggled, this, [this](bool fiscal) {
        if (fiscal)
            m_ipsPurpose->clear();
        m_ipsPurposeFrame->setVisible(!fiscal);
    });

    FieldFrame *modelFrame = form.field(m_ipsModel, l10n::tr(QStringLiteral("ipsReferenceModel")), QString(),
                                        QStringLiteral("97"));
    m_ipsModel->setMaxLength(2);
    m_ipsModel->setInputMethodHints(Qt::ImhDigitsOnly);
    attachInputFormatters(m_ipsModel, {std::make_shared<DigitsOnlyFormatter>()});
    modelFrame->setFixedWidth(100);
    FieldFrame *referenceFrame
        = form.field(m_ipsReference, l10n::tr(QStringLiteral("ipsReferenceNumber")), QString(),
                     l10n::tr(QStringLiteral("ipsReferenceNumberHint")));
    m_ipsReference->setMaxLength(20);
    // Letters, digits and hyphens pass, as in "12-AB", while "12/34" does not. The star also
    // accepts an empty text, so the field can be emptied by hand.
    m_ipsReference->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9-]*")), m_ipsReference));
    referenceFrame->addTrailingButton(QStringLiteral("close"), [this] {
        if (readOnly())
            return;
        // Model and reference number are cleared as a pair, so no model is left without its
        // number.
        m_ipsReference->clear();
        m_ipsModel->clear();
    })->setObjectName(QStringLiteral("ipsReferenceClear"));
    QBoxLayout *referenceRow = form.row({modelFrame, referenceFrame}, 1);
    referenceRow->setAlignment(modelFrame, Qt::AlignTop);
    // Decided once, when the page is built; save asks ipsApplies() afresh.
    ips->setVisible(ipsApplies());

    // 8: confirm and clear.
    form.actions([this] { setData(); },
                 [this] {
                     // The second button empties the form and leaves the page open. On a read-only
                     // bill it does nothing.
                     if (!readOnly())
                         cleanForm();
                 },
                 QStringLiteral("detailsConfirm"), QStringLiteral("detailsCancel"));

    for (QLineEdit *field : {m_refDocNr, m_refDocDate, m_buyerId, m_costCenter, m_ipsCode, m_ipsPurpose,
                             m_ipsModel, m_ipsReference})
        field->setReadOnly(locked);
    // A check box has no read-only state, so it is disabled instead.
    m_ipsPurposeFiscal->setEnabled(!locked);

    // Must come after all widgets are built, since showBill also reaches the frames, the type
    // buttons and the tax button.
    showBill();
    // A QCoro task starts running when it is called, so load goes as far as its first real wait
    // before the constructor returns.
    async::startDetached(load(), QStringLiteral("referent number prefix"));
}

QCoro::Task<> DetailsDialog::load()
{
    showBill();
    co_await setRefDocNrInvoice();
}

void DetailsDialog::reset()
{
    showBill();
}

// Replaces unsaved edits with the bill's values, or with those of a new bill when there is no data
// service. The receipt number is left alone, here and so in reset() too: setRefDocNrInvoice fills
// it once the prefix is known.
void DetailsDialog::showBill()
{
    const Invoice bill = m_data ? m_data->currentInvoice() : Invoice::newBill();
    // The bill keeps the type code and the number in one string. The code goes to the member
    // behind the button, the rest into the field.
    const form::CodedValue buyer = buyer_codes::read(bill.buyerId.value_or(QString()), buyer_codes::Kind::BuyerId);
    m_buyerIdType = buyer.code;
    m_buyerId->setText(buyer.value);
    const form::CodedValue cost = buyer_codes::read(bill.buyerCostCenterId.value_or(QString()), buyer_codes::Kind::CostCenter);
    m_costCenterType = cost.code;
    m_costCenter->setText(cost.value);
    m_refDocDate->setText(local(bill.referentDocumentDT, form::kDateTimeFormat));
    m_note->setPlainText(m_data ? m_data->bill()->note() : QString());
    // Shown as the bill holds it, without moving it to local time.
    m_issueDate->setText(bill.dateAndTimeOfIssue
                             ? bill.dateAndTimeOfIssue->dateTime().toString(form::kDateTimeFormat)
                             : QString());

    const Json settings = form::ipsSettings(
        m_data && m_data->prefs() ? pref::kIpsQrSettings.get(*m_data->prefs()) : std::nullopt);
    const form::IpsFields opened = form::ipsFieldsFrom(bill.nbsIpsQrCodeData, settings);
    m_ipsCode->setText(opened.paymentCode);
    // The box comes before the purpose, because a change to ticked clears that field. The
    // visibility is set by hand below, as toggled is not emitted when the state stays the same.
    m_ipsPurposeFiscal->setChecked(opened.purposeFiscal);
    m_ipsPurpose->setText(opened.purpose);
    m_ipsPurposeFrame->setVisible(!opened.purposeFiscal);
    m_ipsModel->setText(opened.model);
    m_ipsReference->setText(opened.reference);
    // The codes were assigned directly above, not through their setters, so the buttons and labels
    // still have to be updated.
    showCodes();
}

// Without a data service the form counts as editable, but save() then refuses to store anything.
bool DetailsDialog::readOnly() const
{
    return m_data && m_data->bill()->readOnly();
}

// Three things must hold together: a proforma bill, a sale, and the preference being exactly
// "enabled". Without preferences the section stays hidden.
bool DetailsDialog::ipsApplies() const
{
    if (!m_data || !m_data->prefs())
        return false;
    const Invoice &bill = m_data->currentInvoice();
    return bill.invoiceType == InvoiceType::Proforma && bill.transactionType == TransactionType::Sale
        && m_data->prefs()->getString(pref::kIpsQrEnabled.name()) == u"enabled";
}

// Builds the button and menu for either kind of code; the flag selects the translation keys, the
// object names and the setter. For a buyer, code 10 gives an item named "buyerIdCode10", whose
// text is "10: " followed by the translation of "buyerId10".
QToolButton *DetailsDialog::codeButton(const QString &name, const QList<int> &codes, bool buyer)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setFixedSize(50, 40);
    button->setMinimumHeight(kit::kMinTouch);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setEnabled(!readOnly());
    auto *menu = new QMenu(button);
    menu->setObjectName(name + QStringLiteral("Menu"));
    const QString keyBase = buyer ? QStringLiteral("buyerId") : QStringLiteral("buyerCostCenterId");
    const QString itemBase = buyer ? QStringLiteral("buyerIdCode") : QStringLiteral("costCenterCode");
    for (int code : codes) {
        QAction *item = menu->addAction(QString::number(code) + QStringLiteral(": ")
                                        + l10n::tr(keyBase + QString::number(code)));
        item->setObjectName(itemBase + QString::number(code));
        // The code is captured by value, so each item keeps its own. After the choice the focus
        // moves to the value field, ready for the number.
        connect(item, &QAction::triggered, this, [this, code, buyer] {
            if (buyer) {
                setBuyerIdType(code);
                m_buyerId->setFocus();
            } else {
                setCostCenterType(code);
                m_costCenter->setFocus();
            }
        });
    }
    button->setMenu(menu);
    return button;
}

void DetailsDialog::setBuyerIdType(std::optional<int> code)
{
    m_buyerIdType = code;
    showCodes();
}

void DetailsDialog::setCostCenterType(std::optional<int> code)
{
    m_costCenterType = code;
    showCodes();
}

// Derives everything shown from the two type members, so it has to run after each change to them.
// Code 10 gives the key "buyerId10", and no code gives plain "buyerId".
void DetailsDialog::showCodes()
{
    const QString buyerKey = QStringLiteral("buyerId")
        + (m_buyerIdType ? QString::number(*m_buyerIdType) : QString());
    m_buyerIdTypeButton->setText(codeText(m_buyerIdType));
    m_buyerIdFrame->setLabel(l10n::tr(buyerKey));
    m_buyerId->setPlaceholderText(l10n::tr(buyerKey));
    const QString costKey = QStringLiteral("buyerCostCenterId")
        + (m_costCenterType ? QString::number(*m_costCenterType) : QString());
    m_costCenterTypeButton->setText(codeText(m_costCenterType));
    m_costCenterFrame->setLabel(l10n::tr(costKey));
    m_costCenter->setPlaceholderText(l10n::tr(costKey));
    const bool taxFree = m_buyerIdType == buyer_codes::kTaxFreeBuyerCode;
    // Offered only for a tax-free buyer type while the bill still has taxed articles. This is
    // worked out only here, so a change to the articles needs another call.
    m_removeTax->setVisible(taxFree && m_data
                            && form::hasArticlesWithTax(m_data->currentInvoice().items,
                                                        m_data->lpfrStatus()));
}

void DetailsDialog::setBuyerId(const QString &clientNumber)
{
    const form::CodedValue picked = form::readPicked(clientNumber);
    m_buyerIdType = picked.code;
    if (clientNumber.isEmpty())
        m_buyerId->setText(m_data ? m_data->currentInvoice().buyerId.value_or(QString()) : QString());
    else
        m_buyerId->setText(picked.value);
    showCodes();
}

void DetailsDialog::setBuyerIdCompany(const std::optional<QString> &taxId)
{
    // A company is entered under type code 10, whatever type was chosen before.
    m_buyerIdType = 10;
    if (taxId && !taxId->isEmpty())
        m_buyerId->setText(*taxId);
    else
        m_buyerId->setText(m_data ? m_data->currentInvoice().buyerId.value_or(QString()) : QString());
    showCodes();
}

void DetailsDialog::takePickedClient(const Client &client)
{
    if (readOnly())
        return;
    // Kept for save, which offers this client's discount only if the bill ends up with the
    // client's number.
    m_selectedClient = client;
    setBuyerId(client.clientNumber.value_or(QString()));
}

QCoro::Task<> DetailsDialog::setRefDocNrInvoice()
{
    QPointer<DetailsDialog> self(this);
    const std::optional<TransactionResponse> last = co_await receipt_lookup::lastReceipt();
    // The page or its data service may have gone during the wait. In that case prefixLoaded is not
    // emitted.
    if (!self || !m_data)
        co_return;
    // Stored even when the cashier has already typed a number, because save passes the prefix to
    // the form rules. With no last receipt a null pointer is handed over.
    m_refNrPrefix = getRefNrPrefix(last ? &*last : nullptr, m_data->lpfrStatus());
    // What the cashier typed while the reply was on its way stays.
    if (!m_refDocNrTyped)
        m_refDocNr->setText(m_data->currentInvoice().referentDocumentNumber.value_or(m_refNrPrefix));
    Q_EMIT prefixLoaded();
}

QCoro::Task<> DetailsDialog::findAndPopulate()
{
    // A second tap during a running look-up is ignored and emits no signal of its own.
    if (m_lookingUp)
        co_return;
    QPointer<DetailsDialog> self(this);
    m_lookingUp = true;
    const receipt_lookup::Result found = co_await receipt_lookup::lookUp(m_refDocNr->text(), false);
    if (!self)
        co_return; // closed meanwhile: the answer is dropped
    // Released before the outcome is examined, so a refused or failed search can be tried again.
    m_lookingUp = false;
    if (found.end == receipt_lookup::End::refused) {
        toast(QStringLiteral("errorReceiptNumberFormat"));
    } else if (found.end == receipt_lookup::End::notFound) {
        toast(QStringLiteral("cantFindTransaction"));
    } else {
        // Every remaining outcome is taken to carry an entry. A new value of End without one would
        // have to be handled above.
        const TransactionResponse &entry = *found.entry;
        m_refDocDate->setText(local(entry.invoiceResponse.sdcDateTime, form::kJournalDateTimeFormat));
        setBuyerId(entry.invoiceRequest.buyerId.value_or(QString()));
        if (entry.invoiceRequest.buyerCostCenterId) {
            const form::CodedValue cost = form::readPicked(*entry.invoiceRequest.buyerCostCenterId);
            m_costCenterType = cost.code;
            m_costCenter->setText(cost.value);
        } else {
            m_costCenter->setText(
                m_data ? m_data->currentInvoice().buyerCostCenterId.value_or(QString()) : QString());
        }
        // A receipt without a date of issue leaves the field as it is.
        if (entry.invoiceRequest.dateAndTimeOfIssue)
            m_issueDate->setText(
                local(entry.invoiceRequest.dateAndTimeOfIssue, form::kJournalDateTimeFormat));
        // The cost centre code may have been set directly above, after setBuyerId had already
        // refreshed the labels.
        showCodes();
    }
    Q_EMIT lookUpFinished();
}

QCoro::Task<> DetailsDialog::removeTax()
{
    UiBridge *ui = UiBridge::instance();
    // Without a bridge the question cannot be asked, so no tax is removed.
    if (!ui || !m_data || readOnly())
        co_return;
    QPointer<DetailsDialog> self(this);
    // Held apart from the page: if the page closes while the question is open, a yes still removes
    // the tax as long as the data service lives.
    QPointer<DataService> data(m_data);
    UiBridge::Question question;
    question.text = l10n::tr(QStringLiteral("removeTaxConfirmation"));
    const bool confirmed = co_await ui->askYesNo(std::move(question));
    if (!confirmed || !data)
        co_return;
    // Takes effect at once and does not wait for save, so leaving the form afterwards does not
    // bring the tax back.
    data->removeTaxFromArticles();
    UiBridge::Alert alert;
    alert.title = l10n::tr(QStringLiteral("removeTaxSuccessTitle"));
    alert.message = l10n::tr(QStringLiteral("removeTaxSuccessBody"));
    co_await ui->alert(std::move(alert));
    // Checks the articles again, which hides the button once none with tax is left.
    if (self)
        showCodes();
}

QCoro::Task<> DetailsDialog::pickDateTime(QLineEdit *target)
{
    // The field may be destroyed while the dialog is open; the callback then writes nothing.
    QPointer<QLineEdit> field(target);
    // Named: GCC 12 destroys a temporary built inside a co_await argument twice.
    std::function<void(const QDateTime &)> onSelected = [field](const QDateTime &chosen) {
        if (field)
            field->setText(chosen.toString(form::kDateTimeFormat));
    };
    // The returned value is not needed, since the callback has already written it into the field.
    // On cancel the field keeps its text.
    co_await showDateTimeDialog(this, target, std::move(onSelected));
}

void DetailsDialog::setData()
{
    async::startDetached(apply(), QStringLiteral("invoice details"));
}

// Returns true only when the bill has taken the details. On an error the page stays open with
// everything typed still in place, so the cashier can correct it.
QCoro::Task<bool> DetailsDialog::save()
{
    if (!m_data)
        co_return false;
    form::Fields fields;
    fields.refDocNr = m_refDocNr->text();
    fields.refDocDate = m_refDocDate->text();
    fields.buyerIdType = m_buyerIdType;
    fields.buyerId = m_buyerId->text();
    fields.costCenterType = m_costCenterType;
    fields.costCenter = m_costCenter->text();
    fields.issueDate = m_issueDate->text();
    fields.note = m_note->toPlainText();
    fields.ips = {m_ipsCode->text(), m_ipsPurposeFiscal->isChecked(), m_ipsPurpose->text(),
                  m_ipsModel->text(), m_ipsReference->text()};
    form::Context context;
    context.ipsApplies = ipsApplies();
    context.refNrPrefix = m_refNrPrefix;
    // The IPS settings are read only when the section applies; otherwise the context keeps its
    // default.
    if (context.ipsApplies && m_data->prefs())
        context.ipsSettings = form::ipsSettings(pref::kIpsQrSettings.get(*m_data->prefs()));

    form::Decision decision = form::decide(fields, context);
    // The error is a translation key, which toast turns into text.
    if (decision.error) {
        toast(*decision.error);
        co_return false;
    }
    // The bill changes only now, once every check has passed.
    const std::optional<QString> newBuyerId = decision.details.buyerId;
    m_data->setInvoiceDetails(std::move(decision.details), std::move(decision.ipsPreference));
    // Closing may destroy the page, so the client is copied first and only local values are used
    // after closeOwnPage.
    const std::optional<Client> picked = m_selectedClient;
    closeOwnPage(this);
    // If the cashier picks a client and then types another number, the two differ and no discount
    // is offered.
    if (picked && picked->clientNumber == newBuyerId)
        async::startDetached(article_sale::offerBuyerDefaultDiscount(*picked),
                             QStringLiteral("buyer default discount"));
    co_return true;
}

std::optional<QString> DetailsDialog::savedNotice() const
{
    return std::nullopt; // the form closes itself
}

// Only the widgets are emptied; the bill keeps its values until save.
void DetailsDialog::cleanForm()
{
    m_refDocNr->clear();
    m_refDocDate->clear();
    m_buyerId->clear();
    m_costCenter->clear();
    m_note->clear();
    m_issueDate->clear();
}

void openDetailsDialog(QWidget *context, DataService *data)
{
    MyModalOptions options;
    options.anchor = QStringLiteral("detalji-računa");
    // The page is created without a parent and handed to myModal. The call is detached, so this
    // function does not wait for the dialog to close.
    async::startDetached(myModal(context, new DetailsDialog(data), std::move(options)),
                         QStringLiteral("invoice details"));
}
