#include "app/startup.h"

#include "app/sales_wiring.h"

#include "app/error_capture.h"
#include "app/esir_application.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/app_ui_bridge.h"
#include "ui/utils/file_dialogs.h"
#include "core/localization/locales.h"
#include "core/localization/localization.h"
#include "app/my_app.h"
#include "core/services/data_service.h"
#include "core/prefs/file_preferences.h"
#include "core/prefs/preference_keys.h"
#include "app/startup_failure_window.h"
#include "ui/utils/toasts.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/promotion_utils.h"
#include "core/middleware/time_outs.h"
#include "core/middleware/ws_utils.h"

#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcStartup, "esir.startup")

namespace startup {

namespace {

const QString kCaResource = QStringLiteral(":/assets/ca/lets-encrypt-r3.pem");

// The cloud variant's sign-in; on the desktop it succeeds at once.
QCoro::Task<bool> cloudSignIn()
{
    co_return true;
}

// Calls `work` once, after the first painted frame of any window (when that frame is on the
// screen), or after `latest` if none is painted; not at all once `context` is gone.
class AfterFirstFrame : public QObject
{
public:
    AfterFirstFrame(QObject *context, std::function<void()> work, std::chrono::milliseconds latest)
        : m_context(context)
        , m_work(std::move(work))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(latest, this, &AfterFirstFrame::run);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // The frame is flushed once this paint's handling is over; what else was queued
            // behind it (a first-frame mark of the test build) goes first.
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, &AfterFirstFrame::run); });
        }
        return false;
    }

private:
    void run()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_work && m_context)
            std::exchange(m_work, {})();
        deleteLater();
    }

    QPointer<QObject> m_context;
    std::function<void()> m_work;
};

void showStop(const QString &reason)
{
    auto *window = new StartupFailureWindow(reason);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

} // namespace

QString configProblemText(const EnvConfig::Problem &problem)
{
    QString where = problem.source;
    if (problem.source == u"bundled")
        where = l10n::tr(QStringLiteral("configBundled"));
    else if (problem.source == u"installation")
        where = l10n::tr(QStringLiteral("configInstallation"));
    const QString why = problem.reasonKey.isEmpty()
                            ? problem.reason
                            : l10n::tr(problem.reasonKey, {{QStringLiteral("n"), QString::number(problem.limit)}});
    QString text = problem.line > 0
                       ? l10n::tr(QStringLiteral("configProblemLine"),
                                  {{QStringLiteral("s"), where},
                                   {QStringLiteral("l"), QString::number(problem.line)},
                                   {QStringLiteral("r"), why}})
                       : l10n::tr(QStringLiteral("configProblemFile"),
                                  {{QStringLiteral("s"), where}, {QStringLiteral("r"), why}});
    if (!problem.key.isEmpty())
        text = l10n::tr(QStringLiteral("configProblemKey"), {{QStringLiteral("p"), text}, {QStringLiteral("k"), problem.key}});
    return text;
}

bool addTrustedCertificates(const QByteArray &pem, QString *error)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty()) {
        if (error)
            *error = QStringLiteral("no PEM certificate could be read");
        return false;
    }
    // Adding certificates to a configuration stops Qt from loading the system's roots on
    // demand, so they are taken in explicitly: the bundled CA is trusted besides them.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = configuration.caCertificates();
    if (trusted.isEmpty())
        trusted = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &certificate : certificates)
        if (!trusted.contains(certificate))
            trusted.append(certificate);
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

namespace {

// The reader of the system's roots while it runs; the process waits for it before it ends,
// since OpenSSL's exit handlers pull its tables from under a thread still parsing.
QPointer<QThread> &certificateReader()
{
    static QPointer<QThread> reader;
    return reader;
}

} // namespace

void trustBundledCertificateAside()
{
    QFile file(kCaResource);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcStartup).noquote() << "Trusted CA certificate not added:" << kCaResource << file.errorString();
        return;
    }
    // Reading the system's roots takes tens of milliseconds: a thread of its own does it,
    // so that it never runs inside the cashier's first taps; the configuration is set on
    // this thread, as every other use of it is.
    auto roots = std::make_shared<QList<QSslCertificate>>();
    auto bundled = std::make_shared<QList<QSslCertificate>>();
    const QByteArray pem = file.readAll();
    QThread *reader = QThread::create([roots, bundled, pem] {
        *bundled = QSslCertificate::fromData(pem, QSsl::Pem);
        *roots = QSslConfiguration::systemCaCertificates();
    });
    QObject::connect(reader, &QThread::finished, qApp, [reader, roots, bundled] {
        reader->deleteLater();
        if (bundled->isEmpty()) {
            qCDebug(lcStartup).noquote() << "Trusted CA certificate not added: no PEM certificate could be read";
            return;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> trusted = configuration.caCertificates();
        if (trusted.isEmpty())
            trusted = *roots;
        for (const QSslCertificate &certificate : std::as_const(*bundled))
            if (!trusted.contains(certificate))
                trusted.append(certificate);
        configuration.setCaCertificates(trusted);
        QSslConfiguration::setDefaultConfiguration(configuration);
    });
    certificateReader() = reader;
    reader->start(QThread::LowPriority);
}

void waitForCertificateReader()
{
    if (QThread *reader = certificateReader())
        reader->wait();
}

void trustBundledCertificate()
{
    QFile file(kCaResource);
    QString error;
    if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("%1: %2").arg(kCaResource, file.errorString());
    else if (addTrustedCertificates(file.readAll(), &error))
        return;
    qCDebug(lcStartup).noquote() << "Trusted CA certificate not added:" << error;
}

OpenedPreferences openPreferences()
{
    static std::unique_ptr<FilePreferences> store; // lives as long as the process
    OpenedPreferences opened;
    if (!store) {
        store = FilePreferences::open();
        if (const std::optional<QString> movedTo = store->takeMovedAsideNotice())
            opened.movedAsideNotice
                = l10n::tr(QStringLiteral("preferencesMovedAside"), {{QStringLiteral("p"), *movedTo}});
    }
    opened.store = store.get();
    opened.file = store.get();
    return opened;
}

void tellWhenPreferencesCannotBeSaved(FilePreferences &store, MyApp *root)
{
    const QString path = store.filePath();
    const QPointer<MyApp> announcer(root);
    store.setWriteFailureHandler([announcer, path](const QString &reason) {
        qCWarning(lcStartup).noquote() << "Preferences not writable:" << path << reason;
        if (announcer)
            announcer->announcePreferencesNotWritable(l10n::tr(
                QStringLiteral("preferencesNotWritable"), {{QStringLiteral("p"), path}, {QStringLiteral("e"), reason}}));
    });
}

QString startLocale()
{
    Preferences *prefs = DataService::instance()->prefs();
    return locales::resolveRemembered(prefs ? pref::kLocale.get(*prefs) : std::nullopt);
}

void rememberLocaleChanges()
{
    QObject::connect(Localization::instance(), &Localization::localeChanged, Localization::instance(), [] {
        Preferences *prefs = DataService::instance()->prefs();
        const auto locale = locales::localeForKey(Localization::instance()->localeKey());
        if (locale && (!prefs || !pref::kLocale.set(*prefs, locales::rememberedText(*locale))))
            showToast(l10n::tr(QStringLiteral("preferenceNotSaved"))); // the next start forgets it
    });
}

QCoro::Task<> run(std::unique_ptr<MyApp> *app, Options options)
{
    // The shared objects that exist before anything is read.
    AdaptiveLayoutRoute::instance();

    // The configuration; without it no screen can be shown.
    EnvConfig::Problems configProblems;
    try {
        configProblems = EnvConfig::loadFromResources();
    } catch (const ConfigError &e) {
        error_capture::handle(error_capture::kGuardedPrefix, QString::fromUtf8(e.what()));
        showStop(l10n::tr(QStringLiteral("startupConfigMissing")));
        co_return;
    }
    // Lines that could not be used are named (never their values); when a key start-up
    // needs is affected, a silent fall-back to the bundled address would be worse.
    for (const EnvConfig::Problem &problem : std::as_const(configProblems)) {
        qCWarning(lcStartup).noquote() << problem.describe();
        if (problem.required) {
            showStop(l10n::tr(QStringLiteral("startupConfigUnreadable"),
                              {{QStringLiteral("p"), configProblemText(problem)}}));
            co_return;
        }
    }

    // The CA the middleware's certificate chains to. Reading the system's roots with it
    // takes a noticeable moment; a middleware reached without TLS does not wait for it, and
    // it is read once the first frame is shown.
    const QString base = EnvConfig::valueOr(QStringLiteral("MW_API_URL"), QString());
    const bool tls = base.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)
                     || base.startsWith(QLatin1String("wss:"), Qt::CaseInsensitive);
    if (tls) {
        trustBundledCertificate();
    } else {
        // Its thread would compete with the first frame for the loader and the allocator.
        new AfterFirstFrame(qApp, [] { trustBundledCertificateAside(); },
                            timeouts::scaled(timeouts::kSignInWithoutFrame));
    }

    // The middleware.
    HttpUtils::setBaseUrl(EnvConfig::value(QStringLiteral("MW_API_URL")));
    promotion_utils::setPromotionSource(&PosMwUtils::getPromotionsForArticle);

    // The cloud variant signs in first; without success nothing is shown.
    if (EnvConfig::valueOr(QStringLiteral("CLOUD"), QStringLiteral("false")) == QLatin1String("true")) {
        if (!co_await cloudSignIn())
            co_return;
    }

    // The preferences store and the first bill. Unreadable content has been moved aside
    // (never deleted), and the notice waits for the root; an I/O failure stops start-up.
    OpenedPreferences prefs;
    try {
        prefs = openPreferences();
    } catch (const PreferencesError &e) {
        error_capture::handle(error_capture::kGuardedPrefix, QString::fromUtf8(e.what()));
        showStop(l10n::tr(QStringLiteral("startupPrefsFailed"), {{QStringLiteral("p"), QString::fromUtf8(e.what())}}));
        co_return;
    }
    const std::optional<QString> notice = prefs.movedAsideNotice;
    DataService *data = DataService::install(std::make_unique<DataService>(prefs.store));
    // A bill whose receipt was on its way when the program stopped stays the bill.
    if (!data->unconfirmed()->isHeld())
        data->clearInvoice();

    // The remembered locale (the system's is not used).
    Localization::instance()->setLocale(startLocale());
    rememberLocaleChanges();

    // The root, and what core code asks of the user answered on it.
    AppUiBridge::installForApplication();
    file_dialogs::install();
    *app = std::make_unique<MyApp>(nullptr, options.initialRoute);
    if (options.beforeShow)
        options.beforeShow(**app);
    (*app)->show();
    // The sign-in request and the first-run defaults need not delay the first frame (making
    // the first request sets up the network stack and its thread).
    MyApp *root = app->get();
    new AfterFirstFrame(root, [root] { root->start(); }, timeouts::scaled(timeouts::kSignInWithoutFrame));
    if (notice)
        (*app)->announcePreferencesMovedAside(*notice);
    if (prefs.file)
        tellWhenPreferencesCannotBeSaved(*prefs.file, root);
}

int main(int argc, char *argv[], Options options)
{
    EsirApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("esir"));
    error_capture::setSink([](const QString &text) { WsUtils::logMessage(text); });
    // What goes wrong before the WebSocket link is open (or while it is down) is kept here.
    error_capture::setLocalLogFile(error_capture::defaultLocalLogPath());
    error_capture::install();

    std::unique_ptr<MyApp> root;
    async::startDetached(run(&root, std::move(options)), QStringLiteral("Start-up"));
    const int code = QApplication::exec();
    waitForCertificateReader();
    // The network goes while the application is whole: replies still delivered by its
    // thread must not meet a half-destroyed application. Otherwise nothing is done at exit;
    // the window goes with the process.
    HttpUtils::shutDownNetwork();
    root.release();
    return code;
}

} // namespace startup
