/*
 * Registers one factory per session screen in the catalog, so a screen is constructed when its
 * factory runs and not at registration.
 */
#include "ui/screens/session/session_screens.h"

#include "ui/screens/session/card_pin.h"
#include "ui/screens/session/info_screen.h"
#include "ui/screens/session/intro_page.h"
#include "ui/screens/session/loader.h"
#include "ui/screens/session/login.h"

#include "ui/screens/screen_factories.h"

void registerSessionScreens(ScreenCatalog &catalog, DataService *state)
{
    catalog.add(screens::kIntroPage, [](const ScreenArgs &) -> QWidget * { return new IntroPage; });
    catalog.add(screens::kLogin, [](const ScreenArgs &args) -> QWidget * {
        // A route that carries no "temporary" argument gives false, and so the ordinary login.
        return new Login(args.routeArguments.value(QStringLiteral("temporary")).toBool());
    });
    catalog.add(screens::kLoader, [](const ScreenArgs &) -> QWidget * { return new Loader; });
    catalog.add(screens::kCardPin, [](const ScreenArgs &) -> QWidget * { return new CardPin; });
    // The factory keeps the bare state pointer, so state must stay alive for as long as this
    // factory can be run.
    catalog.add(screens::kInfo, [state](const ScreenArgs &args) -> QWidget * {
        return new Info(args.ownBottomBarIndex >= 0, state);
    });
}
