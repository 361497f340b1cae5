/*
 * Checks an invoice against the fiscal processor's request rules before it is sent and turns the
 * findings into text. validateInvoiceRequest runs through every rule without stopping at the first
 * failure and collects property and code pairs; errorResponseToString then makes one translated
 * line of each code. validateInvoice chains the two, so a caller gets either the whole text or
 * none. The sums here are rounded to two decimals so that they can be compared directly.
 */
#include "core/utils/invoice_validation.h"

#include "core/localization/localization.h"
#include "core/utils/money.h"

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
constexpr double kQuantityMin = 0.001;
constexpr double kQuantityMax = 99999999999.999;
constexpr double kUnitPriceMax = 999999999999.99;

class Collector
{
public:
    void add(const QString &property, const char *code)
    {
        m_result.addError(ModelState{property, {QString::fromLatin1(code)}});
    }
    // Ends the collecting, since the result is moved out. The model state is filled in even
    // without errors, so a valid invoice gives an empty list and not an absent one.
    ErrorResponse take()
    {
        if (!m_result.modelState)
            m_result.modelState.emplace();
        return std::move(m_result);
    }

private:
    ErrorResponse m_result;
};

// An absent option counts as valid; a present one must be 0 or 1, so 2 or -1 fails.
bool isFlag(const std::optional<qint64> &value)
{
    return !value || *value == 0 || *value == 1;
}

// Stops at the first label met twice: A, B, A is true at the third. The comparison is exact, so
// "a" and "A" are two labels.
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

// Needs exactly three parts split by "-": two of 8 characters, judged by length alone, and a last
// one of digits. "ABCDEFGH-12345678-42" passes; a fourth part or an empty last one fails.
bool isFiscalReceiptNumber(const QString &number)
{
    const QStringList parts = number.split(u'-');
    if (parts.size() != 3 || parts.at(0).size() != 8 || parts.at(1).size() != 8
        || parts.at(2).isEmpty())
        return false;
    // The range test admits ASCII digits only, where QChar::isDigit would also take digits of
    // other scripts.
    for (const QChar c : parts.at(2))
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Rounds once, after adding, so fractions below a cent in single lines still count: two lines of
// 0.004 give 0.01, not 0.
double invoiceLinesSum(const Invoice &invoice)
{
    double sum = 0;
    for (const Item &item : invoice.items)
        sum += item.totalAmount;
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
    // A copy and a refund both refer to an earlier receipt, so they need its number and its time.
    const bool needsReference = refund || invoice.invoiceType == InvoiceType::Copy;

    if (invoice.cashier && invoice.cashier->size() > kCashierMax)
        errors.add("cashier", "2803");
    if (invoice.buyerId && invoice.buyerId->isEmpty())
        errors.add("buyerId", "2805");
    if (invoice.buyerId && invoice.buyerId->size() > kBuyerIdMax)
        errors.add("buyerId", "2803");
    if (invoice.buyerCostCenterId && invoice.buyerCostCenterId->isEmpty())
        errors.add("buyerCostCenterId", "2805");
    if (invoice.buyerCostCenterId && invoice.buyerCostCenterId->size() > kCostCenterMax)
        errors.add("buyerCostCenterId", "2801");
    // The error goes to buyerId, the field to be filled in. A present but empty buyerId therefore
    // gets 2805 from above and 2800 here.
    if (invoice.buyerCostCenterId && !invoice.buyerCostCenterId->isEmpty()
        && (!invoice.buyerId || invoice.buyerId->isEmpty()))
        errors.add("buyerId", "2800");
    if (invoice.invoiceNumber && invoice.invoiceNumber->isEmpty())
        errors.add("invoiceNumber", "2805");
    if (invoice.invoiceNumber && invoice.invoiceNumber->size() > kInvoiceNumberMax)
        errors.add("invoiceNumber", "2803");
    if (invoice.payment.isEmpty())
        errors.add("payment", "2800");
    if (invoice.items.isEmpty())
        errors.add("items", "2800");

    // The three tests exclude each other, so a present number gets one code at most: over 50
    // characters 2803, a wrong form 2806, empty 2800. They apply to every invoice, needed
    // reference or not.
    if (const auto &number = invoice.referentDocumentNumber) {
        if (number->size() > kReferentNumberMax)
            errors.add("referentDocumentNumber", "2803");
        if (!number->isEmpty() && number->size() <= kReferentNumberMax
            && !isFiscalReceiptNumber(*number))
            errors.add("referentDocumentNumber", "2806");
        if (number->isEmpty())
            errors.add("referentDocumentNumber", "2800");
    }
    if (needsReference && !invoice.referentDocumentNumber)
        errors.add("referentDocumentNumber", "2800");
    if (needsReference && !invoice.referentDocumentDT)
        errors.add("referentDocumentDT", "2800");
    // Both sides are already rounded, so binary noise raises no error: payments of 0.1 and 0.2
    // against a line of 0.3 compare as 0.3 and 0.3.
    if (refund && invoicePaymentsSum(invoice) > invoiceLinesSum(invoice))
        errors.add("payment", "3100");

    if (invoice.options && !isFlag(invoice.options->omitTextualRepresentation))
        errors.add("options.omitTextualRepresentation", "2805");
    if (invoice.options && !isFlag(invoice.options->omitQRCodeGen))
        errors.add("options.omitQrCodeGen", "2805");

    for (qsizetype i = 0; i < invoice.payment.size(); ++i) {
        // Written so that a value that is no number fails too.
        if (!(invoice.payment.at(i).amount >= 0))
            errors.add(QStringLiteral("payment[%1].amount").arg(i), "2805");
    }

    for (const Item &item : invoice.items) {
        if (item.gtin && (item.gtin->size() < kGtinMin || item.gtin->size() > kGtinMax))
            errors.add("items[0].gtin", "2805");
        if (item.name.size() > kItemNameMax)
            errors.add("items[0].name", "2803");
        // Negated like the payment test, so that NaN, which fails both comparisons, is refused as
        // well. The limits themselves are allowed.
        if (!(item.quantity >= kQuantityMin && item.quantity <= kQuantityMax))
            errors.add("items[0].quantity", "2805");
        if (!(item.unitPrice >= 0 && item.unitPrice <= kUnitPriceMax))
            errors.add("items[0].unitPrice", "2805");
        if (item.name.isEmpty())
            errors.add("items[0].name", "2805");
        if (item.labels.isEmpty())
            errors.add("items[0].labels", "2310");
        // An empty list repeats nothing, so one item never gets 2310 from both label tests.
        if (hasRepeatedLabel(item.labels))
            errors.add("items[0].labels", "2310");
    }
    return errors.take();
}

std::optional<QString> errorResponseToString(const ErrorResponse &errorResponse)
{
    if (!errorResponse.modelState)
        return std::nullopt;
    QStringList lines;
    for (const ModelState &entry : *errorResponse.modelState) {
        for (const QString &code : entry.errors) {
            // The code picks the translation key, 2805 giving "printErr2805", and its description
            // fills the placeholder p.
            QString line = l10n::tr(QStringLiteral("printErr") + code,
                                    {{QStringLiteral("p"),
                                      StatusCodes::getDescription(errorResponse, code)}});
            // A middleware entry may name no property; the line then ends with the code's text.
            if (entry.property && !entry.property->isEmpty())
                line += u' ' + l10n::tr(*entry.property);
            lines.append(line);
        }
    }
    // Covers a model state that is present but without codes, which is what a valid invoice
    // yields.
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

std::optional<QString> validateInvoice(const Invoice &invoice)
{
    return errorResponseToString(validateInvoiceRequest(invoice));
}
