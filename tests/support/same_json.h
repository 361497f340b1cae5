// Equality of decoded JSON that also tells the number kinds apart (3, 3u and 3.0, 0.0 and
// -0.0), which Json's own == does not: shared by the decoder's tests and its fuzz target.
#pragma once

#include "core/models/json_rules.h"

#include <cstring>

namespace test_json {

inline bool sameJson(const Json &a, const Json &b)
{
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameJson(i.value(), j.value()))
                return false;
        return true;
    }
    if (a.is_array()) {
        for (std::size_t k = 0; k < a.size(); ++k)
            if (!sameJson(a[k], b[k]))
                return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

} // namespace test_json
