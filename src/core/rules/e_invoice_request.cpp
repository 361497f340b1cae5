/*
 * Turns a confirmed form and the bill's lines into one e-invoice record, or into the alerts that
 * say why not. Steps that can fail return either their result or a Refusal, and build runs them in
 * a fixed order: supplier, lines, advance or prepayments, dates, then the record. The lines always
 * come first as full items, since the tax groups that advances and prepayments are checked against
 * are computed from them. Amounts are compared and split as whole cents and become doubles only
 * when they are written into an item or a subtotal.
 */
#include "core/rules/e_invoice_request.h"

#include "core/localization/localization.h"
#include "core/prefs/preference_keys.h"

#include <QDate>

namespace e_invoice_request {

namespace {

double cents(qint64 value)
{
    return static_cast<double>(value) / 100.0;
}

bool isType(const Form &form, const char *type)
{
    return form.documentType == QLatin1String(type);
}

// On failure fills refusal and returns nothing; on success leaves refusal untouched, so the caller
// must pass it in empty. A day that does not exist, such as 31.02.2025, is refused like any other
// unreadable text, and the message quotes the text as typed, blanks included.
std::optional<Timestamp> readDate(const QString &text, const QString &fieldKey,
                                  std::optional<Refusal> &refusal)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid()) {
        refusal = Refusal{l10n::tr(QStringLiteral("eInvoiceDateUnreadable"),
                                   {{QStringLiteral("p"), l10n::tr(fieldKey)},
                                    {QStringLiteral("t"), text}})};
        return std::nullopt;
    }
    return Timestamp(date.startOfDay());
}

} // namespace

// Flattens the categories of the current group into one list. A group without categories gives an
// empty list rather than none; percentFor finds no rate in either case.
std::optional<QList<TaxRate>> currentTaxRates(const std::optional<Status> &status)
{
    if (!status || !status->currentTaxRates)
        return std::nullopt;
    QList<TaxRate> rates;
    for (const TaxCategory &category : status->currentTaxRates->taxCategories)
        rates.append(category.taxRates);
    return rates;
}

// Only the company name decides whether there is a supplier. A missing registration or tax id
// becomes an empty text, while the other fields stay unset when the settings lack them.
std::optional<Stakeholder> supplierFrom(const std::optional<Json> &settings)
{
    if (!settings || !settings->is_object())
        return std::nullopt;
    const std::optional<QString> name = mw_settings::kEFakturaCompanyName.get(settings);
    if (!name)
        return std::nullopt;
    Stakeholder supplier;
    supplier.name = *name;
    supplier.city = mw_settings::kEFakturaCompanyCity.get(settings);
    supplier.email = mw_settings::kEFakturaCompanyEMail.get(settings);
    supplier.registrationId = mw_settings::kEFakturaCompanyRegistrationId.get(settings).value_or(QString());
    supplier.taxId = mw_settings::kEFakturaCompanyTaxId.get(settings).value_or(QString());
    supplier.address = mw_settings::kEFakturaCompanyAddress.get(settings);
    supplier.phone = mw_settings::kEFakturaCompanyPhone.get(settings);
    supplier.bankAccount = mw_settings::kEFakturaCompanyBankAccount.get(settings);
    return supplier;
}

// Further labels of the line are ignored, and if two rates carry the same label the earlier one in
// the list wins.
std::optional<double> percentFor(const QStringList &labels,
                                 const std::optional<QList<TaxRate>> &taxRates)
{
    if (labels.isEmpty() || !taxRates)
        return std::nullopt;
    for (const TaxRate &rate : *taxRates)
        if (rate.label == labels.first())
            return rate.rate;
    return std::nullopt;
}

// With the unit "kg", "Apples /kg" and "Apples/kg" both become "Apples". The search starts at the
// second character, so a "/" that opens the name is not taken for the ending.
QString nameWithoutUnit(const Item &line)
{
    if (!line.uom || line.uom->isEmpty())
        return line.name;
    const QString ending = u'/' + *line.uom;
    const qsizetype at = line.name.indexOf(ending, 1);
    if (at < 0)
        return line.name;
    // Cut at the blank before the ending; a name without that blank is cut at the "/".
    qsizetype cut = at;
    if (cut > 0 && line.name.at(cut - 1) == u' ')
        --cut;
    QString name = line.name.left(cut);
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name;
}

// All or nothing: the first line without a tax category, a known rate or a unit code discards the
// items collected so far. Its name goes into the message so that the cashier can find the article.
std::variant<QList<EItem>, Refusal> itemsFrom(const Sources &sources)
{
    QList<EItem> items;
    for (const Item &line : sources.lines) {
        if (!line.taxCategory || line.taxCategory->isEmpty())
            return Refusal{l10n::tr(QStringLiteral("eInvoice_articlesConfigErr"),
                                    {{QStringLiteral("p"), line.name}})};
        const std::optional<double> percent = percentFor(line.labels, sources.taxRates);
        if (!percent)
            return Refusal{l10n::tr(QStringLiteral("eInvoice_articlesConfigErr"),
                                    {{QStringLiteral("p"), line.name}})};
        // Without a list of units no code can be found, so the line is refused just as one with an
        // unknown unit is.
        const std::optional<QString> unitCode =
            sources.units ? unitCodeFor(*sources.units, line.uom) : std::nullopt;
        if (!unitCode || unitCode->isEmpty())
            return Refusal{l10n::tr(QStringLiteral("eInvoice_articlesUnitConfigErr"),
                                    {{QStringLiteral("p"), line.name}})};
        EItem item;
        item.name = nameWithoutUnit(line);
        item.taxCategory = *line.taxCategory;
        item.taxPercent = *percent;
        item.totalAmount = line.totalAmount;
        item.unitCode = *unitCode;
        item.unitPrice = line.unitPrice;
        item.quantity = line.quantity;
        item.taxExemptionReasonCode = line.taxReason;
        item.discount = line.discount;
        item.discountAmount = line.discountAmount;
        item.externalId = line.externalId;
        items.append(item);
    }
    return items;
}

// Skips a line that itemsFrom would refuse for its category or rate, so totals can be shown while
// the bill is still incomplete. The full name and the plain unit text are kept, and an unknown
// unit does not exclude a line here.
QList<EItem> itemsForTotals(const Sources &sources)
{
    QList<EItem> items;
    for (const Item &line : sources.lines) {
        if (!line.taxCategory || line.taxCategory->isEmpty() || line.labels.isEmpty())
            continue;
        const std::optional<double> percent = percentFor(line.labels, sources.taxRates);
        if (!percent)
            continue;
        EItem item;
        item.name = line.name;
        item.taxCategory = *line.taxCategory;
        item.taxPercent = *percent;
        item.totalAmount = line.totalAmount;
        item.unitCode = line.uom.value_or(QString());
        item.unitPrice = line.unitPrice;
        item.quantity = line.quantity;
        item.taxExemptionReasonCode = line.taxReason;
        item.discount = line.discount;
        item.discountAmount = line.discountAmount;
        items.append(item);
    }
    return items;
}

// Each typed amount is tax inclusive and is checked against its group's gross: with a gross of
// 12000 cents, "120,00" passes and "120,01" is refused. A group with no amount, or one that reads
// as 0, gives no line; if no group gives one, the whole advance is refused.
std::variant<QList<EItem>, Refusal> advanceItems(const EInvoiceTotals &totals, const Form &form)
{
    QList<EItem> items;
    const QString name = l10n::tr(QStringLiteral("Advance")) + QStringLiteral(": ")
                       + form.prepaymentBasis.trimmed();
    for (const EInvoiceTaxGroup &group : totals.groups) {
        const qint64 amount = parsePriceCents(form.advanceAmounts.value(group.key()));
        if (amount == 0)
            continue;
        if (amount > group.grossCents)
            return Refusal{l10n::tr(QStringLiteral("advancesItemAmountWarn"),
                                    {{QStringLiteral("p"), group.label()}})};
        EItem item;
        item.name = name;
        item.taxCategory = group.taxCategory;
        item.taxPercent = group.taxPercent;
        item.totalAmount = cents(amount);
        // The advance counts as one piece, so quantity 1 times the unit price equals the total.
        item.unitCode = QString::fromLatin1(kPieceUnitCode);
        item.unitPrice = cents(amount);
        item.quantity = 1;
        item.taxExemptionReasonCode = group.taxExemptionReasonCode;
        items.append(item);
    }
    if (items.isEmpty())
        return Refusal{l10n::tr(QStringLiteral("advancesAmountsZero"))};
    return items;
}

// Checks each entry by itself first, then each group across the entries. An entry whose amounts
// all belong to groups the invoice no longer has totals 0 and is refused, because only the current
// keys are summed.
std::variant<QList<EPrepayment>, Refusal> prepaymentsFrom(const EInvoiceTotals &totals,
                                                          const QList<EInvoicePrepaymentEntry> &entries)
{
    if (entries.isEmpty())
        return Refusal{l10n::tr(QStringLiteral("eInvoicePrepaymentRequired"))};
    const QStringList keys = e_invoice_prepayments::groupKeys(totals);
    for (const EInvoicePrepaymentEntry &entry : entries)
        if (entry.totalCents(keys) == 0)
            return Refusal{l10n::tr(QStringLiteral("eInvoicePrepaymentEmpty"),
                                    {{QStringLiteral("p"), entry.invoiceNumber}})};
    // The records are created before the groups are walked, in entry order, so that index i means
    // the same entry in entries, used, parts and result.
    QList<EPrepayment> result;
    for (const EInvoicePrepaymentEntry &entry : entries) {
        EPrepayment prepayment;
        prepayment.invoiceNumber = entry.invoiceNumber;
        prepayment.issueDate = Timestamp(entry.issueDate);
        prepayment.issuedOutsideSef = entry.issuedOutsideSef;
        result.append(prepayment);
    }
    for (const EInvoiceTaxGroup &group : totals.groups) {
        QList<qint64> used;
        qint64 sum = 0;
        for (const EInvoicePrepaymentEntry &entry : entries) {
            used.append(entry.usedCents(group.key()));
            sum += used.back();
        }
        // The limit is the larger of the two, as gross and net plus tax can differ by rounding:
        // with a gross of 12000 and 9999 + 2000 = 11999, a use of 12000 still passes.
        if (sum > std::max(group.grossCents, group.netCents + group.taxCents))
            return Refusal{l10n::tr(QStringLiteral("eInvoicePrepaymentUsedTooHigh"),
                                    {{QStringLiteral("p"), group.label()}})};
        const QList<EInvoiceAmountSplit> parts = group.split(used);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // An entry that uses nothing of this group gets no subtotal for it.
            if (parts[i].taxableCents + parts[i].taxCents == 0)
                continue;
            result[i].taxSubtotals.append({group.taxCategory, group.taxPercent,
                                           cents(parts[i].taxableCents), cents(parts[i].taxCents)});
        }
    }
    return result;
}

// A missing supplier, a refused advance or prepayment and an unreadable date each end the build
// without a record. A refused line does not: the build goes on with no items, so the cashier sees
// that alert and later the one about missing items, and a record is still held.
Build build(const Form &form, const Sources &sources)
{
    Build out;
    const std::optional<Stakeholder> supplier = supplierFrom(sources.settings);
    if (!supplier) {
        out.alerts.append({l10n::tr(QStringLiteral("eInvoice_supplierUndefined"))});
        return out;
    }
    QList<EItem> items;
    auto lines = itemsFrom(sources);
    if (auto *refusal = std::get_if<Refusal>(&lines))
        out.alerts.append(*refusal); // the list then counts as empty
    else
        items = std::get<QList<EItem>>(lines);

    std::optional<QList<EPrepayment>> prepayments;
    if (!items.isEmpty() && (isType(form, kPrepaymentInvoice) || isType(form, kFinalInvoice))) {
        // The totals must come from the full lines, before a prepayment invoice replaces them with
        // its advance lines. A final invoice keeps the full lines and carries its prepayments
        // beside them.
        const EInvoiceTotals totals = computeEInvoiceTotals(items);
        if (isType(form, kPrepaymentInvoice)) {
            auto advance = advanceItems(totals, form);
            if (auto *refusal = std::get_if<Refusal>(&advance)) {
                out.alerts.append(*refusal);
                return out;
            }
            items = std::get<QList<EItem>>(advance);
        } else {
            auto used = prepaymentsFrom(totals, form.prepayments);
            if (auto *refusal = std::get_if<Refusal>(&used)) {
                out.alerts.append(*refusal);
                return out;
            }
            prepayments = std::get<QList<EPrepayment>>(used);
        }
    }
    // A final invoice always carries the key, even when the lines failed.
    if (isType(form, kFinalInvoice) && !prepayments)
        prepayments = QList<EPrepayment>();

    // Shared by both dates. A bad delivery date returns before the due date is read, so at most
    // one date alert appears.
    std::optional<Refusal> dateRefusal;
    std::optional<Timestamp> delivery;
    // A prepayment invoice has no delivery date: the field is not read, and whatever it holds
    // cannot cause a refusal.
    if (!isType(form, kPrepaymentInvoice)) {
        delivery = readDate(form.deliveryDate, QStringLiteral("eInvoiceActualDeliveryDate"),
                            dateRefusal);
        if (dateRefusal) {
            out.alerts.append(*dateRefusal);
            return out;
        }
    }
    const std::optional<Timestamp> due =
        readDate(form.dueDate, QStringLiteral("eInvoiceDueDate"), dateRefusal);
    if (dateRefusal) {
        out.alerts.append(*dateRefusal);
        return out;
    }

    EInvoice record;
    record.supplier = *supplier;
    record.customer.name = form.buyerName.trimmed();
    record.customer.city = form.buyerCity.trimmed();
    record.customer.email = form.buyerEmail.trimmed();
    record.customer.registrationId = form.buyerRegistrationId.trimmed();
    record.customer.taxId = form.buyerTaxId.trimmed();
    record.customer.address = form.buyerAddress.trimmed();
    record.customer.phone = form.buyerPhone.trimmed();
    // Only the typed part is trimmed; prefix and suffix are added as configured. The form must
    // hold the bare number, or they would appear twice.
    record.invoiceNumber = sources.numberPrefix + form.number.trimmed() + sources.numberSuffix;
    // The type is the same for all three kinds; documentType below tells them apart.
    record.type = QString::fromLatin1(kInvoice);
    record.actualDeliveryDate = delivery;
    record.paymentDueDate = due;
    record.invoicePeriodCode = form.periodCode;
    record.note = form.note.trimmed();
    record.buyerReference = form.buyerReference.trimmed();
    record.orderReference = form.orderReference.trimmed();
    record.contractDocumentReference = form.contractReference.trimmed();
    record.payeeFinancialAccount = supplier->bankAccount;
    record.items = items;
    record.sendToCir = form.sendToCir;
    const QString document = l10n::tr(QStringLiteral("document"));
    for (qsizetype i = 0; i < form.attachments.size(); ++i)
        record.attachments.append({document + u' ' + QString::number(i + 1), form.attachments[i]});
    record.documentType = form.documentType;
    if (isType(form, kFinalInvoice))
        record.prepayments = prepayments;
    // Set before the check for items, so that a record without items is still held, though not
    // sendable.
    out.record = record;
    if (items.isEmpty()) {
        out.alerts.append({l10n::tr(QStringLiteral("eInvoice_noItems"))});
        return out;
    }
    out.sendable = true;
    return out;
}

// Takes off each at most once, the suffix from what the prefix left: "A-17-24" with "A-" and "-24"
// gives "17". A number without them comes back unchanged.
QString removePrefixAndSuffix(const QString &number, const QString &prefix, const QString &suffix)
{
    QString text = number;
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text = text.mid(prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text;
}

} // namespace e_invoice_request
