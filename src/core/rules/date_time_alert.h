// Whether the middleware's alerts say the device clock is wrong: the bill panel then asks
// before it issues a receipt with a date-time the fiscal processor may refuse.
#pragma once

#include "core/models/json_rules.h"

namespace date_time_alert {

// The "data" map of the last alerts message lists "DateTimeIncorrect" among its
// "criticals" or "warnings". Anything of another shape counts as no alert.
bool isActive(const Json &alertsMessage);

} // namespace date_time_alert
