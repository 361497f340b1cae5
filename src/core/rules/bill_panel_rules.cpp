/*
 * Answers display questions for the bill panel from plain values, with no state between calls.
 * highlightedShortcut maps a bill's payments to a shortcut and shortcutPaymentType maps a shortcut
 * back to a payment type, so the two switches must be changed together.
 */
#include "core/rules/bill_panel_rules.h"

namespace bill_panel_rules {

bool switchesToEInvoiceMode(bool hasEfakturaAndApi, const std::optional<QStringList> &allowedPaymentTypes,
                            bool cashierSignedIn, bool cashierMayCreateInvoice)
{
    if (!hasEfakturaAndApi)
        return false;
    const bool noPaymentType = !allowedPaymentTypes || allowedPaymentTypes->isEmpty();
    // One reason is enough, so with nobody signed in the panel switches even if payment types are
    // allowed.
    return noPaymentType || !cashierSignedIn || !cashierMayCreateInvoice;
}

bool discountColumnAllowed(double defaultDiscount, bool discountOnItemEnabled, bool cashierHasDiscountRight)
{
    // A default discount shows the column even for a cashier without the discount right.
    return defaultDiscount > 0 || (discountOnItemEnabled && cashierHasDiscountRight);
}

bool shortcutRowShown(bool eInvoiceMode, bool shortcutsEnabled, InvoiceType invoiceType)
{
    return !eInvoiceMode && shortcutsEnabled && invoiceType != InvoiceType::Proforma;
}

bool ipsShortcutShown(InvoiceType invoiceType, TransactionType transactionType, bool gatewayConfigured)
{
    const bool gatewayType = invoiceType == InvoiceType::Normal || invoiceType == InvoiceType::Advance;
    return gatewayType && transactionType == TransactionType::Sale && gatewayConfigured;
}

Shortcut highlightedShortcut(const QList<Payment> &payments)
{
    // A split payment has no single type to highlight, and this also keeps first() from an empty
    // list.
    if (payments.size() != 1)
        return Shortcut::Others;
    switch (payments.first().paymentType) {
    case PaymentType::Cash:
        return Shortcut::Cash;
    case PaymentType::Card:
        return Shortcut::Card;
    case PaymentType::MobileMoney:
        return Shortcut::Ips;
    case PaymentType::WireTransfer:
        return Shortcut::WireTransfer;
    case PaymentType::Other:
    case PaymentType::Check:
    case PaymentType::Voucher:
        break;
    }
    return Shortcut::Others;
}

std::optional<PaymentType> shortcutPaymentType(Shortcut shortcut)
{
    // A shortcut set as the single payment is highlighted again: Ips gives MobileMoney, which maps
    // back to Ips.
    switch (shortcut) {
    case Shortcut::Cash:
        return PaymentType::Cash;
    case Shortcut::Card:
        return PaymentType::Card;
    case Shortcut::Ips:
        return PaymentType::MobileMoney;
    case Shortcut::WireTransfer:
        return PaymentType::WireTransfer;
    case Shortcut::Others:
        break;
    }
    return std::nullopt;
}

} // namespace bill_panel_rules
