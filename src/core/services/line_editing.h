// The bill line editor's road into the bill: the rights its checks ask for, and the
// placing of the confirmed line.
#pragma once

#include "core/models/invoice/item.h"
#include "core/rules/line_edit_rules.h"

#include <qcoro/qcorotask.h>

#include <optional>

class DataService;

namespace line_editing {

// The state's own rights checks; each shows its refusal.
line_edit::Rights rightsOf(DataService *state);

// An edited line (row given) replaces the line at that row, taking in an equal line's
// quantity when grouping is on; a new line (no row) is added as a sale. True when the bill
// took it; a refusal has told the user why and left the bill as it was.
QCoro::Task<bool> commit(DataService *state, std::optional<qsizetype> row, Item line);

} // namespace line_editing
