// The invoice request reader, and writing back what it read.
#include "fuzz_support.h"

#include "core/models/invoice/invoice.h"

ESIR_FUZZ_READER({
    const Invoice invoice = invoiceFromJson(text);
    (void)rec::dump(invoice.toJson());
})
