/*
 * Checks a bill against the limits of the fiscal request and turns what it finds into text for the
 * user. validateInvoiceRequest does not stop at the first problem: each failed check adds an entry
 * to a Collector, in the order of the checks. errorResponseToString writes one line per error
 * code, and validateInvoice joins the two steps. No text as the result means that no check failed.
 */
#include "core/rules/invoice_validation.h"

#include "core/localization/localization.h"
#include "core/models/lpfr/status_codes.h"
#include "core/text/money.h"

#include <QSet>

namespace {

// Limits of the fiscal processor's request fields.
constexpr qsizetype kCashierMax = 50;
constexpr qsizetype kBuyerIdMax = 20;
constexpr qsizetype kCostCenterMax = 50;
constexpr qsizetype kInvoiceNumberMax = 60;
constexpr qsizetype kReferentNumberMax = 50;
constexpr qsizetype kGtinMin = 8;
constexpr qsizetype kGtinMax = 14;
constexpr qsizetype kItemNameMax = 2048;
// Both quantity limits have three decimals, so 0.001 is the smallest accepted quantity and 0 is
// refused.
constexpr double kQuantityMin = 0.001;
constexpr double kQuantityMax = 99999999999.999;
constexpr double kUnitPriceMax = 999999999999.99;

// Each call to add makes its own entry, so one property can appear several times. take moves the
// result out and is meant as the last call.
class Collector
{
public:
    void add(const QString &property, QStringView code)
    {
        m_result.addError(ModelState{property, {code.toString()}});
    }
    ErrorResponse take()
    {
        // Gives the caller an empty list instead of an absent one when nothing was added;
        // errorResponseToString returns none for both.
        if (!m_result.modelState)
            m_result.modelState.emplace();
        return std::move(m_result);
    }

private:
    ErrorResponse m_result;
};

// An absent flag passes, since the options are not required.
bool isFlag(const std::optional<qint64> &value)
{
    return !value || *value == 0 || *value == 1;
}

bool hasRepeatedLabel(const QStringList &labels)
{
    QSet<QString> seen;
    for (const QString &label : labels) {
        if (seen.contains(label))
            return true;
        seen.insert(label);
    }
    return false;
}

} // namespace

// Accepts three parts joined by dashes, such as "ABCD1234-EFGH5678-15". The first two are checked
// only for their length of 8, the last must be one or more digits 0 to 9. A further dash makes a
// fourth part and fails.
bool isFiscalReceiptNumber(const QString &number)
{
    const QStringList parts = number.split(u'-');
    if (parts.size() != 3 || parts.at(0).size() != 8 || parts.at(1).size() != 8
        || parts.at(2).isEmpty())
        return false;
    for (const QChar c : parts.at(2))
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

double invoiceLinesSum(const Invoice &invoice)
{
    double sum = 0;
    for (const Item &item : invoice.items)
        sum += item.totalAmount;
    // Sums of doubles carry tiny errors: 0.1 + 0.2 comes out slightly above 0.3. Lines and
    // payments go through the same rounding, so the refund comparison is not decided by such a
    // remainder.
    return bringToDecimals(sum, 2);
}

double invoicePaymentsSum(const Invoice &invoice)
{
    double sum = 0;
    for (const Payment &payment : invoice.payment)
        sum += payment.amount;
    return bringToDecimals(sum, 2);
}

ErrorResponse validateInvoiceRequest(const Invoice &invoice)
{
    Collector errors;
    const bool refund = invoice.transactionType == TransactionType::Refund;
    // Refunds and copies point back to an earlier receipt, so both its number and its date-time
    // become required.
    const bool needsReference = refund || invoice.invoiceType == InvoiceType::Copy;

    if (invoice.cashier && invoice.cashier->size() > kCashierMax)
        errors.add("cashier", status_codes::kInvalidFieldLength);
    // Absent and empty differ throughout these checks: an absent optional field is accepted, an
    // empty one is reported.
    if (invoice.buyerId && invoice.buyerId->isEmpty())
        errors.add("buyerId", status_codes::kInvalidFieldValue);
    if (invoice.buyerId && invoice.buyerId->size() > kBuyerIdMax)
        errors.add("buyerId", status_codes::kInvalidFieldLength);
    if (invoice.buyerCostCenterId && invoice.buyerCostCenterId->isEmpty())
        errors.add("buyerCostCenterId", status_codes::kInvalidFieldValue);
    if (invoice.buyerCostCenterId && invoice.buyerCostCenterId->size() > kCostCenterMax)
        errors.add("buyerCostCenterId", status_codes::kFieldTooLong);
    // A cost center needs a buyer. If the buyer ID is present but empty, it gets this entry in
    // addition to the one for an empty value.
    if (invoice.buyerCostCenterId && !invoice.buyerCostCenterId->isEmpty()
        && (!invoice.buyerId || invoice.buyerId->isEmpty()))
        errors.add("buyerId", status_codes::kFieldRequired);
    if (invoice.invoiceNumber && invoice.invoiceNumber->isEmpty())
        errors.add("invoiceNumber", status_codes::kInvalidFieldValue);
    if (invoice.invoiceNumber && invoice.invoiceNumber->size() > kInvoiceNumberMax)
        errors.add("invoiceNumber", status_codes::kInvalidFieldLength);
    if (invoice.payment.isEmpty())
        errors.add("payment", status_codes::kFieldRequired);
    if (invoice.items.isEmpty())
        errors.add("items", status_codes::kFieldRequired);

    if (const auto &number = invoice.referentDocumentNumber) {
        if (number->size() > kReferentNumberMax)
            errors.add("referentDocumentNumber", status_codes::kInvalidFieldLength);
        // The three tests exclude one another, so a present number gets at most one entry: too
        // long, wrong format or empty. A number of 51 characters is reported for its length only.
        if (!number->isEmpty() && number->size() <= kReferentNumberMax
            && !isFiscalReceiptNumber(*number))
            errors.add("referentDocumentNumber", status_codes::kInvalidDataFormat);
        if (number->isEmpty())
            errors.add("referentDocumentNumber", status_codes::kFieldRequired);
    }
    // Only an absent number is handled here, because an empty one was already reported as required
    // above.
    if (needsReference && !invoice.referentDocumentNumber)
        errors.add("referentDocumentNumber", status_codes::kFieldRequired);
    if (needsReference && !invoice.referentDocumentDT)
        errors.add("referentDocumentDT", status_codes::kFieldRequired);
    // Equal sums pass; a refund may pay back less than its lines add up to, but not more.
    if (refund && invoicePaymentsSum(invoice) > invoiceLinesSum(invoice))
        errors.add("payment", status_codes::kRefundPaymentsTooLarge);

    if (invoice.options && !isFlag(invoice.options->omitTextualRepresentation))
        errors.add("options.omitTextualRepresentation", status_codes::kInvalidFieldValue);
    if (invoice.options && !isFlag(invoice.options->omitQRCodeGen))
        errors.add("options.omitQrCodeGen", status_codes::kInvalidFieldValue);

    for (qsizetype i = 0; i < invoice.payment.size(); ++i) {
        // Written so that a value that is no number fails too.
        if (!(invoice.payment.at(i).amount >= 0))
            errors.add(QStringLiteral("payment[%1].amount").arg(i),
                       status_codes::kInvalidFieldValue);
    }

    for (const Item &item : invoice.items) {
        if (item.gtin && (item.gtin->size() < kGtinMin || item.gtin->size() > kGtinMax))
            errors.add("items[0].gtin", status_codes::kInvalidFieldValue);
        if (item.name.size() > kItemNameMax)
            errors.add("items[0].name", status_codes::kInvalidFieldLength);
        // The range is tested as a whole and negated, because NaN fails every comparison and would
        // slip through separate tests for too small and too large. The unit price below follows
        // the same pattern but allows 0.
        if (!(item.quantity >= kQuantityMin && item.quantity <= kQuantityMax))
            errors.add("items[0].quantity", status_codes::kInvalidFieldValue);
        if (!(item.unitPrice >= 0 && item.unitPrice <= kUnitPriceMax))
            errors.add("items[0].unitPrice", status_codes::kInvalidFieldValue);
        if (item.name.isEmpty())
            errors.add("items[0].name", status_codes::kInvalidFieldValue);
        if (item.labels.isEmpty())
            errors.add("items[0].labels", status_codes::kInvalidTaxLabels);
        // An item without labels cannot also have a repeated one, so at most one label entry is
        // added per item.
        if (hasRepeatedLabel(item.labels))
            errors.add("items[0].labels", status_codes::kInvalidTaxLabels);
    }
    return errors.take();
}

// An entry with several codes gives several lines, each naming the same property.
std::optional<QString> errorResponseToString(const ErrorResponse &errorResponse)
{
    if (!errorResponse.modelState)
        return std::nullopt;
    QStringList lines;
    for (const ModelState &entry : *errorResponse.modelState) {
        for (const QString &code : entry.errors) {
            // The code is part of the translation key, and its description fills the placeholder p
            // of the translated text.
            QString line = l10n::tr(QStringLiteral("printErr") + code,
                                    {{QStringLiteral("p"),
                                      StatusCodes::getDescription(errorResponse, code)}});
            // A middleware entry may name no property; the line then ends with the code's text.
            if (entry.property && !entry.property->isEmpty())
                line += u' ' + l10n::tr(*entry.property);
            lines.append(line);
        }
    }
    // A list without any codes counts as no error, which is how a valid bill yields none.
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

std::optional<QString> validateInvoice(const Invoice &invoice)
{
    return errorResponseToString(validateInvoiceRequest(invoice));
}
