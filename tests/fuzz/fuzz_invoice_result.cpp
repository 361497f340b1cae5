// The fiscal processor's answer and a journal entry, read from the same text.
#include "fuzz_support.h"

#include "core/models/invoice/invoice_result.h"

ESIR_FUZZ_READER({
    try {
        const InvoiceResult result = invoiceResultFromJson(text);
        (void)rec::dump(result.toJson());
    } catch (const std::exception &) {
    }
    (void)transactionResponseFromJson(text);
})
