/*
 * Collects what an electronic invoice needs beyond the bill's lines, turns it into a record and
 * sends it. The constructor fills the form from the record held by the bill or from defaults, and
 * initPrefs() completes it with units, the last invoice and totals before ready() is emitted.
 * Confirming runs from setData() through confirmForm(), which builds the record and stores it in
 * the bill, to confirmAndSend() and sendEInvoice(), which sends the stored one. The document type
 * decides which of the date, basis, advance and prepayment parts show.
 */
#include "ui/dialogs/e_invoice_dialog.h"

#include "ui/screens/clients/buyer_picker.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/middleware/e_invoice_send.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/pos_mw_e_invoice_send.h"
#include "core/rules/validators.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/calendar_date_dialog.h"
#include "ui/dialogs/e_invoice_prepayments_section.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/app_version_gate.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/date_time_field.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/settings_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

Q_LOGGING_CATEGORY(lcEInvoice, "esir.einvoice")

using namespace e_invoice_request;

namespace {

// Shared by the display, the date fields and the parsing in validateForm(); a different format in
// one of them would make the due date unreadable to the check.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// Below this width the bill panel is a sheet of its own, which closes with the e-invoice.
constexpr int kBillPanelSheetWidth = 635;

QString tk(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

std::optional<QString> emailProblem(const QString &text)
{
    if (text.isEmpty() || isValidEmail(text))
        return std::nullopt;
    return tk("errorEmailFormat");
}

QString shownDate(const std::optional<Timestamp> &date)
{
    return date ? date->dateTime().toString(kDateFormat) : QString();
}

// Amounts are added as whole cents and become a double only here, for display: 12050 goes to the
// price format as 120.5.
QString centsText(qint64 cents)
{
    return getDoubleInPriceFormat(double(cents) / 100.0);
}

// A record's amount (whole cents / 100) back as cents.
qint64 centsOf(double amount)
{
    // Rounds rather than truncates: 19.99 * 100 is slightly below 1999 as a double, and a plain
    // cast would give 1998.
    return std::llround(amount * 100);
}

// The text of a key with its parameter p. Coroutine bodies call this rather than spell
// QStringLiteral, which GCC 12 cannot compile inside them.
QString trP(const char *key, const QString &p)
{
    return l10n::tr(QLatin1String(key), {{QStringLiteral("p"), p}});
}

void startHere(QCoro::Task<> task)
{
    async::startDetached(std::move(task), QStringLiteral("EInvoiceDialog"));
}

MyModalOptions sheetOptions()
{
    MyModalOptions options;
    options.anchor = QStringLiteral("e-invoice");
    return options;
}

// Alert options as a named value: GCC 12 destroys a braced temporary inside a co_await
// expression twice.
AlertOptions alertOn(QWidget *context, const QString &title, std::optional<QString> details = std::nullopt)
{
    AlertOptions options;
    options.context = context;
    options.title = title;
    options.details = std::move(details);
    return options;
}

} // namespace

EInvoiceDialog::EInvoiceDialog(DataService *data, QWidget *parent)
    : QWidget(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("eInvoiceDialog"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);

    // Document type.
    auto *typeLabel = new QLabel(tk("eInvoiceDocumentType"), this);
    column->addWidget(typeLabel);
    m_typeChoice = new QComboBox(this);
    m_typeChoice->setObjectName(QStringLiteral("eInvoiceDocumentType"));
    m_typeChoice->setMinimumHeight(44);
    m_typeChoice->addItem(tk("eInvoiceTypeInvoice"), QString::fromLatin1(kInvoice));
    m_typeChoice->addItem(tk("eInvoiceTypePrepayment"), QString::fromLatin1(kPrepaymentInvoice));
    m_typeChoice->addItem(tk("eInvoiceTypeFinal"), QString::fromLatin1(kFinalInvoice));
    // activated comes from the user's choice only, not from setCurrentIndex(), so refreshForType()
    // can set the box without calling back into setDocumentType().
    connect(m_typeChoice, &QComboBox::activated, this, [this](int index) {
        setDocumentType(m_typeChoice->itemData(index).toString());
    });
    column->addWidget(m_typeChoice);

    // Number between the configured prefix and suffix.
    const Preferences *prefs = m_data ? m_data->prefs() : nullptr;
    // The prefix and suffix stay outside the field as labels: the held number is shown without
    // them and confirmationText() puts them back around the typed part.
    m_numberPrefix = prefs ? pref::kEInvoiceNrPrefix.value(*prefs) : QString();
    m_numberSuffix = prefs ? pref::kEInvoiceNrSuffix.value(*prefs) : QString();
    auto *numberRow = new QHBoxLayout;
    if (!m_numberPrefix.isEmpty())
        numberRow->addWidget(new QLabel(m_numberPrefix, this));
    auto *numberColumn = new QVBoxLayout;
    numberRow->addLayout(numberColumn, 1);
    if (!m_numberSuffix.isEmpty())
        numberRow->addWidget(new QLabel(m_numberSuffix, this));
    column->addLayout(numberRow);
    addTextField(numberColumn, "eInvoiceNumber", true, Qt::ImhDigitsOnly);

    m_lastLabel = new QLabel(this);
    m_lastLabel->setObjectName(QStringLiteral("eInvoiceLast"));
    column->addWidget(m_lastLabel);

    // Dates.
    const auto dateField = [this, column](QLineEdit *&edit, DateTimeField *&field, const char *name,
                                          DateTimeField::Picker picker) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        DateTimeField::Options o;
        o.format = kDateFormat;
        o.label = tk(name);
        o.hint = o.label;
        o.picker = std::move(picker);
        o.validator = [](const QString &text) { return requiredField(text.trimmed()); };
        field = new DateTimeField(edit, std::move(o), this);
        column->addWidget(field);
    };
    dateField(m_deliveryDate, m_deliveryField, "eInvoiceActualDeliveryDate",
              calendarPicker([] { return std::pair(QDate(2021, 1, 1), QDate(2100, 1, 1)); }));
    QPointer<EInvoiceDialog> self(this);
    // The range comes from a function so that it can follow the document type: for a prepayment
    // invoice the last day is today, otherwise it lies in 2100.
    dateField(m_dueDate, m_dueField, "eInvoiceDueDate", calendarPicker([self] {
                  const bool prepayment = self && self->isPrepaymentInvoice();
                  return std::pair(QDate(2021, 1, 1),
                                   prepayment ? QDate::currentDate() : QDate(2100, 1, 1));
              }));

    // Tax period.
    column->addWidget(new QLabel(tk("eInvoiceTaxDate"), this));
    m_periodChoice = new QComboBox(this);
    m_periodChoice->setObjectName(QStringLiteral("eInvoiceTaxDate"));
    m_periodChoice->setMinimumHeight(44);
    m_periodChoice->setPlaceholderText(tk("selectReceiptLayout"));
    connect(m_periodChoice, &QComboBox::activated, this, [this](int index) {
        m_periodCode = m_periodChoice->itemData(index).toString();
    });
    column->addWidget(m_periodChoice);

    // Prepayment invoice: its basis and the advance amounts per tax group.
    m_prepaymentBasisRow = new QWidget(this);
    auto *basisColumn = new QVBoxLayout(m_prepaymentBasisRow);
    basisColumn->setContentsMargins(0, 0, 0, 0);
    addTextField(basisColumn, "eInvoicePrepaymentBasis", false);
    // addTextField() has just appended this field to the checked ones; it is taken out again
    // because only a prepayment invoice needs a basis, and validateForm() checks it separately
    // then. The call must stay directly after addTextField(), or another field would lose its
    // check.
    m_prepaymentBasisField = m_checkedFields.takeLast();
    column->addWidget(m_prepaymentBasisRow);
    m_advanceSection = new QWidget(this);
    auto *advanceColumn = new QVBoxLayout(m_advanceSection);
    advanceColumn->setContentsMargins(0, 0, 0, 0);
    advanceColumn->addWidget(new QLabel(tk("advancesAmounts"), m_advanceSection));
    m_advanceFields = new QVBoxLayout;
    advanceColumn->addLayout(m_advanceFields);
    column->addWidget(m_advanceSection);

    // Buyer, typed or picked from the buyers and the business registry.
    auto *pickBuyer = new QToolButton(this);
    pickBuyer->setObjectName(QStringLiteral("eInvoiceBuyerPicker"));
    pickBuyer->setIcon(kit::icon(QStringLiteral("person_search"), kit::primary(this)));
    pickBuyer->setText(tk("clients"));
    pickBuyer->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pickBuyer->setAutoRaise(true);
    pickBuyer->setMinimumHeight(kit::kMinTouch);
    connect(pickBuyer, &QToolButton::clicked, this, [this] {
        // The picker can answer after this dialog has closed; the guarded pointer then turns the
        // answer into nothing.
        const QPointer<EInvoiceDialog> self(this);
        clients::PickerAnswers answers;
        answers.onClient = [self](const Client &client) {
            if (self)
                self->selectClient(client);
        };
        answers.onCompany = [self](const CompanySearch &company) {
            if (self)
                self->selectCompany(company);
        };
        clients::showBuyerPicker(this, m_data, std::move(answers));
    });
    column->addWidget(pickBuyer, 0, Qt::AlignLeft);
    addTextField(column, "clientName", true);
    auto *taxRow = new QHBoxLayout;
    auto *taxColumn = new QVBoxLayout;
    taxRow->addLayout(taxColumn, 1);
    addTextField(taxColumn, "pib", true);
    m_cir = new QCheckBox(tk("cir"), this);
    m_cir->setObjectName(QStringLiteral("eInvoiceCir"));
    m_cir->setMinimumHeight(44);
    // toggled also fires when setChecked() changes the box, so filling the form from a record or a
    // picked buyer keeps m_sendToCir in step with it. The connection therefore has to exist before
    // the held record is applied below.
    connect(m_cir, &QCheckBox::toggled, this, [this](bool on) { m_sendToCir = on; });
    taxRow->addWidget(m_cir);
    column->addLayout(taxRow);
    addTextField(column, "identificationNumber", true, Qt::ImhDigitsOnly);
    addTextField(column, "street", false);
    addTextField(column, "city", true);
    addTextField(column, "email", false, Qt::ImhEmailCharactersOnly);
    addTextField(column, "phone", false, Qt::ImhDialableCharactersOnly);
    addTextField(column, "note", false);
    addTextField(column, "buyerReference", false);
    addTextField(column, "orderNumber", false);
    addTextField(column, "contractNumber", false);

    // Final invoice: the prepayments it uses.
    m_prepaymentsSection = new EInvoicePrepaymentsSection(
        &m_prepayments,
        [self] {
            // Read at the moment of the call, so the section sees the field as it is then and not
            // as it was at construction.
            return self ? self->m_fields.value(QStringLiteral("pib"))->text().section(u':', 0, 0).trimmed()
                        : QString();
        },
        this);
    column->addWidget(m_prepaymentsSection);

    ActionButtons::Options buttons;
    buttons.confirmText = QStringLiteral("OK");
    buttons.cancelText = tk("cancel");
    buttons.onConfirm = [this] { async::startDetached(setData(), QStringLiteral("EInvoiceDialog")); };
    buttons.onCancel = [this] { cleanForm(); };
    m_buttons = new ActionButtons(std::move(buttons), this);
    m_buttons->confirmButton()->setObjectName(QStringLiteral("eInvoiceConfirm"));
    m_buttons->cancelButton()->setObjectName(QStringLiteral("eInvoiceClear"));
    column->addWidget(m_buttons);
    column->addStretch();

    // What is known at once: the held record's texts, else the defaults.
    const std::optional<EInvoice> held = m_data ? m_data->bill()->eInvoice() : std::nullopt;
    m_fields[QStringLiteral("eInvoiceNumber")]->setText(
        removePrefixAndSuffix(held ? held->invoiceNumber : QString(), m_numberPrefix, m_numberSuffix));
    const QDate today = QDate::currentDate();
    m_deliveryDate->setText(held && held->actualDeliveryDate ? shownDate(held->actualDeliveryDate)
                                                             : today.toString(kDateFormat));
    // Without preferences the due date falls one day after today; a held record's date wins over
    // both.
    const qint64 days = prefs ? pref::eInvoiceValDaysInDialog(*prefs) : 1;
    m_dueDate->setText(held && held->paymentDueDate ? shownDate(held->paymentDueDate)
                                                    : today.addDays(days).toString(kDateFormat));
    if (held) {
        const Stakeholder &c = held->customer;
        m_fields[QStringLiteral("clientName")]->setText(c.name);
        m_fields[QStringLiteral("pib")]->setText(c.taxId);
        m_fields[QStringLiteral("identificationNumber")]->setText(c.registrationId);
        m_fields[QStringLiteral("street")]->setText(c.address.value_or(QString()));
        m_fields[QStringLiteral("city")]->setText(c.city.value_or(QString()));
        m_fields[QStringLiteral("email")]->setText(c.email.value_or(QString()));
        m_fields[QStringLiteral("phone")]->setText(c.phone.value_or(QString()));
        m_fields[QStringLiteral("note")]->setText(held->note.value_or(QString()));
        m_fields[QStringLiteral("buyerReference")]->setText(held->buyerReference.value_or(QString()));
        m_fields[QStringLiteral("orderNumber")]->setText(held->orderReference.value_or(QString()));
        m_fields[QStringLiteral("contractNumber")]->setText(
            held->contractDocumentReference.value_or(QString()));
        m_cir->setChecked(held->sendToCir.value_or(false));
    }
    m_taxRates = m_data ? currentTaxRates(m_data->lpfrStatus()) : std::nullopt;
    m_lastLabel->setText(l10n::tr(QStringLiteral("eInvoiceLast"), {{QStringLiteral("p"), QString()}}));
    refreshForType();
    // Has to come last: a QCoro task runs at once up to its first suspension, so the widgets it
    // touches must already exist.
    async::startDetached(initPrefs(), QStringLiteral("EInvoiceDialog"));
}

// Creates one labelled line in the column and registers it twice: m_fields finds the text by key,
// m_checkedFields is what validateForm() walks. The key is also object name and translation key,
// so it must be unique in the form; a repeated one would replace the earlier entry in m_fields.
QLineEdit *EInvoiceDialog::addTextField(QVBoxLayout *column, const char *key, bool required,
                                        Qt::InputMethodHints hints)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(key));
    edit->setInputMethodHints(hints);
    SettingsField::Options o;
    o.label = tk(key);
    o.keyboardType = hints;
    if (required)
        o.validator = [](const QString &text) { return requiredField(text.trimmed()); };
    else if (QLatin1String(key) == QLatin1String("email"))
        o.validator = [](const QString &text) { return emailProblem(text.trimmed()); };
    auto *field = new SettingsField(edit, std::move(o), this);
    column->addWidget(field);
    m_fields.insert(QLatin1String(key), edit);
    m_checkedFields.append(field);
    return edit;
}

// Without a status in memory (the loader's request failed, or none was made) every taxed
// line would be refused for a rate that is only unknown here: the status is asked for.
QCoro::Task<> EInvoiceDialog::fetchMissingTaxRates()
{
    // Rates already known are kept, so the calls from initPrefs() and confirmForm() cost a request
    // only while the rates are missing.
    if (m_taxRates || !m_data)
        co_return;
    QPointer<EInvoiceDialog> self(this);
    std::optional<Status> status;
    try {
        status = co_await LpfrUtils::getStatus();
    } catch (const std::exception &) {
        // Still unknown: the lines are refused as before, with their names.
    }
    if (!self || !status || !m_data)
        co_return;
    m_data->setLpfrStatus(*status);
    m_taxRates = currentTaxRates(m_data->lpfrStatus());
}

// Second half of the construction, for what has to be requested. The dialog can be closed during a
// wait, so self is tested after each one before a member is touched; ready() is emitted only when
// the whole form is filled.
QCoro::Task<> EInvoiceDialog::initPrefs()
{
    QPointer<EInvoiceDialog> self(this);
    co_await fetchMissingTaxRates();
    if (!self)
        co_return;
    // An unreadable answer counts as none: the form then works without units or a last number.
    std::optional<QList<UnitMeasures>> units;
    try {
        units = co_await PosMwUtils::getUnitMeasures();
    } catch (const UnreadableReplyError &) {
    }
    if (!self)
        co_return;
    m_unitMeasures = std::move(units);
    std::optional<EInvoice> last;
    try {
        last = co_await PosMwUtils::getLastEInvoice();
    } catch (const UnreadableReplyError &) {
    }
    if (!self)
        co_return;
    m_lastEInvoice = std::move(last);
    m_lastLabel->setText(trP("eInvoiceLast", m_lastEInvoice ? m_lastEInvoice->invoiceNumber : QString()));

    const std::optional<EInvoice> held = m_data ? m_data->bill()->eInvoice() : std::nullopt;
    // Without a held record the form starts as an ordinary invoice with code 3, tax by invoice
    // date; held values replace both.
    m_periodCode = held && held->invoicePeriodCode ? *held->invoicePeriodCode : QString::fromLatin1("3");
    m_documentType = held && held->documentType ? *held->documentType : QString::fromLatin1(kInvoice);
    // sources() reads m_unitMeasures and m_taxRates, so the totals can be worked out only after
    // the requests for both.
    m_totals = computeEInvoiceTotals(itemsForTotals(sources()));
    m_prepayments.clear();
    if (held && held->prepayments) {
        for (const EPrepayment &p : *held->prepayments) {
            EInvoicePrepaymentEntry entry;
            entry.invoiceNumber = p.invoiceNumber;
            entry.issueDate = p.issueDate.dateTime();
            entry.issuedOutsideSef = p.issuedOutsideSef;
            for (const ETaxSubtotal &s : p.taxSubtotals) {
                // The entries hold gross amounts per tax group, the record keeps base and tax
                // apart: 100.00 and 20.00 become 10000 + 2000 = 12000 cents.
                const qint64 used = centsOf(s.taxableAmount) + centsOf(s.taxAmount);
                entry.amounts[e_invoice_totals::groupKey(s.taxCategory, s.taxPercent)] = centsText(used);
            }
            m_prepayments.append(entry);
        }
    }
    if (held) {
        m_attachments.clear();
        for (const Attachments &a : held->attachments)
            m_attachments.append(a.data.value_or(QString()));
    }
    rebuildAdvanceFields();
    m_prepaymentsSection->setTotals(m_totals);
    // The constructor's pass ran before type and period code were read; this one brings the
    // visible fields and the period list in line.
    refreshForType();
    Q_EMIT ready();
}

bool EInvoiceDialog::isPrepaymentInvoice() const
{
    return m_documentType == QLatin1String(kPrepaymentInvoice);
}

bool EInvoiceDialog::isFinalInvoice() const
{
    return m_documentType == QLatin1String(kFinalInvoice);
}

// Period code and due date follow the type only across the prepayment boundary. Turning to a
// prepayment invoice sets today and code 432; leaving it sets code 3. Between invoice and final
// invoice a chosen 35 stays. An empty type counts as an ordinary invoice.
void EInvoiceDialog::setDocumentType(const QString &type)
{
    const bool wasPrepayment = isPrepaymentInvoice();
    m_documentType = type.isEmpty() ? QString::fromLatin1(kInvoice) : type;
    if (isPrepaymentInvoice()) {
        m_dueDate->setText(QDate::currentDate().toString(kDateFormat));
        m_periodCode = QStringLiteral("432");
    } else if (wasPrepayment) {
        m_periodCode = QStringLiteral("3");
    }
    refreshForType();
}

void EInvoiceDialog::refreshForType()
{
    const int typeIndex = m_typeChoice->findData(m_documentType);
    m_typeChoice->setCurrentIndex(typeIndex < 0 ? 0 : typeIndex);
    const bool prepayment = isPrepaymentInvoice();
    m_deliveryField->setVisible(!prepayment);
    m_dueField->frame()->setLabel(tk(prepayment ? "eInvoicePrepaymentDate" : "eInvoiceDueDate"));
    m_prepaymentBasisRow->setVisible(prepayment);
    m_advanceSection->setVisible(prepayment);
    m_prepaymentsSection->setVisible(isFinalInvoice());
    rebuildPeriodChoices();
}

// The list depends on the type: a prepayment invoice offers only 432 and 0, the others also 3 and
// 35. clear() drops the selection, so it is set again from m_periodCode; with no code, or one not
// in the list, the index is -1 and the placeholder shows.
void EInvoiceDialog::rebuildPeriodChoices()
{
    m_periodChoice->clear();
    if (!isPrepaymentInvoice()) {
        m_periodChoice->addItem(tk("eInvoiceTaxOnInvoiceDate"), QStringLiteral("3"));
        m_periodChoice->addItem(tk("eInvoiceTaxOnDeliveryDate"), QStringLiteral("35"));
    }
    m_periodChoice->addItem(tk("eInvoiceTaxOnPaymentDate"), QStringLiteral("432"));
    m_periodChoice->addItem(tk("eInvoiceTaxOnNone"), QStringLiteral("0"));
    m_periodChoice->setCurrentIndex(m_periodCode ? m_periodChoice->findData(*m_periodCode) : -1);
}

void EInvoiceDialog::rebuildAdvanceFields()
{
    // takeAt() hands over the layout item, but deleting the item leaves its widget alive, so the
    // widget is deleted separately, and later, in case one of its events is still being handled.
    while (QLayoutItem *item = m_advanceFields->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_advanceAmounts.clear();
    for (const EInvoiceTaxGroup &group : m_totals.groups) {
        auto *edit = new QLineEdit(m_advanceSection);
        edit->setObjectName(QStringLiteral("advanceAmount"));
        edit->setProperty("groupKey", group.key());
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The full gross amount of the group is the proposal, which cleanForm() also returns to;
        // the line below the field keeps it visible after an edit.
        edit->setText(centsText(group.grossCents));
        attachInputFormatters(edit, {std::make_shared<DecimalTextInputFormatter>(2)});
        auto *frame = new FieldFrame(edit, m_advanceSection);
        frame->setLabel(group.label());
        m_advanceFields->addWidget(frame);
        m_advanceFields->addWidget(
            new QLabel(tk("total") + QStringLiteral(": ") + centsText(group.grossCents), m_advanceSection));
        m_advanceAmounts.insert(group.key(), edit);
    }
}

// Empties texts and dates rather than restoring the defaults, so the required fields must be
// filled again before a confirmation passes. The record held by the bill is not touched.
void EInvoiceDialog::cleanForm()
{
    for (QLineEdit *edit : std::as_const(m_fields))
        edit->clear();
    m_deliveryDate->clear();
    m_dueDate->clear();
    for (const EInvoiceTaxGroup &group : m_totals.groups)
        if (QLineEdit *edit = m_advanceAmounts.value(group.key()))
            edit->setText(centsText(group.grossCents));
    m_prepayments.clear();
    // The section shares m_prepayments by pointer and cannot notice the clear() by itself.
    m_prepaymentsSection->entriesChanged();
    setDocumentType(QString::fromLatin1(kInvoice));
}

// Overwrites the buyer's fields and leaves note and references alone. The tax number is what
// follows the first colon: "10:123456789" gives "123456789", and a number without a colon is taken
// whole.
void EInvoiceDialog::selectClient(const Client &client)
{
    m_fields[QStringLiteral("clientName")]->setText(client.clientName);
    const QString number = client.clientNumber.value_or(QString());
    const qsizetype colon = number.indexOf(u':');
    m_fields[QStringLiteral("pib")]->setText(colon < 0 ? number : number.mid(colon + 1));
    m_fields[QStringLiteral("identificationNumber")]->setText(client.identificationNumber.value_or(QString()));
    m_fields[QStringLiteral("street")]->setText(client.street.value_or(QString()));
    m_fields[QStringLiteral("city")]->setText(client.city.value_or(QString()));
    m_fields[QStringLiteral("email")]->setText(client.email.value_or(QString()));
    m_fields[QStringLiteral("phone")]->setText(client.phone.value_or(QString()));
    m_cir->setChecked(client.cir);
}

// E-mail and phone are cleared because nothing is taken for them from a company; otherwise those
// of the previously chosen buyer would remain. The box is ticked when the company has a non-empty
// budgetId.
void EInvoiceDialog::selectCompany(const CompanySearch &company)
{
    m_fields[QStringLiteral("clientName")]->setText(company.name.value_or(QString()));
    m_fields[QStringLiteral("pib")]->setText(company.taxId.value_or(QString()));
    m_fields[QStringLiteral("identificationNumber")]->setText(company.registrationId.value_or(QString()));
    m_fields[QStringLiteral("street")]->setText(company.address.value_or(QString()));
    m_fields[QStringLiteral("city")]->setText(company.city.value_or(QString()));
    m_fields[QStringLiteral("email")]->clear();
    m_fields[QStringLiteral("phone")]->clear();
    m_cir->setChecked(company.budgetId && !company.budgetId->isEmpty());
}

// validate() stands left of && so that it runs even after an earlier failure and the faulty fields
// are marked together; with ok first, the fields after the first failure would be skipped.
bool EInvoiceDialog::validateForm()
{
    bool ok = true;
    for (SettingsField *field : std::as_const(m_checkedFields))
        ok = field->validate() && ok;
    if (!isPrepaymentInvoice())
        ok = m_deliveryField->validate() && ok;
    if (isPrepaymentInvoice())
        ok = m_prepaymentBasisField->validate() && ok;
    // The future check runs only on a date that passed the field's own validation, so its message
    // does not replace the first one. It repeats the picker's limit for a prepayment invoice:
    // today passes, tomorrow is refused.
    if (!m_dueField->validate()) {
        ok = false;
    } else if (isPrepaymentInvoice()) {
        const QDate due = QDate::fromString(m_dueDate->text().trimmed(), kDateFormat);
        if (due.isValid() && due > QDate::currentDate()) {
            m_dueField->frame()->setErrorText(tk("eInvoicePrepaymentDateInFuture"));
            ok = false;
        }
    }
    return ok;
}

// A snapshot of the form as typed, with no trimming or parsing. Texts of hidden fields come along
// too, such as the delivery date of a prepayment invoice, so whoever reads it has to go by
// documentType.
Form EInvoiceDialog::form() const
{
    Form f;
    f.documentType = m_documentType;
    f.periodCode = m_periodCode;
    f.sendToCir = m_sendToCir;
    const auto text = [this](const char *key) { return m_fields.value(QLatin1String(key))->text(); };
    f.number = text("eInvoiceNumber");
    f.deliveryDate = m_deliveryDate->text();
    f.dueDate = m_dueDate->text();
    f.buyerName = text("clientName");
    f.buyerTaxId = text("pib");
    f.buyerRegistrationId = text("identificationNumber");
    f.buyerAddress = text("street");
    f.buyerCity = text("city");
    f.buyerEmail = text("email");
    f.buyerPhone = text("phone");
    f.note = text("note");
    f.buyerReference = text("buyerReference");
    f.orderReference = text("orderNumber");
    f.contractReference = text("contractNumber");
    f.prepaymentBasis = text("eInvoicePrepaymentBasis");
    for (auto it = m_advanceAmounts.cbegin(); it != m_advanceAmounts.cend(); ++it)
        f.advanceAmounts.insert(it.key(), it.value()->text());
    f.prepayments = m_prepayments;
    f.attachments = m_attachments;
    return f;
}

Sources EInvoiceDialog::sources() const
{
    Sources s;
    if (m_data) {
        s.lines = m_data->currentInvoice().items;
        s.settings = m_data->deviceSettings();
    }
    s.numberPrefix = m_numberPrefix;
    s.numberSuffix = m_numberSuffix;
    s.units = m_unitMeasures;
    s.taxRates = m_taxRates;
    return s;
}

QCoro::Task<> EInvoiceDialog::setData()
{
    // One confirmation at a time: a second press while one runs does nothing.
    if (m_confirming)
        co_return;
    QPointer<EInvoiceDialog> self(this);
    m_confirming = true;
    co_await confirmForm();
    if (self)
        m_confirming = false;
}

// The order matters: the field check first, then the tax rates the build depends on, then the
// record with its alerts, the version check and the question. A return before the question leaves
// the bill's lines as they are.
QCoro::Task<> EInvoiceDialog::confirmForm()
{
    QPointer<EInvoiceDialog> self(this);
    if (!validateForm() || !m_data)
        co_return;
    co_await fetchMissingTaxRates();
    if (!self || !m_data)
        co_return;
    const Build built = build(form(), sources());
    // The held record lets a cancelled or failed send be taken up again.
    if (built.record)
        m_data->bill()->setEInvoice(built.record);
    // Alerts are shown one after the other and do not by themselves stop the send; built.sendable
    // decides that afterwards.
    for (const Refusal &refusal : built.alerts) {
        {
        AlertOptions options = alertOn(this, tk("error"));
        co_await showAlertDialog(refusal.text, std::move(options));
    }
        if (!self)
            co_return;
    }
    if (!built.sendable)
        co_return;
    if (!validateForm())
        co_return;
    const bool allowed = co_await checkAppVersionGate(this);
    if (!self || !allowed)
        co_return;
    co_await confirmAndSend(*built.record);
}

// An ordinary invoice is confirmed by its number alone. The other types add their name, and
// prepayments, when given, add two sums: with a total of 1200.00 and one prepayment of 200.00 plus
// 40.00 tax, prepaid is 24000 cents and payable 120000 - 24000 = 96000.
QString EInvoiceDialog::confirmationText(const std::optional<QList<EPrepayment>> &prepayments) const
{
    const QString number = m_numberPrefix + m_fields.value(QStringLiteral("eInvoiceNumber"))->text().trimmed()
                         + m_numberSuffix;
    if (m_documentType == QLatin1String(kInvoice))
        return l10n::tr(QStringLiteral("confirmEInvoice"), {{QStringLiteral("p"), number}});
    const QString typeLabel = tk(isPrepaymentInvoice() ? "eInvoiceTypePrepayment"
                                 : isFinalInvoice()    ? "eInvoiceTypeFinal"
                                                       : "eInvoiceTypeInvoice");
    QString text = l10n::tr(QStringLiteral("confirmEInvoiceDocument"),
                            {{QStringLiteral("t"), typeLabel}, {QStringLiteral("p"), number}});
    if (prepayments) {
        qint64 prepaid = 0;
        for (const EPrepayment &p : *prepayments)
            for (const ETaxSubtotal &s : p.taxSubtotals)
                prepaid += centsOf(s.taxableAmount) + centsOf(s.taxAmount);
        text += u'\n' + tk("eInvoicePrepaid") + QStringLiteral(": ") + centsText(prepaid) + u'\n'
              + tk("eInvoicePayable") + QStringLiteral(": ")
              + centsText(m_totals.grandTotalCents - prepaid);
    }
    return text;
}

// Asks and, on yes, sends while the question stays open. The parameter only supplies the
// prepayments for the text; what is sent is the record held by the bill.
QCoro::Task<> EInvoiceDialog::confirmAndSend(EInvoice record)
{
    QPointer<EInvoiceDialog> self(this);
    YesNoDialog::Options o;
    o.text = confirmationText(record.prepayments);
    o.keepOpenOnConfirm = true;
    QPointer<YesNoDialog> confirmation;
    // confirmation is captured by reference because it is still empty here and gets its dialog
    // below; this coroutine waits on the open question, so the variable is still there when the
    // press comes.
    o.onConfirm = [this, self, &confirmation] {
        if (!self)
            return;
        // The confirmation's buttons are disabled from the first press on.
        startHere([](QPointer<EInvoiceDialog> dialog, QPointer<YesNoDialog> question) -> QCoro::Task<> {
            // Both dialogs come in as parameters, which are copied into the coroutine's frame;
            // captures would die with the temporary lambda at the first suspension.
            if (!dialog)
                co_return;
            // The question closes whether or not the send succeeded; this dialog closes only on
            // success, so after a failure the form is there to confirm again.
            const bool sent = co_await dialog->sendEInvoice();
            if (question)
                question->accept();
            if (sent && dialog)
                dialog->closeAfterSuccess();
        }(self, confirmation));
    };
    confirmation = new YesNoDialog(std::move(o));
    // Neither the user's close nor a tap on the barrier may end the question while a send is
    // running.
    confirmation->setUserClosable(false);
    kit::DialogOptions dialogOptions;
    dialogOptions.barrierDismissible = false;
    co_await kit::openDialog(this, confirmation, dialogOptions);
}

// Returns true when the invoice counts as issued. The held record is copied into the frame first,
// so it stays valid for the whole send.
QCoro::Task<bool> EInvoiceDialog::sendEInvoice()
{
    QPointer<EInvoiceDialog> self(this);
    const std::optional<EInvoice> held = m_data ? m_data->bill()->eInvoice() : std::nullopt;
    if (!held)
        co_return false;
    const e_invoice_send::Outcome outcome =
        co_await LoadingOverlay::of(this).during(e_invoice_send::send(*held));
    using e_invoice_send::Result;
    // An invoice found to be issued after a timeout counts as a success too: the bill is cleared
    // all the same, and an alert tells the user.
    if (outcome.result == Result::sent || outcome.result == Result::issuedAfterTimeout) {
        if (m_data)
            m_data->clearInvoice();
        if (outcome.result == Result::issuedAfterTimeout && self)
            {
        AlertOptions options = alertOn(this, tk("info"));
        co_await showAlertDialog(trP("eInvoiceIssuedAfterTimeout", held->invoiceNumber), std::move(options));
    }
        co_return true;
    }
    if (!self)
        co_return false;
    QString message;
    std::optional<QString> details;
    // The two outcomes after a timeout have texts of their own; any other failure is explained by
    // its error, whose message is used as a translation key and whose details are added only when
    // not empty.
    switch (outcome.result) {
    case Result::notIssued:
        message = trP("eInvoiceNotIssuedAfterTimeout",
                      outcome.last ? outcome.last->invoiceNumber : QString());
        break;
    case Result::unknown:
        message = tk("eInvoiceUnknownAfterTimeout");
        break;
    default:
        message = l10n::tr(outcome.error ? outcome.error->message : QString());
        if (outcome.error && outcome.error->details && !outcome.error->details->isEmpty())
            details = tk("errorDetails") + QLatin1String(": ") + *outcome.error->details;
        break;
    }
    qCWarning(lcEInvoice) << "e-invoice not sent:" << (outcome.error ? outcome.error->message : QString());
    {
        AlertOptions options = alertOn(this, tk("error"), details);
        co_await showAlertDialog(message, std::move(options));
    }
    co_return false;
}

// sent() goes out while the dialog still exists. Window and width are taken before the sheet is
// dismissed; then, in a window under 635 wide, the next layer, the bill panel, is closed too: 600
// closes both, 635 only this one.
void EInvoiceDialog::closeAfterSuccess()
{
    Q_EMIT sent();
    QWidget *window = ModalLayer::windowFor(this);
    const bool narrow = window && window->width() < kBillPanelSheetWidth;
    if (ModalLayer *sheet = ModalLayer::enclosing(this))
        sheet->dismiss();
    if (narrow)
        ModalLayer::closeTopmost(window);
}

// A bill without lines, or no data service, is answered with an alert instead of an empty form.
// Otherwise the task waits for the sheet.
QCoro::Task<> openEInvoiceDialog(QWidget *context, DataService *data)
{
    if (!data || data->currentInvoice().items.isEmpty()) {
        {
        AlertOptions options = alertOn(context, tk("error"));
        co_await showAlertDialog(tk("emptyInvoice"), std::move(options));
    }
        co_return;
    }
    co_await myModal(context, new EInvoiceDialog(data), sheetOptions());
}
