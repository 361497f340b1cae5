/*
 * Derives the header's offered types, the menu entries and the discount field's texts from a
 * HeaderState or the field's text, keeping no state of its own. The fiscal type offers pass
 * through two filters: the terminal's allowed list and the cashier's rights, the latter through
 * hasRight. The discount functions read the text through discountValue, so the buttons and the
 * final acceptance agree on what a text means.
 */
#include "core/rules/bill_header_rules.h"

#include "core/text/number_texts.h"

#include <stdexcept>

namespace bill_header {
namespace {

// A broken stored list of allowed types offers the bill's own type alone rather than
// failing the whole header.
QList<int> allowedOrCurrent(const std::function<QList<int>()> &ask, int current)
{
    // Without a callback there is no list to consult, so the current type remains the one choice.
    if (!ask)
        return {current};
    try {
        return ask();
    } catch (const std::invalid_argument &) {
        return {current};
    }
}

bool hasRight(const HeaderState &state, const QString &right)
{
    // The callback is tested before it is called, since calling an empty std::function throws.
    return state.signedIn && state.hasInvoiceRight && state.hasInvoiceRight(right);
}

} // namespace

bool eInvoiceOnly(const HeaderState &state)
{
    if (!state.hasEfakturaAndApi)
        return false;
    return !state.allowedPaymentTypes || state.allowedPaymentTypes->isEmpty();
}

bool offersFiscalTypes(const HeaderState &state)
{
    return !eInvoiceOnly(state) && hasRight(state, QStringLiteral("invoiceCreate"));
}

QStringList offeredInvoiceTypes(const HeaderState &state)
{
    QStringList offered;
    if (offersFiscalTypes(state)) {
        const QList<int> allowed = allowedOrCurrent(state.allowedInvoiceTypes, getInt(state.invoiceType));
        // Walking the full type list fixes the order shown, whatever order the allowed list has.
        for (InvoiceType type : allInvoiceTypes()) {
            const QString name = toShortStringLast(type);
            if (allowed.contains(getInt(type)) && hasRight(state, name))
                offered.append(name);
        }
    }
    // This stands outside the block above so that an e-invoice-only register can still offer its
    // one choice.
    if (state.hasEfakturaAndApi && hasRight(state, kEInvoice))
        offered.append(kEInvoice);
    return offered;
}

std::optional<QString> shownInvoiceType(const HeaderState &state)
{
    if (state.eInvoiceMode)
        return kEInvoice;
    if (eInvoiceOnly(state))
        return std::nullopt;
    return toShortStringLast(state.invoiceType);
}

QList<TransactionType> offeredTransactionTypes(const HeaderState &state)
{
    QList<TransactionType> offered;
    if (state.eInvoiceMode)
        return offered;
    const QList<int> allowed = allowedOrCurrent(state.allowedTransactionTypes, getInt(state.transactionType));
    for (TransactionType type : allTransactionTypes()) {
        if (!allowed.contains(getInt(type)))
            continue;
        // Only a signed-in cashier's rights narrow the transaction types.
        if (state.signedIn && !hasRight(state, toShortStringLast(type)))
            continue;
        offered.append(type);
    }
    return offered;
}

QStringList detailsMenuEntries(const HeaderState &state)
{
    const bool readOnly = state.readOnly;
    const bool refund = state.transactionType == TransactionType::Refund;
    QStringList entries{QStringLiteral("invoiceDetails")};

    bool final = false;
    switch (state.invoiceType) {
    case InvoiceType::Normal:
        // A read-only Normal bill gets the entry only if finalInvoice is set; a refund is ruled
        // out further down.
        final = !readOnly || state.finalInvoice;
        break;
    case InvoiceType::Copy:
    case InvoiceType::Training:
        final = true;
        break;
    case InvoiceType::Proforma:
    case InvoiceType::Advance:
        break;
    }
    if (final && !refund)
        entries.append(QStringLiteral("finalInvoice"));
    if (!readOnly && !refund && hasRight(state, QStringLiteral("discount")))
        entries.append(QStringLiteral("discount"));
    if (!readOnly)
        entries.append(QStringLiteral("selectBuyer"));
    if (hasRight(state, QStringLiteral("order")) && state.hasLines)
        entries.append(QStringLiteral("order"));
    if (state.canRequestInvoiceEdit)
        entries.append(QStringLiteral("editInvoice"));
    return entries;
}

std::optional<double> discountValue(const QString &text)
{
    // Empty counts as 0 so that the plus button can start from a blank field and reach 1.
    if (backToDouble(text.trimmed()).isEmpty())
        return 0.0;
    return readShownNumber(text);
}

QString discountPlus(const QString &text)
{
    const std::optional<double> value = discountValue(text);
    // From 99 up a step would reach 100, which acceptedDiscount refuses; 98.5 still becomes 99.5.
    if (!value || *value >= 99)
        return text;
    return getDoubleInPriceFormat(*value + 1);
}

QString discountMinus(const QString &text)
{
    const std::optional<double> value = discountValue(text);
    // A step from below 1 would go negative, so 0.5 stays.
    if (!value || *value < 1)
        return text;
    return getDoubleInPriceFormat(*value - 1);
}

std::optional<double> acceptedDiscount(const QString &text)
{
    // Emptiness is tested first because discountValue would turn it into 0, and 0 is an accepted
    // discount.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = discountValue(text);
    if (!value || *value < 0 || *value >= 100)
        return std::nullopt;
    return QString::number(*value, 'f', 2).toDouble();
}

} // namespace bill_header
