/*
 * Builds the main window with its navigator, screen catalog and routes, then signs the device in
 * and writes first-run preferences. The constructor does the synchronous part; start() later
 * launches authData() and initPrefs() as detached coroutines that both work on the DataService
 * instance. authData() ends in rebuild(), which takes the UI scale and the root key from the
 * device data and returns to "intro" when the key has changed. A locale change takes another path
 * and rebuilds the open routes in place.
 */
#include "app/my_app.h"

#include "ui/layouts/main_window.h"
#include "ui/layouts/navigator.h"
#include "ui/layouts/shell_state.h"
#include "core/localization/locales.h"
#include "core/localization/localization.h"
#include "core/middleware/ws_utils.h"
#include "app/routes.h"
#include "app/sales_wiring.h"
#include "ui/screens/articles/article_screens.h"
#include "ui/screens/session/session_screens.h"
#include "ui/screens/settings/settings_screens.h"
#include "ui/screens/transactions/transactions_screens.h"
#include "ui/screens/clients/clients_screens.h"
#include "ui/screens/reports/reports_screens.h"
#include "ui/screens/sales/sales_screens.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/utils/save_file_chooser.h"
#include "ui/utils/theme.h"

#include <QApplication>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApp, "esir.app")

namespace {

// The static is made on the first call, so setDeviceSignIn() can replace it before a MyApp exists.
MyApp::DeviceSignIn &deviceSignIn()
{
    static MyApp::DeviceSignIn signIn = &MyApp::defaultDeviceSignIn;
    return signIn;
}

constexpr double kScaledDeviceFactor = 1.2;

} // namespace

MyApp::MyApp(QObject *parent, const QString &initialRoute)
    : QObject(parent)
    , m_window(nullptr)
{
    // The theme is set before the first widget is built.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        theme::apply(*app, configuredTheme());
    m_window = new MainWindow;
    Navigator *nav = m_window->navigator();
    Navigator::setRoot(nav);
    ModalLayer::setRootWindow(m_window);
    save_file_chooser::install();
    // The sales parts hold the catalog for the dialogs they open; the journal's screens
    // hold the sales parts' issuing routine: the catalog is made first and filled after.
    const auto catalog = std::make_shared<ScreenCatalog>();
    // Must come before addScreens(), which copies m_sales into page factories and the journal's
    // parts; a copy taken earlier would hold no state or issuing routine.
    m_sales = sales_wiring::build(DataService::instance(), this, catalog);
    addScreens(catalog);
    routes::install(nav, catalog, m_sales);
    // m_rootKey is still empty here, so this call sets the scale and the key without navigating.
    rebuild();
    // A refused initial route falls back to "intro"; the second test avoids pushing "intro" again
    // when it was itself refused.
    if (!nav->pushNamed(initialRoute) && initialRoute != QLatin1String("intro"))
        nav->pushNamed(QStringLiteral("intro"));
    if (QWidget *page = nav->top())
        qCDebug(lcApp).noquote() << "Opened on" << page->objectName();
    connect(Localization::instance(), &Localization::localeChanged, this, [this] {
        // Texts are set when a page is built: build the open routes again.
        if (Navigator *n = navigator())
            n->rebuildAll();
        Q_EMIT rebuilt();
    });
}

MyApp::~MyApp()
{
    // The window has no parent, so it is deleted here; if it is already gone, the QPointer is null
    // and the delete does nothing.
    delete m_window;
}

Navigator *MyApp::navigator() const
{
    return m_window ? m_window->navigator() : nullptr;
}

void MyApp::show()
{
    m_window->show();
}

void MyApp::start()
{
    if (m_started)
        return;
    m_started = true;
    async::startDetached(authData(), QStringLiteral("Device sign-in"));
    async::startDetached(initPrefs(), QStringLiteral("First-run preferences"));
}

bool MyApp::isScaledDevice(const Json &deviceData)
{
    if (!deviceData.is_object())
        return false;
    const auto it = deviceData.find("info");
    if (it == deviceData.end() || !it->is_string())
        return false;
    // The comma ends the model name: "Model: P8, ..." matches, "Model: P80, ..." does not.
    return QString::fromStdString(it->get<std::string>()).contains(QLatin1String("Model: P8,"));
}

JournalParts MyApp::journalParts(const std::shared_ptr<ScreenCatalog> &catalog) const
{
    // The journal's copies go through the bill panels' own issuing routine.
    JournalParts parts;
    parts.state = m_sales.state;
    parts.issuing = m_sales.printing.issuing;
    const BillPanel::Parts panel = m_sales.billPanel();
    parts.makeBillPanel = [panel]() -> QWidget * { return new BillPanel(panel, BillPanel::Options{false}); };
    // Weak: the catalog holds this factory.
    std::weak_ptr<const ScreenCatalog> weak = catalog;
    // A strong pointer would make the catalog own itself through its factory and never be freed.
    // Once the catalog is gone, lock() gives null and so does this function.
    parts.screens = [weak] { return ScreenCatalogPtr(weak.lock()); };
    return parts;
}

void MyApp::addScreens(const std::shared_ptr<ScreenCatalog> &catalog)
{
    // Every screen of the program, added here as it is built; the rest show their plain page.
    registerSessionScreens(*catalog, DataService::instance());
    registerSettingsScreens(*catalog, DataService::instance());
    registerTransactionsScreens(*catalog, journalParts(catalog), WsUtils::instance());
    registerClientScreens(*catalog, DataService::instance());
    registerReportsScreens(*catalog, DataService::instance(), catalog);
    registerArticleScreens(*catalog, DataService::instance());
    // The sales menu's pages, by name like every other page (the parts hold the catalog weakly).
    for (const QString &page : {screens::kHomePage, screens::kStandardLayout}) {
        // page is copied because the factory runs after the loop variable is gone.
        catalog->add(page, [page, parts = m_sales](const ScreenArgs &) { return sales::createSalesPage(page, parts); });
    }
    qCDebug(lcApp).noquote() << "Screens without their page:"
                             << (catalog->placeholders().isEmpty() ? QStringLiteral("none") : catalog->placeholders().join(u','));
    m_screens = catalog;
}

void MyApp::rebuild()
{
    const bool scaled = isScaledDevice(DataService::instance()->deviceData());
    const QString key = QStringLiteral("mainApp-") + (scaled ? QStringLiteral("true") : QStringLiteral("false"));
    ShellState::instance()->setUiScale(scaled ? kScaledDeviceFactor : 1.0);
    // A start without device data gives "mainApp-false" and scale 1.0; if the sign-in then brings
    // a P8, the key becomes "mainApp-true", the scale 1.2, and the open routes give way to
    // "intro".
    const bool changed = !m_rootKey.isEmpty() && key != m_rootKey;
    m_rootKey = key;
    if (changed && navigator())
        navigator()->pushNamedAndRemoveAll(QStringLiteral("intro"));
    Q_EMIT rebuilt();
}

void MyApp::announcePreferencesNotWritable(const QString &notice)
{
    // Logged first, so the notice is kept even when there is no bridge to show it.
    qCWarning(lcApp).noquote() << notice;
    if (UiBridge *bridge = UiBridge::instance()) {
        UiBridge::Alert alert;
        alert.message = notice;
        alert.barrierDismissible = true;
        alert.title = l10n::tr(QStringLiteral("error"));
        async::startDetached(bridge->alert(alert), QStringLiteral("Preferences not writable"));
    }
}

void MyApp::announcePreferencesMovedAside(const QString &notice)
{
    qCInfo(lcApp).noquote() << notice;
    if (UiBridge *bridge = UiBridge::instance()) {
        UiBridge::Alert alert;
        alert.message = notice;
        alert.barrierDismissible = true;
        alert.title = l10n::tr(QStringLiteral("info"));
        async::startDetached(bridge->alert(alert), QStringLiteral("Preferences notice"));
    }
}

void MyApp::setDeviceSignIn(DeviceSignIn signIn)
{
    deviceSignIn() = std::move(signIn);
}

QCoro::Task<> MyApp::defaultDeviceSignIn()
{
    co_await DataService::instance()->getAuthData(false);
}

QCoro::Task<> MyApp::authData()
{
    // The coroutine does not keep this object alive, so self is tested after the waits, before the
    // object is used.
    QPointer<MyApp> self(this);
    DataService *data = DataService::instance();
    // Kept until rebuild() has run, so that a failed sign-in still leaves the scale and root key
    // matching whatever device data there is.
    std::exception_ptr failure;
    try {
        if (!data->authData()) {
            co_await deviceSignIn()();
            // The middleware's language replaces the remembered one (and is remembered).
            if (self && data->deviceData().is_object() && !data->deviceData().empty()) {
                // An absent or non-text language goes on as an empty string, for which
                // keyForApplicationLanguage() chooses the locale.
                std::optional<QString> language;
                try {
                    language = data->device()->applicationLanguage();
                } catch (const JsonReadError &) {
                    // Not a text: as good as absent.
                }
                Localization::instance()->setLocale(locales::keyForApplicationLanguage(language.value_or(QString())));
            }
        }
        // Outside the sign-in branch, so it also covers existing authentication without device
        // data; a sign-in that threw skips it.
        if (data->deviceData().is_null())
            co_await data->getDeviceData();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->rebuild();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> MyApp::initPrefs()
{
    DataService *data = DataService::instance();
    Preferences *prefs = data->prefs();
    if (!prefs)
        co_return;
    // Terms never answered (absent, not false): the first start.
    if (!pref::kTermsOfUseAccepted.isStored(*prefs)) {
        // This block does not store the terms answer itself, so it runs again at each start until
        // something else stores one.
        qCDebug(lcApp) << "Setting default preferences";
        pref::kMaxSizeKeyboard.set(*prefs, true);
        if (DataService::isCloud())
            pref::kPrefPrintEnabled.set(*prefs, true);
        pref::kLongPressPrint.set(*prefs, false);
    }
    // Tested apart from the terms, so a store with answered terms but no theme still gets these
    // two values.
    if (!pref::kHomeThemeName.isStored(*prefs)) {
        pref::kHomeThemeName.set(*prefs, pref::kHomeThemeName.absent());
        pref::kShowInputBill.set(*prefs, true);
    }
    if (!pref::kGroupArticlesOnInvoice.isStored(*prefs))
        pref::kGroupArticlesOnInvoice.set(*prefs, true);
    data->setReverseReceiptItems(pref::kReverseReceiptItems.isOn(*prefs));
    data->setPostPrintLogout(pref::kPostPrintLogout.isOn(*prefs));
    co_await data->selectDefaultPosition();
}
