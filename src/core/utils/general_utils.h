// Small helpers shared by records and rules.
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

// Lenient truth value of a JSON record: true, the integer 1 and the text "1" are true;
// everything else (the text "true", 1.0, absent) is false.
bool isTrue(const nlohmann::ordered_json &value);

// Brings a value to a number of decimals: the exact binary value rounded half away from
// zero, as a decimal text, parsed back (2.675 gives 2.67, 0.125 gives 0.13).
double bringToDecimals(double value, int decimals);

// The decimal text of bringToDecimals, with exactly that many fraction digits and ".".
QString toFixedDecimals(double value, int decimals);
