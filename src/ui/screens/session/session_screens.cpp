#include "ui/screens/session/session_screens.h"

#include "ui/screens/session/card_pin.h"
#include "ui/screens/session/info_screen.h"
#include "ui/screens/session/intro_page.h"
#include "ui/screens/session/loader.h"
#include "ui/screens/session/login.h"

#include "ui/screens/screen_factories.h"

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
