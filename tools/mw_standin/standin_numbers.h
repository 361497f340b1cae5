// The stand-in's own decimal arithmetic, written apart from the client's money helpers so
// that a rounding fault of the client shows up against it instead of being repeated.
#pragma once

#include <QString>

// The value brought to decimals: its shortest decimal text (the number as written, 2.675
// for 2.675) rounded half away from zero, read back (2.675 -> 2.68, -0.125 -> -0.13).
double standinRound(double value, int decimals);

// The same rounding as a text with exactly that many fraction digits and ".".
QString standinFixed(double value, int decimals);
