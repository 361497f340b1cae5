// Telling whether the fiscal journal's last receipt is the one a request asked for, when
// the request's answer never came (time-out, a connection lost on the way): the middleware
// may have fiscalised it all the same.
#pragma once

#include "core/models/invoice/invoice.h"
#include "core/models/invoice/invoice_result.h"

#include <QDateTime>

// What an issuing request asked the fiscal processor for, and when it left.
struct SentReceipt
{
    Invoice request; // the lines as sent, discounts folded into the unit prices
    QDateTime sentAt;
};

namespace receipt_match {

// The bill as the request carries it (folded lines), sent now.
SentReceipt sentReceiptOf(const Invoice &bill, const QDateTime &sentAt);

// The entry is the receipt of that request: the same invoice and transaction type,
// cashier, lines (name, quantity, unit price, labels, total), payments and total, signed
// no earlier than the second the request left.
bool isReceiptOf(const TransactionResponse &entry, const SentReceipt &sent);

} // namespace receipt_match
