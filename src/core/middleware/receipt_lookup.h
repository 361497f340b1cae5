// Looking up a receipt by the number the cashier typed (the referent receipt of the bill,
// the advance receipt that a final receipt closes).
#pragma once

#include "core/models/invoice/invoice_result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace receipt_lookup {

// A fiscal receipt number as it can be typed: three non-empty parts joined by "-", each of
// letters (any script: older numbers may hold Cyrillic) and digits only. Anything else
// (a separator, a query, a path) is no receipt number and is never sent.
bool isReceiptNumber(const QString &text);

enum class End {
    found,
    refused,  // not a receipt number: nothing was sent
    notFound, // the middleware has none, or the request failed
};

struct Result
{
    End end = End::notFound;
    std::optional<TransactionResponse> entry;
};

// The trimmed number is checked, then asked for: GET invoices/<number>, or with advanced
// invoices/advance/<number>, the number percent-encoded. Never throws.
QCoro::Task<Result> lookUp(QString typed, bool advanced);

// The last receipt of the journal, for the prefix of a number being typed; none when there
// is none or the reply cannot be read. Never throws.
QCoro::Task<std::optional<TransactionResponse>> lastReceipt();

} // namespace receipt_lookup
