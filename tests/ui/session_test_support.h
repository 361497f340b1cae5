// What the session screen tests share: the program's root (bridge, session screens, route
// table) on a navigator window, pointed at an in-process stand-in.
#pragma once

#include "ui/layouts/app_ui_bridge.h"
#include "ui/layouts/navigator.h"
#include "mw_standin.h"
#include "app/routes.h"
#include "ui/screens/screen_factories.h"
#include "ui/screens/session/session_screens.h"
#include "core/services/data_service.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"

#include <QSize>
#include <QTest>

namespace session_testing {

// Configures the program for the stand-in (plus the extra configuration keys) and opens the
// root navigator at the size given; nullptr when the window never shows.
inline Navigator *openRoot(const MwStandin &standin, QSize size, EnvConfig::Map extra = {})
{
    const QString base = standin.baseUrl().toString();
    extra.insert(QStringLiteral("MW_API_URL"), base);
    extra.insert(QStringLiteral("THEME"), QStringLiteral("orange"));
    EnvConfig::setForTests(extra);
    HttpUtils::setBaseUrl(base);
    AppUiBridge::installForApplication();
    auto catalog = std::make_shared<ScreenCatalog>();
    registerSessionScreens(*catalog);
    auto *navigator = new Navigator;
    Navigator::setRoot(navigator);
    routes::install(navigator, catalog);
    navigator->resize(size);
    navigator->show();
    return QTest::qWaitForWindowExposed(navigator) ? navigator : nullptr;
}

} // namespace session_testing
