// Puts the sales screen's parts together: the program's one issuing routine and work-order
// printer (owned by the application root), the print flow's dialogs and the camera scanner
// for the sales pages.
#pragma once

#include "ui/screens/sales/sales_parts.h"
#include "ui/screens/screen_factories.h"

class DataService;
class QObject;

namespace sales_wiring {

// The parts of the sales pages on the state; the issuing routine and the work orders are
// children of owner, so every bill panel shares them and no two send at once.
// The screens are handed to the dialogs that open one (the e-mail question's buyer list).
sales::Parts build(DataService *state, QObject *owner, ScreenCatalogPtr screens = {});

} // namespace sales_wiring
