/*
 * Checks the program's outer layer with Qt Test: error capture, configuration messages, routes,
 * first-run preferences, device scale, language and trusted certificates. The sink set in
 * initTestCase() appends captured lines to one list, which the tests compare with the lines they
 * expect. Before each test function and each data row, init() empties that list and installs a new
 * DataService over an empty in-memory store. Configuration, locale, sink, sign-in hook and TLS
 * defaults belong to the whole process, so a test that changes one of them can affect those after
 * it, and many steps here exist to put such a value back.
 */
#include "app/error_capture.h"
#include "support/scripted_ui_bridge.h"
#include "app/esir_application.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/flexible_layout.h"
#include "ui/layouts/home_layout.h"
#include "ui/layouts/navigator.h"
#include "ui/layouts/shell_state.h"
#include "core/localization/localization.h"
#include "app/my_app.h"
#include "app/routes.h"
#include "core/services/data_service.h"
#include "core/prefs/file_preferences.h"
#include "core/prefs/preferences.h"
#include "app/startup.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "ui/utils/toasts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QAbstractButton>
#include <QLabel>
#include <QLoggingCategory>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

// One category lies under "esir." and one under "qt.", so the capture test can send a line of each
// kind that must stay out of the forwarded list.
Q_LOGGING_CATEGORY(lcTestLocal, "esir.test")
Q_LOGGING_CATEGORY(lcToolkitChatter, "qt.accessibility.test")

namespace {

// The list is created on first use and returned by reference, so the sink and the tests work on
// the same one.
QStringList &forwarded()
{
    static QStringList list;
    return list;
}

// Throws out of event(), so the exception travels up through the application's event delivery.
// Other event types take the normal path.
class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

// The co_return is never reached, but it makes this function a coroutine: the exception is then
// stored in the returned task and does not leave the call itself.
QCoro::Task<> failingTask()
{
    throw std::runtime_error("nobody awaited this");
    co_return;
}

} // namespace

// A store on a full disk: nothing is kept.
class RefusingPreferences : public MemoryPreferences
{
protected:
    // Writes report failure and store nothing, while reads still go to the empty memory store.
    bool setValue(const QString &, const QVariant &) override { return false; }
};

class TstAppRoot : public QObject
{
    Q_OBJECT

    MemoryPreferences *m_prefs = nullptr;

    // This class owns the store and the service only gets a pointer to it. Tests can therefore
    // prepare and read stored values through m_prefs without going through the service.
    void freshPrefs()
    {
        delete m_prefs;
        m_prefs = new MemoryPreferences;
        DataService::install(std::make_unique<DataService>(m_prefs));
    }

private Q_SLOTS:
    void initTestCase()
    {
        EnvConfig::setForTests({{"THEME", "orange"}});
        error_capture::setSink([](const QString &text) { forwarded() << text; });
        // Registered once for the whole run although each test gets another service; later tests
        // find the new locale in the store that is current at that moment.
        startup::rememberLocaleChanges();
    }
    void init()
    {
        forwarded().clear();
        freshPrefs();
    }

    // --- error capture

    void capturedErrorsCarryTheirPrefixAndStack()
    {
        // The text and the stack become two forwarded lines, each with the prefix. Without a
        // prefix and a stack, as in the next call, the text goes out alone and unchanged.
        error_capture::handle(error_capture::kToolkitPrefix, "layout failed", QStringLiteral("#0 build()"));
        QCOMPARE(forwarded(), (QStringList{"QtError: layout failed", "QtError: #0 build()"}));
        forwarded().clear();
        error_capture::handle(std::nullopt, "a printed line");
        QCOMPARE(forwarded(), QStringList{"a printed line"});
        forwarded().clear();
        error_capture::handleRuntimeReport({"boom"}); // no stack element: an empty stack text
        QCOMPARE(forwarded(), (QStringList{"UncaughtError: boom", "UncaughtError: "}));
        forwarded().clear();
        // Even an empty report yields two lines, so whoever reads the forwarded lines always finds
        // a text and a stack.
        error_capture::handleRuntimeReport({});
        QCOMPARE(forwarded().size(), 2);
    }

    void forwardedLinesKeepNoSecretBehindTheirPrefix()
    {
        // Two kinds of masking meet here: values under keys such as apiKey and authTokens are
        // replaced whole, the array included, and the configured SN is replaced wherever it occurs
        // in free text. The configuration therefore has to be in place when handle() runs.
        EnvConfig::setForTests({{"THEME", "orange"}, {"SN", "SN-4711"}});
        error_capture::handle(error_capture::kGuardedPrefix, R"({"apiKey":"k-1","authTokens":["t"]})",
                              QStringLiteral("at register SN-4711"));
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and would hand this configuration to the next test.
        EnvConfig::setForTests({{"THEME", "orange"}});
        QCOMPARE(forwarded(), (QStringList{R"(Exception: {"apiKey":"***","authTokens":"***"})",
                                           "Exception: at register ***"}));
        forwarded().clear();
        // A stack or error text holding the request's header, or the configured key alone.
        EnvConfig::setForTests({{"THEME", "orange"}, {"API_KEY", "key-5150"}});
        // The key is masked both on its own and behind "Bearer", while the words around it stay
        // readable.
        error_capture::handle(error_capture::kGuardedPrefix, "sale: refused key-5150",
                              QStringLiteral("POST invoices {Authorization: Bearer key-5150}"));
        EnvConfig::setForTests({{"THEME", "orange"}});
        QCOMPARE(forwarded(), (QStringList{"Exception: sale: refused ***",
                                           "Exception: POST invoices {Authorization: Bearer ***}"}));
    }

    // Without a link (the start) the capture's texts would be lost: the local log keeps them,
    // masked, in a file that is rotated once it is full.
    void localLogKeepsCapturedTextsMaskedAndBounded()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("logs/esir.log"));
        error_capture::setLocalLogFile(path, 300);
        // A guard, because a failing check returns early; the log file and the missing sink would
        // otherwise carry over into the following tests.
        const auto restore = qScopeGuard([] {
            error_capture::setLocalLogFile(QString());
            error_capture::setSink([](const QString &text) { forwarded() << text; });
        });
        // An empty sink stands for the time without a link: the captured texts can then only be
        // found in the file.
        error_capture::setSink({});
        error_capture::handle(error_capture::kGuardedPrefix, "Start-up: no device");
        error_capture::handle(std::nullopt, R"({"apiKey":"s3cret","sn":"E2E"})");
        auto read = [](const QString &name) {
            QFile file(name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QByteArray log = read(path);
        QVERIFY2(log.contains("Exception: Start-up: no device\n"), log.constData());
        // The serial number stays readable because no SN is configured in this test; apiKey is
        // masked by its name alone.
        QVERIFY(log.contains("E2E"));
        QVERIFY(!log.contains("s3cret"));

        // Twenty texts of 22 or 23 characters plus a line end make at least 470 bytes, more than
        // the limit of 300, so the file fills up and is rotated at least once.
        for (int i = 0; i < 20; ++i)
            error_capture::handle(std::nullopt, QStringLiteral("line %1 of the long run").arg(i));
        QVERIFY(QFileInfo(path).size() <= 300);
        // The older file has reached the limit, which shows that rotation waits until the file is
        // full. Only one older file is kept, so there is no ".2".
        QVERIFY(QFileInfo(path + ".1").size() >= 300);
        QVERIFY(!QFile::exists(path + ".2"));
        // Where the last line ends up depends on when the rotation fell, so both files are
        // searched together.
        QVERIFY((read(path + ".1") + read(path)).contains("line 19 of the long run\n"));
    }

    // The rows fix the rule. In the default category or without one, debug and info count as
    // printed lines and a critical message as a toolkit error. Under "esir." even a warning stays
    // local. Under "qt." debug and info stay local, while a warning is a toolkit error.
    void messagesAreRoutedByKindAndCategory_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<int>("route");
        using R = error_capture::Route;
        QTest::newRow("printed line") << int(QtDebugMsg) << QByteArray("default") << int(R::PrintedLine);
        QTest::newRow("info line") << int(QtInfoMsg) << QByteArray("default") << int(R::PrintedLine);
        QTest::newRow("toolkit warning") << int(QtWarningMsg) << QByteArray("qt.widgets") << int(R::ToolkitError);
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("default") << int(R::ToolkitError);
        QTest::newRow("local debug log") << int(QtDebugMsg) << QByteArray("esir.http") << int(R::LocalLog);
        QTest::newRow("local warning") << int(QtWarningMsg) << QByteArray("esir.ws") << int(R::LocalLog);
        QTest::newRow("toolkit debug chatter") << int(QtDebugMsg) << QByteArray("qt.accessibility.core")
                                               << int(R::LocalLog);
        QTest::newRow("toolkit info") << int(QtInfoMsg) << QByteArray("qt.qpa.input") << int(R::LocalLog);
        QTest::newRow("no category") << int(QtDebugMsg) << QByteArray() << int(R::PrintedLine);
    }
    void messagesAreRoutedByKindAndCategory()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(int, route);
        QCOMPARE(int(error_capture::routeFor(QtMsgType(type), category.constData())), route);
    }

    void installedCaptureForwardsPrintsWarningsAndDetachedFailures()
    {
        error_capture::install();
        // Qt switches debug output of "qt." categories off by default. Without this rule the
        // chatter line would never reach the handler, and the check that it is not forwarded would
        // pass without testing anything. The empty rule string below removes it again.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.test.debug=true"));
        qDebug().noquote() << "printed after sign-in";
        qCDebug(lcTestLocal) << "kept local";
        qCDebug(lcToolkitChatter) << "accessibility chatter";
        QLoggingCategory::setFilterRules(QString());
        qWarning("something the toolkit said");
        // No event loop runs between this call and the checks, so the failure has to be reported
        // during the call. The label ends up between the prefix and the exception's text.
        async::startDetached(failingTask(), QStringLiteral("Loading"));
        // Uninstalled before the checks, so that output of the test run itself is not captured
        // into the list under test.
        error_capture::uninstall();
        // value() returns an empty string when the list is too short, so a missing line fails the
        // comparison instead of stopping the program. Positions 0 and 1 also show that neither
        // local line was forwarded in between.
        QCOMPARE(forwarded().value(0), QStringLiteral("printed after sign-in"));
        QVERIFY(forwarded().value(1).startsWith("QtError: something the toolkit said"));
        QVERIFY(forwarded().contains("Exception: Loading: nobody awaited this"));
        QVERIFY(!forwarded().join('\n').contains("kept local"));
        QVERIFY(!forwarded().join('\n').contains("accessibility chatter"));
    }

    void exceptionFromAnEventHandlerIsCapturedAndTheProgramGoesOn()
    {
        Thrower thrower;
        // The queue takes ownership of the event, hence the new. processEvents() delivers it
        // through the EsirApplication created in main, which has to catch the exception; otherwise
        // the test would not reach the next line.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QVERIFY(forwarded().contains("Exception: handler failed"));
    }

    // The stop window speaks the interface language: where the configuration failed and
    // why, translated; the line and the key as they are, never a value.
    void configurationProblemsAreToldTranslated_data()
    {
        QTest::addColumn<QByteArray>("installation");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no equals sign")
            << QByteArray("TITLE=Каса\nMW_API_URL http://127.0.0.1:1/\n")
            << QStringLiteral("конфигурација инсталације, ред 2: у реду нема знака „=“ (кључ MW_API_URL)");
        QTest::newRow("open quote")
            << QByteArray("MW_API_URL=\"http://secret-host/\n")
            << QStringLiteral("конфигурација инсталације, ред 1: наводник није затворен (кључ MW_API_URL)");
        // One byte over the limit: 1048576 + 1. No line or key is named, since the file is refused
        // as a whole.
        QTest::newRow("file too large")
            << QByteArray(EnvConfig::kMaxFileBytes + 1, '#')
            << QStringLiteral("конфигурација инсталације: датотека је већа од 1048576 бајтова и није прочитана");
    }
    void configurationProblemsAreToldTranslated()
    {
        QFETCH(QByteArray, installation);
        QFETCH(QString, shown);
        // The first text is valid in each row, so the problem can only come from the installation
        // text. load() also affects the configuration in use, which the next line replaces.
        const EnvConfig::Problems problems = EnvConfig::load("MW_API_URL=http://127.0.0.1:1/\n", installation);
        EnvConfig::setForTests({{"THEME", "orange"}});
        QVERIFY(!problems.isEmpty());
        QVERIFY(problems.first().required);
        Localization::instance()->setLocale("sr-Cyrl-RS");
        const QString text = startup::configProblemText(problems.first());
        // The language is switched back before the comparison, so a failing row does not leave
        // Serbian behind for the next one.
        Localization::instance()->setLocale("en-US");
        QCOMPARE(text, shown);
        QVERIFY(!text.contains(QLatin1String("secret-host")));
    }

    // --- routes

    void everyRouteNameHasARoute()
    {
        // The order counts as well as the names, so adding or moving a route means changing this
        // list too.
        QCOMPARE(routes::names(), (QStringList{"loading", "login", "intro", "info", "reports", "transactions",
                                               "settings", "articles", "articleForm", "help", "clients",
                                               "clientsForm", "cardPin"}));
        Navigator nav;
        routes::install(&nav);
        for (const QString &name : routes::names()) {
            // The flag is passed to every route because clientsForm needs it; the others open with
            // it as well.
            QVERIFY2(nav.pushNamed(name, {{"isNewClient", true}}), qPrintable(name));
        }
        QVERIFY(!nav.pushNamed("noSuchRoute"));
    }

    // Only an int is accepted as index. A missing argument means menu 0, while "4" as text and 1.5
    // make the route fail and are not converted.
    void shellRouteTakesTheMenuArgument_data()
    {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<int>("menu"); // -1: the route fails
        QTest::newRow("menu 4") << QVariantMap{{"selectedIndex", 4}} << 4;
        QTest::newRow("no arguments: menu 0") << QVariantMap{} << 0;
        QTest::newRow("text index fails") << QVariantMap{{"selectedIndex", "4"}} << -1;
        QTest::newRow("real index fails") << QVariantMap{{"selectedIndex", 1.5}} << -1;
    }
    void shellRouteTakesTheMenuArgument()
    {
        QFETCH(QVariantMap, arguments);
        QFETCH(int, menu);
        Navigator nav;
        routes::install(&nav);
        // Starts at 2, a value no row expects, so a result of 0 or 4 must have been set by the
        // route that was opened.
        AdaptiveLayoutRoute::setSelectedMenu(2);
        const bool opened = nav.pushNamed(QString(), arguments);
        QCOMPARE(opened, menu >= 0);
        if (!opened)
            return;
        nav.resize(900, 600);
        nav.show();
        // The selected menu is read only once the window is on screen; a route that failed has
        // already returned above, as there is no page to show.
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QCOMPARE(AdaptiveLayoutRoute::selectedMenu(), menu);
    }

    void buyerFormInThePaneNeedsItsFlag()
    {
        Navigator nav;
        routes::install(&nav);
        const Navigator::Route *route = nav.route("clientsForm");
        QVERIFY(route && route->buildForPane);
        // What matters is that the flag is present, not that it is true: an empty map throws,
        // while false builds the page. The page has no owner yet, so the test deletes it.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, route->buildForPane({}));
        delete route->buildForPane({{"isNewClient", false}});
    }

    // --- first-run defaults

    void firstStartWritesTheDefaults()
    {
        // The store is empty here, as on a first start, so each value below was written by
        // initPrefs(). It is a coroutine and has to be waited for before the store is read.
        QCoro::waitFor(MyApp::initPrefs());
        QCOMPARE(m_prefs->getString("maxSizeKeyboard"), std::optional<QString>("enabled"));
        QCOMPARE(m_prefs->getString("longPressPrint"), std::optional<QString>("disabled"));
        QCOMPARE(m_prefs->getString("homeThemeName"), std::optional<QString>("expandableOnLarge"));
        QCOMPARE(m_prefs->getBool("showInputBill"), std::optional<bool>(true));
        QCOMPARE(m_prefs->getString("groupArticlesOnInvoice"), std::optional<QString>("enabled"));
        QVERIFY(!m_prefs->containsKey("prefPrintEnabled")); // cloud only
    }

    void acceptedTermsKeepTheUsersChoices()
    {
        m_prefs->setBool("termsOfUseAccepted", true);
        m_prefs->setString("longPressPrint", "enabled");
        m_prefs->setString("homeThemeName", "standard");
        m_prefs->setString("reverseReceiptItems", "enabled");
        QCoro::waitFor(MyApp::initPrefs());
        QCOMPARE(m_prefs->getString("longPressPrint"), std::optional<QString>("enabled"));
        QVERIFY(!m_prefs->containsKey("showInputBill")); // untouched when the theme is set
        // The stored choice has reached the service too, not only the store; the logout option,
        // which was never stored, reads as off.
        QVERIFY(DataService::instance()->reverseReceiptItems());
        QVERIFY(!DataService::instance()->postPrintLogout());
    }

    // With no acceptance stored, the user's "enabled" is overwritten, the opposite of the test
    // above. The cloud setting additionally writes prefPrintEnabled, which stays absent without
    // it.
    void beforeTheTermsEveryStartResetsLongPressPrint()
    {
        m_prefs->setString("longPressPrint", "enabled");
        EnvConfig::setForTests({{"CLOUD", "true"}});
        QCoro::waitFor(MyApp::initPrefs());
        QCOMPARE(m_prefs->getString("longPressPrint"), std::optional<QString>("disabled"));
        QCOMPARE(m_prefs->getString("prefPrintEnabled"), std::optional<QString>("enabled"));
        EnvConfig::setForTests({{"THEME", "orange"}});
    }

    // --- device model and language

    void scaledDeviceModel_data()
    {
        // The model has to match as a whole: P80 begins with P8 but is not scaled.
        QTest::addColumn<QString>("info"); // "-": no info
        QTest::addColumn<bool>("scaled");
        QTest::newRow("P8") << "Android, Model: P8, 11" << true;
        QTest::newRow("P80 is another model") << "Android, Model: P80, 11" << false;
        QTest::newRow("no info") << "-" << false;
        QTest::newRow("desktop") << "Model: ESIR-PC, Linux" << false;
    }
    void scaledDeviceModel()
    {
        QFETCH(QString, info);
        QFETCH(bool, scaled);
        Json device = Json::object();
        // For "-" the key is left out altogether, which tests a device without the field and not
        // one with an odd text.
        if (info != "-")
            device["info"] = info.toStdString();
        QCOMPARE(MyApp::isScaledDevice(device), scaled);
    }

    void scaledDeviceRestartsTheScreensAndWidensTheWindow()
    {
        MyApp app;
        QCOMPARE(app.rootKey(), QStringLiteral("mainApp-false"));
        app.navigator()->pushNamed("login");
        // The intro page plus the login just pushed. After the rebuild only intro is left, because
        // the changed root key makes the navigator start over.
        QCOMPARE(app.navigator()->depth(), 2);
        DataService::instance()->setDeviceData(Json{{"info", "Model: P8, x"}});
        app.rebuild();
        QCOMPARE(app.rootKey(), QStringLiteral("mainApp-true"));
        QCOMPARE(app.navigator()->names(), QStringList{"intro"});
        QCOMPARE(ShellState::instance()->uiScale(), 1.2);
        // 800 * 1.2 = 960, which falls in the medium class.
        QCOMPARE(FlexibleLayout::widthClassFor(800 * ShellState::instance()->uiScale()), WidthClass::Medium);
        // The scale lives in the shared ShellState, so the device data is cleared and the app
        // rebuilt to bring it back to 1.0 for the tests that follow.
        DataService::instance()->setDeviceData(Json::object());
        app.rebuild();
        QCOMPARE(ShellState::instance()->uiScale(), 1.0);
    }

    void middlewareLanguageReplacesTheRemembered_data()
    {
        QTest::addColumn<QString>("language"); // "-": absent, "!": the sign-in fails
        QTest::addColumn<QString>("locale");
        QTest::newRow("english") << "en-US" << "en-US";
        QTest::newRow("russian") << "ru-RU" << "ru-RU";
        QTest::newRow("absent") << "-" << "sr-Cyrl-RS";
        QTest::newRow("unknown") << "xx-XX" << "sr-Cyrl-RS";
        QTest::newRow("unreachable keeps the locale") << "!" << "hu-HU";
    }
    void middlewareLanguageReplacesTheRemembered()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        // Hungarian is neither the fallback nor a language the other rows expect, so the last row
        // can tell a kept locale from one reset to sr-Cyrl-RS.
        Localization::instance()->setLocale("hu-HU");
        // The sign-in lambda captures nothing and reads the row's language from here. A static is
        // initialised only once, so the value is assigned separately for each row.
        static QString s_language;
        s_language = language;
        MyApp::setDeviceSignIn([]() -> QCoro::Task<> {
            if (s_language == "!")
                throw std::runtime_error("middleware unreachable");
            Json device{{"info", "desktop"}};
            if (s_language != "-")
                device["applicationLanguage"] = s_language.toStdString();
            DataService::instance()->setDeviceData(device);
            co_return;
        });
        MyApp app;
        QSignalSpy rebuilt(&app, &MyApp::rebuilt);
        bool failed = false;
        // App and flag are passed as parameters because a coroutine copies those into its own
        // frame, while captures would stay in the temporary lambda. The exception is turned into a
        // flag, so the checks below run for the failing row too.
        QCoro::waitFor([](MyApp *a, bool *f) -> QCoro::Task<> {
            try {
                co_await a->authData();
            } catch (const std::exception &) {
                *f = true;
            }
        }(&app, &failed));
        QCOMPARE(failed, language == "!");
        QVERIFY(rebuilt.count() >= 1); // rebuilt also after a failure
        QCOMPARE(Localization::instance()->localeKey(), locale);
        if (language != "!") {
            // Remembered as language, script and country joined by "_".
            QCOMPARE(m_prefs->getString("locale"), std::optional<QString>(QString(locale).replace('-', '_')));
        }
        // Puts the real sign-in back; the hook is static and would otherwise serve every MyApp
        // created later.
        MyApp::setDeviceSignIn(&MyApp::defaultDeviceSignIn);
    }

    void aNewLocaleRebuildsTheOpenPages()
    {
        Localization::instance()->setLocale("sr-Cyrl-RS");
        MyApp app;
        // Kept only to compare addresses; the page may be gone after the language change, so it
        // must not be used through this pointer.
        QWidget *before = app.navigator()->top();
        Localization::instance()->setLocale("en-US");
        QWidget *after = app.navigator()->top();
        QVERIFY(after != before);
        QCOMPARE(app.navigator()->names(), QStringList{"intro"});
        // The rebuilt page is the real intro, built under the new language.
        QVERIFY(after->findChild<QAbstractButton *>("introLoginButton"));
        // English has no script part, so two parts are joined; a Serbian Cyrillic locale would
        // give three.
        QCOMPARE(m_prefs->getString("locale"), std::optional<QString>("en_US"));
    }

    void aLanguageThatCannotBeRememberedSaysSo()
    {
        // Kept for the whole run: the DataService holds on to it until the next init().
        static RefusingPreferences refusing;
        Localization::instance()->setLocale("sr-Cyrl-RS");
        // Installed after the first language change, so the switch to en-US is the first one that
        // this store has to refuse.
        DataService::install(std::make_unique<DataService>(&refusing));
        MyApp app;
        Localization::instance()->setLocale("en-US");
        ToastMessenger *toasts = ToastMessenger::of(app.window());
        QVERIFY(toasts);
        // The toast may appear only after the event loop has run, so the check is repeated until
        // it matches or times out. The expected text is looked up while English is still the
        // current language.
        QTRY_COMPARE(toasts->currentText(), l10n::tr("preferenceNotSaved"));
        Localization::instance()->setLocale("sr-Cyrl-RS");
        // Moves the service off the refusing store before the test ends.
        freshPrefs();
    }

    void rememberedLocaleStartsTheProgram()
    {
        m_prefs->setString("locale", "sr_Latn_RS");
        // The stored form is not merely rewritten with hyphens: sr_Latn_RS becomes sr-RS, without
        // its script. With nothing stored, the start falls back to Cyrillic.
        QCOMPARE(startup::startLocale(), QStringLiteral("sr-RS"));
        m_prefs->remove("locale");
        QCOMPARE(startup::startLocale(), QStringLiteral("sr-Cyrl-RS"));
    }

    // The store is never deleted: unreadable content is kept aside, the program starts
    // with defaults and is told once; a second opening gives the same store.
    void unreadableStoreIsKeptAsideAndToldOnce()
    {
        // Switched on before the path is asked for, so that the test writes into Qt's separate
        // test folders and leaves the user's own preferences alone.
        QStandardPaths::setTestModeEnabled(true);
        const auto testPaths = qScopeGuard([] { QStandardPaths::setTestModeEnabled(false); });
        const QString path = FilePreferences::defaultFilePath();
        QDir folder = QFileInfo(path).absoluteDir();
        folder.mkpath(QStringLiteral("."));
        // The pattern also catches copies set aside by earlier runs; one left over would break the
        // count of exactly one below. It runs before the test and, through the guard, after it as
        // well.
        const auto clean = [&folder] {
            for (const QString &name : folder.entryList({QStringLiteral("preferences.json*")}, QDir::Files))
                QFile::remove(folder.filePath(name));
        };
        clean();
        const auto cleanAfter = qScopeGuard(clean);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{ not json");
        file.close();

        const startup::OpenedPreferences first = startup::openPreferences();
        QVERIFY(first.store);
        QVERIFY(first.movedAsideNotice);
        QVERIFY(!first.movedAsideNotice->contains(u"preferencesMovedAside")); // translated
        QVERIFY(!first.store->getString(QStringLiteral("locale")));
        // The dot at the end of the filter leaves out preferences.json itself, so only set-aside
        // copies are counted.
        QCOMPARE(folder.entryList(QDir::Files).filter(QStringLiteral("preferences.json.")).size(), 1);

        const startup::OpenedPreferences second = startup::openPreferences();
        // Both calls return the same store, so a change made through one is seen through the
        // other, and the notice comes only with the call that moved the file.
        QCOMPARE(second.store, first.store);
        QVERIFY(!second.movedAsideNotice);
    }

    // A store that cannot be written loses every change: the user is told once a session.
    void unwritableStoreIsToldOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        std::unique_ptr<FilePreferences> store = FilePreferences::open(path);
        // Created after the store was opened, so opening succeeds and only the later writes fail.
        QVERIFY(QDir().mkpath(path)); // a folder where the file should go: no write lands
        ScriptedUiBridge bridge;
        MyApp app;
        startup::tellWhenPreferencesCannotBeSaved(*store, &app);
        // Two writes fail, yet one alert is expected. Each setter still returns false, so callers
        // learn of the failure even when no alert is shown.
        QVERIFY(!store->setString(QStringLiteral("locale"), QStringLiteral("en-US")));
        QVERIFY(!store->setBool(QStringLiteral("termsOfUseAccepted"), true));
        QTRY_COMPARE(bridge.requests(ScriptedUiBridge::Kind::Alert).size(), 1);
        const QString message = bridge.requests(ScriptedUiBridge::Kind::Alert).first().alert.message;
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY(!message.contains(u"preferencesNotWritable")); // translated
    }

    // --- trusted certificate

    void bundledCertificateIsTrusted()
    {
        QFile file(":/assets/ca/lets-encrypt-r3.pem");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pem = file.readAll();
        QString error;
        QVERIFY(startup::addTrustedCertificates(pem, &error));
        const auto added = QSslCertificate::fromData(pem, QSsl::Pem).value(0);
        QVERIFY(QSslConfiguration::defaultConfiguration().caCertificates().contains(added));
        // Text without a certificate gives false and fills in the reason; the certificate added
        // above is checked before this call.
        QVERIFY(!startup::addTrustedCertificates("not a certificate", &error));
        QVERIFY(!error.isEmpty());
    }

    void certificatesReadAsideAreTrustedAndWaitedFor()
    {
        QFile file(":/assets/ca/lets-encrypt-r3.pem");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto bundled = QSslCertificate::fromData(file.readAll(), QSsl::Pem).value(0);
        // The test before this one may already have added the certificate to the process-wide
        // defaults. With the list emptied, finding it below shows that the reader put it there.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({});
        QSslConfiguration::setDefaultConfiguration(configuration);

        startup::trustBundledCertificateAside();
        // What the process does before it ends: afterwards no thread reads the roots.
        startup::waitForCertificateReader();
        // Waiting ends the thread but does not deliver what it queued for this one. Queued calls
        // are MetaCall events, and the null receiver means those of every object are delivered,
        // without running the rest of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the thread's last word
        QVERIFY(QSslConfiguration::defaultConfiguration().caCertificates().contains(bundled));
        startup::waitForCertificateReader(); // none left: returns at once
    }
};

int main(int argc, char *argv[])
{
    // The program's own application class and not a plain QApplication, because the test with the
    // throwing event handler relies on how it delivers events.
    EsirApplication app(argc, argv);
    TstAppRoot test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_root.moc"
