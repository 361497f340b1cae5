// The middleware calls of issuing a sales e-invoice: the units of measure, the last sales
// e-invoice, the search for the buyer's prepayment invoices and the sending itself.
#pragma once

#include "core/models/api_request/error_response.h"
#include "core/models/e_invoice/e_invoice.h"
#include "core/models/e_invoice/unit_measures.h"
#include "core/models/json_rules.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace PosMwUtils {

// N. GET efaktura/unit-measures.
QCoro::Task<std::optional<QList<UnitMeasures>>> getUnitMeasures();
// N. GET efaktura/sales-invoice/last: the last sales e-invoice the middleware knows.
QCoro::Task<std::optional<EInvoice>> getLastEInvoice();
// T. The buyer's prepayment invoices (document type 386), newest first: POST
// efaktura/sales-invoice/search. A reply that is no list of e-invoices is unreadable.
QCoro::Task<QList<EInvoice>> findPrepaymentInvoices(QString customerTaxId);
// E, never throws. POST efaktura/sales-invoice with the e-invoice's JSON, 180 s: the decoded
// reply (null for a 2xx reply that is no JSON), or the error record; a time-out gives the
// message "Timeout", status code 408 and outcome timedOut.
QCoro::Task<std::variant<Json, ErrorResponse>> printEInvoice(Json body);

} // namespace PosMwUtils
