// What the two fiscal-processor forms do first: read the middleware's settings afresh
// (they must not start from a stale copy of the processor's address or mode). A failed
// read is told as "<statusCode> <message>" and gives none.
#pragma once

#include "core/models/json_rules.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace fiscal_settings {
QCoro::Task<std::optional<Json>> readFresh();
} // namespace fiscal_settings
