// The fiscal processor's own calls, and the last status it reported.
#pragma once

#include "models/lpfr/status.h"

#include <optional>

class LpfrUtils
{
public:
    // The last status a successful status call returned; none before the first one. Every
    // screen takes the tax labels and rates in force from it. A failed call leaves it.
    static inline std::optional<Status> currentStatus;
};
