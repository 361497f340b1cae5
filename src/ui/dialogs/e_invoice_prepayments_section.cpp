/*
 * Shows and edits the prepayments deducted on a final invoice, working directly on a list that the
 * caller owns and passes in by pointer. An entry is added either from the invoices found for the
 * buyer's tax ID or by hand; both paths check for a duplicate number before they reach add().
 * Adding, removing and setTotals() lead to rebuild(), which draws one card per entry with one
 * amount field per tax group. Typing in a field writes straight into the shared list and
 * recalculates only the three totals. The adding coroutines can outlive the section, so they check
 * a guarded pointer after waiting and before they touch members again.
 */
#include "ui/dialogs/e_invoice_prepayments_section.h"
#include "ui/utils/theme.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/middleware/pos_mw_e_invoice_send.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/manual_prepayment_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString tk(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// Amounts stay whole cents in the calculations and become a double only here, for display: 12345
// cents is formatted from 123.45.
QString money(qint64 cents)
{
    return getDoubleInPriceFormat(double(cents) / 100.0);
}

// Returns the amount label so that its text can be set later. The labels start without a parent;
// adding the row to a column already installed on a widget gives them one.
QLabel *totalRow(QVBoxLayout *column, const QString &label, const QString &name, bool bold)
{
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(label);
    auto *amount = new QLabel;
    amount->setObjectName(name);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        QFont font = amount->font();
        font.setBold(true);
        amount->setFont(font);
        caption->setFont(font);
    }
    row->addWidget(caption);
    row->addStretch();
    row->addWidget(amount);
    column->addLayout(row);
    return amount;
}

// Coroutine bodies call these rather than spell QStringLiteral, which GCC 12 cannot compile
// inside them.
QString trP(const char *key, const QString &p)
{
    return l10n::tr(QLatin1String(key), {{QStringLiteral("p"), p}});
}

// The order is a contract with addPrepayment(), which takes index 0 as the records and index 1 as
// manual entry.
QList<SelectRow> addChoices()
{
    QList<SelectRow> rows;
    rows.append(SelectRow{tk("eInvoicePrepaymentFromRecords"), std::nullopt});
    rows.append(SelectRow{tk("eInvoicePrepaymentManual"), std::nullopt});
    return rows;
}

// A found prepayment invoice in the list to pick from: its number over its date, total and
// status.
SelectRow foundRow(const EInvoice &invoice)
{
    // An invoice without an issue date is still listed, with "-" in its place; addFromRecords()
    // asks for the date once it is picked.
    const QString date = invoice.issueDate
                             ? invoice.issueDate->dateTime().toString(QStringLiteral("dd.MM.yyyy"))
                             : QStringLiteral("-");
    const QString status = invoice.status ? l10n::tr(*invoice.status) : QString();
    return {invoice.invoiceNumber, date + QStringLiteral(" • ") + getDoubleInPriceFormat(invoice.totalAmount)
                                       + QStringLiteral(" • ") + status};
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

// The entries pointer is stored, not copied, and is dereferenced without a null check, so the list
// must exist before this call and outlive the section.
EInvoicePrepaymentsSection::EInvoicePrepaymentsSection(QList<EInvoicePrepaymentEntry> *entries,
                                                       std::function<QString()> getCustomerTaxId,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_entries(entries)
    , m_getCustomerTaxId(std::move(getCustomerTaxId))
{
    setObjectName(QStringLiteral("eInvoicePrepaymentsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    auto *heading = new QLabel(tk("eInvoicePrepayments"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);
    auto *explanation = new QLabel(tk("eInvoicePrepaymentUsedAmounts"), this);
    explanation->setWordWrap(true);
    QFont small = explanation->font();
    small = theme::scaledFont(small, 0.85);
    explanation->setFont(small);
    column->addWidget(explanation);

    // The cards get a layout of their own, so that rebuild() can empty it without touching the
    // heading, the add button or the totals.
    m_cards = new QVBoxLayout;
    column->addLayout(m_cards);

    auto *addButton = new KitButton(tk("eInvoiceAddPrepayment"), this);
    addButton->setObjectName(QStringLiteral("prepaymentAdd"));
    addButton->setIconName(QStringLiteral("plus"));
    addButton->setMinimumHeight(44);
    connect(addButton, &QPushButton::clicked, this, [this] {
        async::startDetached(addPrepayment(), QStringLiteral("EInvoicePrepaymentsSection"));
    });
    column->addWidget(addButton);

    m_total = totalRow(column, tk("total"), QStringLiteral("prepaymentsTotal"), false);
    m_prepaid = totalRow(column, tk("eInvoicePrepaid"), QStringLiteral("prepaymentsPrepaid"), false);
    m_payable = totalRow(column, tk("eInvoicePayable"), QStringLiteral("prepaymentsPayable"), true);
    // Must come last: rebuild() uses m_cards and ends by writing to the three total labels.
    rebuild();
}

// New totals can bring other tax groups, so the cards are drawn again. Amounts already typed
// survive because they are stored in the entries under the group's key, not in the fields.
void EInvoicePrepaymentsSection::setTotals(EInvoiceTotals totals)
{
    m_totals = std::move(totals);
    rebuild();
}

QCoro::Task<> EInvoicePrepaymentsSection::addPrepayment()
{
    QPointer<EInvoicePrepaymentsSection> self(this);
    // Stays -1 when the sheet closes without a choice, and then neither branch below runs.
    int choice = -1;
    QList<SelectRow> rows = addChoices();
    std::function<void(int)> onRow = [&choice](int index) { choice = index; };
    co_await showSelectRows(this, std::move(rows), std::move(onRow), std::nullopt,
                            tk("eInvoiceAddPrepayment"));
    if (!self)
        co_return;
    if (choice == 0)
        co_await addFromRecords();
    else if (choice == 1)
        co_await addManually();
}

QCoro::Task<> EInvoicePrepaymentsSection::addFromRecords()
{
    QPointer<EInvoicePrepaymentsSection> self(this);
    // A missing callback counts the same as an empty tax ID: the search is not started and the
    // user is told that the ID is required.
    const QString taxId = m_getCustomerTaxId ? m_getCustomerTaxId().trimmed() : QString();
    if (taxId.isEmpty()) {
        {
        AlertOptions options = alertOn(this, tk("error"));
        co_await showAlertDialog(tk("eInvoiceCustomerTaxIdRequired"), std::move(options));
    }
        co_return;
    }
    QList<EInvoice> found;
    // Carries the error text out of the catch block, where co_await is not allowed. Null means no
    // failure, so an exception with an empty message still counts as one.
    QString failure;
    try {
        found = co_await LoadingOverlay::of(this).during(PosMwUtils::findPrepaymentInvoices(taxId));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (!failure.isNull()) {
        {
        AlertOptions options = alertOn(this, tk("error"));
        co_await showAlertDialog(failure, std::move(options));
    }
        co_return;
    }
    const QList<EInvoice> pickable = e_invoice_prepayments::pickablePrepayments(found, *m_entries);
    if (pickable.isEmpty()) {
        {
        AlertOptions options = alertOn(this, tk("info"));
        co_await showAlertDialog(tk("eInvoicePrepaymentNoneFound"), std::move(options));
    }
        co_return;
    }
    // Rows are built in the order of pickable, so the chosen index can be used on that list
    // directly.
    QList<SelectRow> rows;
    for (const EInvoice &invoice : pickable)
        rows.append(foundRow(invoice));
    int chosen = -1;
    std::function<void(int)> onRow = [&chosen](int index) { chosen = index; };
    co_await showSelectRows(this, rows, std::move(onRow), std::nullopt,
                            tk("eInvoicePrepaymentFromRecords"));
    if (!self || chosen < 0)
        co_return;
    const EInvoice &invoice = pickable.at(chosen);
    if (isDuplicate(invoice.invoiceNumber))
        co_return;
    std::optional<EInvoicePrepaymentEntry> entry = e_invoice_prepayments::entryFromFound(invoice);
    if (!entry) {
        // Taking today instead would send a wrong date to the tax authority.
        {
        AlertOptions options = alertOn(this, tk("info"));
        co_await showAlertDialog(trP("eInvoicePrepaymentNoIssueDate", invoice.invoiceNumber), std::move(options));
    }
        if (!self)
            co_return;
        // The known number is passed along, and the answer replaces the missing entry as a whole.
        entry = co_await askManualPrepayment(this, invoice.invoiceNumber);
        if (!self || !entry)
            co_return;
        // This invoice came from the records even though its details were completed by hand, so
        // whatever the manual form set here is overridden. Otherwise its card would be marked as
        // issued outside.
        entry->issuedOutsideSef = false;
        // Checked again because the number now comes from the manual form and need not be the one
        // checked above.
        if (isDuplicate(entry->invoiceNumber))
            co_return;
    }
    add(*entry);
}

QCoro::Task<> EInvoicePrepaymentsSection::addManually()
{
    QPointer<EInvoicePrepaymentsSection> self(this);
    const std::optional<EInvoicePrepaymentEntry> entry = co_await askManualPrepayment(this);
    if (!self || !entry)
        co_return;
    if (isDuplicate(entry->invoiceNumber))
        co_return;
    add(*entry);
}

// Does more than answer: on a match it also opens the alert, without waiting for it to close.
// Callers only have to stop when it returns true.
bool EInvoicePrepaymentsSection::isDuplicate(const QString &number)
{
    if (!e_invoice_prepayments::hasEntryNumbered(*m_entries, number))
        return false;
    async::startDetached(showAlertDialog(l10n::tr(QStringLiteral("eInvoicePrepaymentDuplicate"),
                                                  {{QStringLiteral("p"), number}}),
                                         {.context = this, .title = tk("error")}),
                         QStringLiteral("EInvoicePrepaymentsSection"));
    return true;
}

// Appends without checking the number, so callers run isDuplicate() first.
void EInvoicePrepaymentsSection::add(EInvoicePrepaymentEntry entry)
{
    m_entries->append(std::move(entry));
    rebuild();
}

// The index is the one the card was built with. Cards are numbered only in rebuild(), so a change
// to the list's length or order has to be followed by one.
void EInvoicePrepaymentsSection::remove(int index)
{
    if (index < 0 || index >= m_entries->size())
        return;
    m_entries->removeAt(index);
    // The card's own delete button is still handling its click.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self)
            self->rebuild();
    });
}

void EInvoicePrepaymentsSection::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // Deleting the card later also removes the labels, fields and button parented to it.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_entries->size(); ++i) {
        const EInvoicePrepaymentEntry &entry = m_entries->at(i);
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("prepaymentCard"));
        card->setFrameShape(QFrame::StyledPanel);
        auto *column = new QVBoxLayout(card);
        auto *header = new QHBoxLayout;
        QString title = entry.invoiceNumber + QStringLiteral(" • ")
                      + entry.issueDate.toString(QStringLiteral("dd.MM.yyyy"));
        if (entry.issuedOutsideSef)
            title += QStringLiteral(" • ") + tk("eInvoicePrepaymentOutsideSef");
        auto *titleLabel = new QLabel(title, card);
        titleLabel->setObjectName(QStringLiteral("prepaymentTitle"));
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
        header->addWidget(titleLabel, 1);
        auto *removeButton = new KitButton(QString(), card);
        removeButton->setObjectName(QStringLiteral("prepaymentRemove"));
        removeButton->setKind(KitButton::Kind::Text);
        removeButton->setIconName(QStringLiteral("close"));
        removeButton->setMinimumSize(44, 44);
        connect(removeButton, &QPushButton::clicked, this, [this, i] { remove(i); });
        header->addWidget(removeButton);
        column->addLayout(header);
        // One field per tax group on each card: two groups and three entries give six fields.
        for (const EInvoiceTaxGroup &group : m_totals.groups) {
            const QString key = group.key();
            auto *field = new QLineEdit(card);
            field->setObjectName(QStringLiteral("prepaymentAmount"));
            field->setProperty("groupKey", key);
            field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // A group without a stored amount gives an empty field. The text is set before
            // textChanged is connected, so filling the field does not write back to the entry.
            field->setText(entry.amounts.value(key));
            attachInputFormatters(field, {std::make_shared<DecimalTextInputFormatter>(2)});
            auto *frame = new FieldFrame(field, card);
            frame->setLabel(group.label());
            column->addWidget(frame);
            auto *help = new QLabel(tk("total") + QStringLiteral(": ") + money(group.grossCents), card);
            column->addWidget(help);
            // The field is read rather than the signal's text, which the amount formatter may
            // already have rewritten.
            connect(field, &QLineEdit::textChanged, this, [this, i, key, field] {
                // After a removal the old cards remain until the delayed rebuild, so the index can
                // lie past the end. The entry is looked up anew each time because a reference into
                // the list would not survive changes to it.
                if (i < m_entries->size())
                    (*m_entries)[i].amounts[key] = field->text();
                // Only the totals are refreshed; a full rebuild would replace the field while the
                // user is typing in it.
                refreshTotals();
            });
        }
        m_cards->addWidget(card);
    }
    refreshTotals();
}

// Works from the amounts stored in the entries, not from the fields, so an edit has to be stored
// first. With a total of 120000 cents and 30000 prepaid, the payable amount is 90000 cents,
// formatted from 900.0.
void EInvoicePrepaymentsSection::refreshTotals()
{
    const qint64 prepaid = e_invoice_prepayments::prepaidCents(m_totals, *m_entries);
    m_total->setText(money(m_totals.grandTotalCents));
    m_prepaid->setText(money(prepaid));
    m_payable->setText(money(m_totals.grandTotalCents - prepaid));
}
