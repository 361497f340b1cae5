/*
 * Keeps two process-wide factors and multiplies durations by them: scaled uses the first alone,
 * scaledRequest the product of both.
 */
#include "core/middleware/time_outs.h"

#include <algorithm>
#include <cmath>

namespace timeouts {

namespace {
double g_scale = 1.0;
double g_requestScale = 1.0;

milliseconds times(milliseconds value, double factor)
{
    // Rounds to whole milliseconds: 5000 with 0.0001 is 0.5 and gives 1. A value of 0 also comes
    // out as 1.
    const double ms = std::round(double(value.count()) * factor);
    return milliseconds(std::max<long long>(1, static_cast<long long>(ms)));
}
} // namespace

double scale()
{
    return g_scale;
}

void setScaleForTests(double factor)
{
    // Zero, a negative factor and NaN all fall back to 1.
    g_scale = factor > 0 ? factor : 1.0;
}

milliseconds scaled(milliseconds value)
{
    return times(value, g_scale);
}

void setRequestScaleForTests(double factor)
{
    g_requestScale = factor > 0 ? factor : 1.0;
}

milliseconds scaledRequest(milliseconds value)
{
    return times(value, g_scale * g_requestScale);
}

} // namespace timeouts
