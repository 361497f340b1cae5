// The journal's last receipt, asked when an issuing request got no answer: the caller must
// tell "nothing was fiscalised" from "the middleware could not say".
#pragma once

#include "core/models/invoice/invoice_result.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace PosMwUtils {

struct LastReceiptAnswer
{
    enum class Kind {
        Found,   // the journal's last receipt
        Empty,   // the journal holds no receipt
        Unknown, // no answer, or one that cannot be read
    };
    Kind kind = Kind::Unknown;
    std::optional<TransactionResponse> entry; // with Found
};

// GET invoices/last. Never throws.
QCoro::Task<LastReceiptAnswer> askLastTransaction();

} // namespace PosMwUtils
