// The facts of the state the bill header's offers are decided from.
#pragma once

#include "core/rules/bill_header_rules.h"

class DataService;

namespace bill_header {

// Read now; the functions ask the state when called, so keep the facts no longer than
// the state.
HeaderState headerStateOf(const DataService &data);

} // namespace bill_header
