// The middleware calls of issuing a sales e-invoice. The units of measure, the last sales
// e-invoice and the sending itself are the e-document client's; the search for the buyer's
// prepayment invoices is issuing's own.
#pragma once

#include "core/models/api_request/error_response.h"
#include "core/models/e_invoice/e_invoice.h"
#include "core/models/e_invoice/unit_measures.h"
#include "core/models/json_rules.h"
#include "core/middleware/pos_mw_e_documents.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace PosMwUtils {

// T. The buyer's prepayment invoices (document type 386), newest first: POST
// efaktura/sales-invoice/search. A reply that is no list of e-invoices is unreadable.
QCoro::Task<QList<EInvoice>> findPrepaymentInvoices(QString customerTaxId);

} // namespace PosMwUtils
