// The e-invoice reader, and writing back what it read.
#include "fuzz_support.h"

#include "core/models/e_invoice/e_invoice.h"

ESIR_FUZZ_READER({ (void)rec::dump(eInvoiceFromJson(text).toJson()); })
