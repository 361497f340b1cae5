/*
 * Keeps one process-wide factor and applies it to durations.
 */
#include "core/utils/time_outs.h"

#include <algorithm>
#include <cmath>

namespace timeouts {

namespace {
double g_scale = 1.0;
}

double scale()
{
    return g_scale;
}

void setScaleForTests(double factor)
{
    g_scale = factor > 0 ? factor : 1.0;
}

milliseconds scaled(milliseconds value)
{
    // With factor 0.001, 60000 ms gives 60, while 400 ms rounds to 0 and is raised to 1.
    const double ms = std::round(double(value.count()) * g_scale);
    return milliseconds(std::max<long long>(1, static_cast<long long>(ms)));
}

} // namespace timeouts
