// Money amounts brought to a number of decimals, and their texts.
#pragma once

#include <QString>

// Brings a value to a number of decimals: the exact binary value rounded half away from
// zero, as a decimal text, parsed back (2.675 gives 2.67, 0.125 gives 0.13).
double bringToDecimals(double value, int decimals);

// The decimal text of bringToDecimals, with exactly that many fraction digits and ".".
QString toFixedDecimals(double value, int decimals);
