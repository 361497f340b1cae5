// Every time-out and retry delay of the program, in one table. Tests scale them all down
// through one setting so that a 60 s time-out is proven in milliseconds.
#pragma once

#include <chrono>

namespace timeouts {

using std::chrono::milliseconds;

// The factor every value below is multiplied by (1 in the program).
double scale();
void setScaleForTests(double factor);
// A table value with the scale applied; never below 1 ms.
milliseconds scaled(milliseconds value);

// --- Middleware requests
// --- WebSocket link
// --- Device sign-in and start-up
// --- Screens and dialogs

} // namespace timeouts
