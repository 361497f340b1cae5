// Puts the sales screen's parts together: the program's one issuing routine and work-order
// printer (owned by the application root), the print flow's dialogs and the camera scanner
// for the sales pages.
#pragma once

#include "ui/screens/sales/sales_parts.h"

class DataService;
class QObject;

namespace sales_wiring {

// The parts of the sales pages on the state; the issuing routine and the work orders are
// children of owner, so every bill panel shares them and no two send at once.
sales::Parts build(DataService *state, QObject *owner);

} // namespace sales_wiring
