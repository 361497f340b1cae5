/*
 * Works out what the bill header and its menu offer by combining three sources: the device
 * settings, the signed-in cashier's rights and the state of the current bill. Nothing is cached,
 * so each call reflects the state at that moment. The e-invoice-only test comes first for the
 * fiscal types, and the type lists then pass through the allowed numbers and the cashier's rights.
 * The discount functions are separate and work on the field's text alone, all reading it through
 * discountValue.
 */
#include "core/utils/bill_header_rules.h"

#include "core/services/data_service.h"
#include "core/services/preference_keys.h"
#include "core/utils/builders.h"

#include <stdexcept>

namespace bill_header {
namespace {

const QString kInvoiceRights = QStringLiteral("invoice");

// A broken stored list of allowed types offers the bill's own type alone rather than
// failing the whole header.
template<typename Ask>
QList<int> allowedOrCurrent(Ask ask, int current)
{
    // Only std::invalid_argument is caught; any other exception still reaches the caller.
    try {
        return ask();
    } catch (const std::invalid_argument &) {
        return {current};
    }
}

bool isSignedIn(const DataService &data)
{
    return data.cashier().has_value();
}

} // namespace

bool eInvoiceOnly(const DataService &data)
{
    if (!data.hasEfakturaAndApi())
        return false;
    // An absent list and an empty one mean the same here: no payment type is allowed.
    const std::optional<QStringList> allowed = mw_settings::kAllowedPaymentTypes.get(data.deviceSettings());
    return !allowed || allowed->isEmpty();
}

bool offersFiscalTypes(const DataService &data)
{
    return !eInvoiceOnly(data) && isSignedIn(data)
           && data.cashierHasRights(kInvoiceRights, QStringLiteral("invoiceCreate"));
}

// The short name of a type serves both as the choice returned and as the right looked up, so the
// two must stay equal.
QStringList offeredInvoiceTypes(const DataService &data)
{
    QStringList offered;
    if (offersFiscalTypes(data)) {
        const QList<int> allowed = allowedOrCurrent(
            [&] { return data.getAllowedInvoiceTypes(true); },
            getInt(data.currentInvoice().invoiceType));
        for (InvoiceType type : allInvoiceTypes()) {
            const QString name = toShortStringLast(type);
            if (allowed.contains(getInt(type)) && data.cashierHasRights(kInvoiceRights, name))
                offered.append(name);
        }
    }
    // Tested apart from the fiscal types, so a cashier without "invoiceCreate" can still be
    // offered the e-invoice alone.
    if (data.hasEfakturaAndApi() && isSignedIn(data)
        && data.cashierHasRights(kInvoiceRights, kEInvoice))
        offered.append(kEInvoice);
    return offered;
}

std::optional<QString> shownInvoiceType(const DataService &data)
{
    // The mode is tested before the register's restriction, so an e-invoice-only register still
    // shows "eInvoice" once its bill is in that mode.
    if (data.bill()->eInvoiceMode())
        return kEInvoice;
    if (eInvoiceOnly(data))
        return std::nullopt;
    return toShortStringLast(data.currentInvoice().invoiceType);
}

QList<TransactionType> offeredTransactionTypes(const DataService &data)
{
    QList<TransactionType> offered;
    if (data.bill()->eInvoiceMode())
        return offered;
    const QList<int> allowed = allowedOrCurrent(
        [&] { return data.getAllowedTransactionTypes(true); },
        getInt(data.currentInvoice().transactionType));
    for (TransactionType type : allTransactionTypes()) {
        if (!allowed.contains(getInt(type)))
            continue;
        // Only a signed-in cashier's rights narrow the transaction types.
        if (isSignedIn(data) && !data.cashierHasRights(kInvoiceRights, toShortStringLast(type)))
            continue;
        offered.append(type);
    }
    return offered;
}

QStringList detailsMenuEntries(const DataService &data)
{
    const Invoice &bill = data.currentInvoice();
    const bool readOnly = data.bill()->readOnly();
    const bool refund = bill.transactionType == TransactionType::Refund;
    QStringList entries{QStringLiteral("invoiceDetails")};

    // A normal bill gets the entry while it is editable, or when read-only if finalInvoice()
    // holds. Copy and training bills get it either way, proforma and advance bills never. A refund
    // drops it whatever the type.
    bool final = false;
    switch (bill.invoiceType) {
    case InvoiceType::Normal:
        final = !readOnly || data.bill()->finalInvoice();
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
    // The discount changes the bill, so it needs an editable sale as well as the right;
    // "selectBuyer" below needs only an editable bill.
    if (!readOnly && !refund && isSignedIn(data)
        && data.cashierHasRights(kInvoiceRights, QStringLiteral("discount")))
        entries.append(QStringLiteral("discount"));
    if (!readOnly)
        entries.append(QStringLiteral("selectBuyer"));
    if (isSignedIn(data) && data.cashierHasRights(kInvoiceRights, QStringLiteral("order"))
        && !bill.items.isEmpty())
        entries.append(QStringLiteral("order"));
    if (data.canRequestInvoiceEdit())
        entries.append(QStringLiteral("editInvoice"));
    return entries;
}

std::optional<double> discountValue(const QString &text)
{
    // Grouping dots go and the comma becomes the decimal point: "1.234,50" is read as 1234.5.
    const QString plain = backToDouble(text.trimmed());
    if (plain.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// An empty field counts as 0 and becomes "1,00"; "98,50" becomes "99,50", while "99,00" stays,
// since one more would reach 100.
QString discountPlus(const QString &text)
{
    const std::optional<double> value = discountValue(text);
    if (!value || *value >= 99)
        return text;
    return getDoubleInPriceFormat(*value + 1);
}

QString discountMinus(const QString &text)
{
    const std::optional<double> value = discountValue(text);
    // Stopping below 1 keeps the result from going negative: "1,00" becomes "0,00", but "0,50"
    // stays.
    if (!value || *value < 1)
        return text;
    return getDoubleInPriceFormat(*value - 1);
}

std::optional<double> acceptedDiscount(const QString &text)
{
    // Needed before discountValue, which would turn an empty text into 0 and so into a discount to
    // apply.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = discountValue(text);
    if (!value || *value < 0 || *value >= 100)
        return std::nullopt;
    // Going through text with two decimals rounds the number: 12,346 gives 12.35.
    return QString::number(*value, 'f', 2).toDouble();
}

} // namespace bill_header
