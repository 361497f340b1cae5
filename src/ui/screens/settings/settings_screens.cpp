/*
 * Registers the settings page with the catalog; a bottom bar index of 0 or more turns its
 * navigation on.
 */
#include "ui/screens/settings/settings_screens.h"

#include "ui/screens/screen_factories.h"
#include "ui/screens/settings/settings_screen.h"

void registerSettingsScreens(ScreenCatalog &catalog, DataService *state)
{
    catalog.add(screens::kSettings, [state](const ScreenArgs &args) -> QWidget * {
        return new SettingsScreen(state, args.ownBottomBarIndex >= 0);
    });
}
