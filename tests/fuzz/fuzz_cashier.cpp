// One cashier and a list of cashiers.
#include "fuzz_support.h"

#include "core/models/auth/cashier.h"

ESIR_FUZZ_READER({
    try {
        (void)rec::dump(cashierFromJson(text).toJson());
    } catch (const std::exception &) {
    }
    (void)cashiersFromJson(text);
})
