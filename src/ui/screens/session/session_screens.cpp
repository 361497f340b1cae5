#include "session_screens.h"

#include "card_pin.h"
#include "info_screen.h"
#include "intro_page.h"
#include "loader.h"
#include "login.h"

#include "screens/screen_factories.h"

void registerSessionScreens()
{
    screens::setFactory(screens::kIntroPage, [](const ScreenArgs &) -> QWidget * { return new IntroPage; });
    screens::setFactory(screens::kLogin, [](const ScreenArgs &args) -> QWidget * {
        return new Login(args.routeArguments.value(QStringLiteral("temporary")).toBool());
    });
    screens::setFactory(screens::kLoader, [](const ScreenArgs &) -> QWidget * { return new Loader; });
    screens::setFactory(screens::kCardPin, [](const ScreenArgs &) -> QWidget * { return new CardPin; });
    screens::setFactory(screens::kInfo, [](const ScreenArgs &args) -> QWidget * {
        return new Info(args.ownBottomBarIndex >= 0);
    });
}
