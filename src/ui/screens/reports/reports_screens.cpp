/*
 * Adds the factory of the reports menu to the catalog; a non-negative ownBottomBarIndex gives the
 * screen its own bottom bar.
 */
#include "ui/screens/reports/reports_screens.h"

#include "ui/screens/reports/reports_screen.h"

void registerReportsScreens(ScreenCatalog &catalog, DataService *state,
                            std::weak_ptr<const ScreenCatalog> screens)
{
    catalog.add(screens::kReports, [state, screens](const ScreenArgs &args) -> QWidget * {
        return new Reports(state, args.ownBottomBarIndex >= 0, screens);
    });
}
