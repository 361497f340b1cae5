// What the bill panel shows, decided from the state without a widget: the switch into
// e-invoice mode when a panel is created, the discount column, and the payment-type
// shortcut row with its highlight.
#pragma once

#include "core/models/invoice/fiscal_enums.h"
#include "core/models/invoice/invoice.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace bill_panel_rules {

// A new panel turns the bill into an e-invoice when e-invoicing is set up and fiscal receipts
// cannot be issued here: the terminal allows no payment type (a missing list counts as
// none), nobody is signed in, or the cashier may not create invoices.
bool switchesToEInvoiceMode(bool hasEfakturaAndApi, const std::optional<QStringList> &allowedPaymentTypes,
                            bool cashierSignedIn, bool cashierMayCreateInvoice);

// The line table may show a discount column: a buyer's default discount is on the bill, or
// line discounts are switched on and the signed-in cashier holds the discount right.
bool discountColumnAllowed(double defaultDiscount, bool discountOnItemEnabled, bool cashierHasDiscountRight);

enum class Shortcut { Cash, Card, Ips, WireTransfer, Others };

// The shortcut row is there outside e-invoice mode, unless switched off or the bill is a
// Proforma (which takes no payment).
bool shortcutRowShown(bool eInvoiceMode, bool shortcutsEnabled, InvoiceType invoiceType);
// Instant payment is offered for a Normal or Advance sale with the gateway set up.
bool ipsShortcutShown(InvoiceType invoiceType, TransactionType transactionType, bool gatewayConfigured);
// The one highlighted shortcut: the type of a single Cash, Card, instant or wire-transfer
// payment; any other bill (no payment, several, or one of another type) highlights Others.
Shortcut highlightedShortcut(const QList<Payment> &payments);
// The payment type a shortcut sets; none for Others, which opens the payment dialog.
std::optional<PaymentType> shortcutPaymentType(Shortcut shortcut);

} // namespace bill_panel_rules
