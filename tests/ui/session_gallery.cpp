// Test-only: pictures of the session screens against the stand-in, written as PNG files into
// the folder given as the first argument.
#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/app_ui_bridge.h"
#include "ui/layouts/navigator.h"
#include "mw_standin.h"
#include "app/routes.h"
#include "ui/screens/session/card_pin.h"
#include "ui/screens/session/info_screen.h"
#include "ui/screens/session/login.h"
#include "ui/screens/screen_factories.h"
#include "ui/screens/session/session_screens.h"
#include "core/services/data_service.h"
#include "core/middleware/http_utils.h"
#include "core/prefs/preferences.h"
#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"
#include "ui/utils/theme.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

void shoot(Navigator *nav, const QString &route, const QSize &size, const QString &file, int waitMs = 800)
{
    nav->resize(size);
    nav->pushNamedAndRemoveAll(route);
    QTest::qWait(waitMs);
    nav->window()->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    MwStandin standin;
    if (!standin.listen())
        return 1;
    const QString base = standin.baseUrl().toString();
    EnvConfig::setForTests({{"MW_API_URL", base}, {"THEME", "orange"}});
    HttpUtils::setBaseUrl(base);
    theme::apply(app, configuredTheme());
    MemoryPreferences prefs;
    // Acceptance is stored for the first pictures and removed before the last one, so the same
    // route "intro" is taken in both states.
    prefs.setBool(QStringLiteral("termsOfUseAccepted"), true);
    // The service receives only the address of prefs, so prefs has to outlive its use; the removal
    // near the end reaches the service through this same store.
    DataService::install(std::make_unique<DataService>(&prefs));
    AppUiBridge::installForApplication();
    auto catalog = std::make_shared<ScreenCatalog>();
    registerSessionScreens(*catalog);
    Navigator nav;
    Navigator::setRoot(&nav);
    routes::install(&nav, catalog);
    nav.show();
    // Runs the event loop until the coroutine is done, so the first page opens with the request
    // already answered.
    QCoro::waitFor(DataService::instance()->getAuthData());
    shoot(&nav, QStringLiteral("intro"), {900, 640}, dir + QStringLiteral("/intro.png"));
    shoot(&nav, QStringLiteral("login"), {400, 720}, dir + QStringLiteral("/login_small.png"));
    shoot(&nav, QStringLiteral("login"), {1280, 800}, dir + QStringLiteral("/login_wide.png"));
    shoot(&nav, QStringLiteral("cardPin"), {800, 720}, dir + QStringLiteral("/card_pin.png"));

    Cashier admin;
    admin.name = QStringLiteral("Марко Петровић");
    admin.isAdmin = true;
    DataService::instance()->signIn(admin);
    shoot(&nav, QStringLiteral("info"), {700, 900}, dir + QStringLiteral("/info.png"), 1500);
    // The cast gives null when another page is on top; the support picture is then skipped and the
    // run goes on.
    auto *info = qobject_cast<Info *>(nav.top());
    auto *support = info ? info->findChild<QPushButton *>(QStringLiteral("infoAction_support")) : nullptr;
    if (support && !support->isHidden()) {
        support->click();
        QTest::qWait(500);
        ModalLayer::grabWindow(nav.window()).save(dir + QStringLiteral("/support_report.png"));
    }

    prefs.remove(QStringLiteral("termsOfUseAccepted"));
    shoot(&nav, QStringLiteral("intro"), {900, 640}, dir + QStringLiteral("/terms_of_use.png"), 1200);
    return 0;
}
