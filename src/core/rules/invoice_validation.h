// The checks an invoice request must pass before it is sent for fiscalisation, reported in
// the same form as the middleware's own error reply, and the text the cashier sees for
// either.
//
// Pure functions of the bill: DataService's validateInvoice() is
// validateInvoice(currentInvoice), and the issuing routine shows the text instead of
// sending when there is one.
#pragma once

#include "core/models/api_request/error_response.h"
#include "core/models/invoice/invoice.h"

#include <QString>

#include <optional>

// Every rule runs, in a fixed order; each failure adds its fiscal status code to the
// property it names (one entry per property, codes in the order found). Line rules name
// "items[0]" whatever the line's place, so several lines' errors gather there. An empty
// modelState list means the request passed. Does not change the bill.
ErrorResponse validateInvoiceRequest(const Invoice &invoice);

// One line per code of every entry: the translation of "printErr<code>" with p = the code's
// English description, a blank and the translation of the property. None when no entry
// holds a code.
std::optional<QString> errorResponseToString(const ErrorResponse &errorResponse);

// errorResponseToString(validateInvoiceRequest(invoice)); none means the bill may be sent.
std::optional<QString> validateInvoice(const Invoice &invoice);

// The bill's sums: the unrounded terms added, then brought to 2 decimals once.
double invoiceLinesSum(const Invoice &invoice);
double invoicePaymentsSum(const Invoice &invoice);

// "AB12CD34-AB12CD34-1057": three "-"-separated parts, the first two of 8 characters, the
// last of ASCII digits only.
bool isFiscalReceiptNumber(const QString &number);
