/*
 * Runs one start-up sequence as a coroutine: a short pause, the device settings, the automatic
 * cashier, a leftover bill, the default table, the fiscal status, then the hand-over to the next
 * route. The steps share the DataService singleton, which keeps the token, settings, cashier and
 * status beyond the life of this page. The page may be destroyed while a step waits, so a QPointer
 * is tested after an await before members are touched again. The last step tells the loop whether
 * to repeat the pass; a settings failure ends the run instead and leaves the retry button to start
 * a new one.
 */
#include "ui/screens/session/loader.h"

#include "ui/layouts/navigator.h"

#include "core/localization/localization.h"
#include "core/models/api_request/error_response.h"
#include "core/models/lpfr/status_codes.h"
#include "core/services/bill_issuing.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "ui/dialogs/alert_dialog.h"
#include "core/platform/async_utils.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Reads as off while the data service has no preferences.
bool autologinEnabled()
{
    Preferences *prefs = DataService::instance()->prefs();
    return prefs && pref::kPrefAutologinEnabled.isOn(*prefs);
}

QVariantMap menuArguments(int menu)
{
    return {{QStringLiteral("selectedIndex"), menu}};
}

} // namespace

Loader::Loader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loader"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *ring = new CircularProgress(150, this);
    ring->setColor(theme::primary());
    ring->setAccessibleName(QStringLiteral("Linear progress indicator"));
    m_spinner = ring;
    layout->addWidget(ring, 0, Qt::AlignCenter);

    m_failureBox = new QWidget(this);
    auto *box = new QVBoxLayout(m_failureBox);
    m_failureLabel = new QLabel(m_failureBox);
    m_failureLabel->setObjectName(QStringLiteral("loaderFailure"));
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    box->addWidget(m_failureLabel);
    m_retry = new KitButton(l10n::tr(QStringLiteral("repeat")), m_failureBox);
    m_retry->setObjectName(QStringLiteral("loaderRetry"));
    m_retry->setMinimumSize(160, 50);
    // Starts the whole sequence over, not just the step that failed. A click during a run does
    // nothing, because initializeData returns at once while m_running is set.
    connect(m_retry, &QPushButton::clicked, this,
            [this] { async::startDetached(initializeData(), "loader: try again"); });
    box->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_failureBox->hide();
    layout->addWidget(m_failureBox, 0, Qt::AlignCenter);
    layout->addStretch();

    // A QCoro task begins running at the call, so initializeData touches the spinner and the
    // failure box before the constructor returns. Both must exist by this line.
    async::startDetached(initializeData(), "loader: load the session");
}

void Loader::showFailure(const QString &text)
{
    m_spinner->hide();
    m_failureLabel->setText(text);
    m_failureBox->show();
}

// The rights are tested in order and the first match wins: a cashier with both reports and
// settings gets menu 2, one with settings alone gets 4. No cashier, or none of the three rights,
// gives 3. The invoice right gives an empty map, so no index is passed on.
QVariantMap Loader::mainScreenArguments(const std::optional<Cashier> &cashier)
{
    if (cashier && cashier->hasRights(QStringLiteral("invoice")))
        return {};
    if (cashier && cashier->hasRights(QStringLiteral("reports")))
        return menuArguments(2);
    if (cashier && cashier->hasRights(QStringLiteral("settings")))
        return menuArguments(4);
    return menuArguments(3);
}

QCoro::Task<> Loader::initializeData()
{
    if (m_running)
        co_return;
    // Keeps two runs from overlapping, which would sign in and navigate twice.
    m_running = true;
    QPointer<Loader> self(this);
    bool again = true;
    while (again) {
        m_failureBox->hide();
        m_spinner->show();
        // Part of the loop, so a repeat after a failed status request also waits 300 ms before
        // asking again.
        co_await QCoro::sleepFor(300ms);
        if (!self)
            co_return;
        const bool settingsReady = co_await setDeviceSettings();
        if (!self)
            co_return;
        if (!settingsReady) {
            // The failure text is already on the page. With the flag left set, the retry button
            // would do nothing.
            m_running = false;
            co_return;
        }
        // Fetched even when automatic login is off; the preference decides only whether the result
        // is signed in.
        std::optional<Cashier> autoCashier = co_await PosMwUtils::getUser();
        if (!self)
            co_return;
        DataService *ds = DataService::instance();
        if (autologinEnabled())
            ds->signIn(autoCashier);
        // A receipt was on its way when the program stopped: before the first sale the
        // cashier hears what became of that bill.
        if (ds->unconfirmed()->leftByEarlierRun()) {
            auto *issuing = new BillIssuing(ds, nullptr, this);
            // Awaited before the table is chosen, so that the isHeld() test below sees the outcome
            // of the settling.
            co_await issuing->settleLeftOver();
            if (!self)
                co_return;
            issuing->deleteLater();
        }
        // A logout forgets the table: the new session starts at the default one.
        if (ds->isHorecaEnabled() && !ds->currentPosition() && !ds->unconfirmed()->isHeld()) {
            try {
                co_await ds->selectDefaultPosition();
            } catch (const std::exception &) {
                // Without a table the cashier picks one on the positions screen.
            }
            if (!self)
                co_return;
        }
        // True repeats the whole pass, settings included. False means that the page has handed
        // over to the next route or is gone.
        again = co_await checkPin();
        if (!self)
            co_return;
    }
    m_running = false;
}

// Gives true once settings are available, whether just loaded or kept from before. On false,
// either a failure is showing or the page is gone.
QCoro::Task<bool> Loader::setDeviceSettings()
{
    QPointer<Loader> self(this);
    DataService *ds = DataService::instance();
    if (!ds->authData()) {
        // Reached before the device sign-in finished (the login opened first): the token,
        // then the settings as well, so the shell never opens without them.
        QString details;
        bool tokenRead = false;
        try {
            AuthData auth = co_await PosMwUtils::getDeviceToken(false);
            ds->setAuthData(auth);
            tokenRead = true;
        } catch (const std::exception &e) {
            details = QString::fromUtf8(e.what());
        }
        if (!self)
            co_return false;
        if (!tokenRead) {
            showFailure(l10n::tr(QStringLiteral("loaderDeviceTokenError")) + QLatin1Char('\n') + details);
            co_return false;
        }
    }
    PosMwUtils::OrError<Json> settings = co_await PosMwUtils::getSettings();
    if (const Json *map = std::get_if<Json>(&settings)) {
        // Stored without testing the page first: the settings belong to the data service and stay
        // useful even if this page has closed meanwhile.
        ds->setDeviceSettings(*map);
        co_return true;
    }
    // Settings loaded before stay in use; with none at all the shell would run blind.
    if (ds->deviceSettings())
        co_return true;
    if (self)
        showFailure(l10n::tr(QStringLiteral("loaderSettingsError")) + QLatin1Char('\n')
                    + std::get<ErrorResponse>(settings).message);
    co_return false;
}

QCoro::Task<bool> Loader::checkPin()
{
    QPointer<Loader> self(this);
    QString details;
    bool failed = false;
    try {
        Status status = co_await LpfrUtils::getStatus();
        DataService::instance()->setLpfrStatus(status);
    } catch (const ErrorException &e) {
        // The error leaves the handler through these two variables, because C++ does not allow
        // co_await inside a catch block and the dialog has to be awaited.
        failed = true;
        details = e.errorResponse().message;
    } catch (const std::exception &e) {
        failed = true;
        details = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return false;
    if (failed) {
        const bool retry = co_await goToSettingsScreenOnError(details);
        co_return retry;
    }
    // Reached only after a status was stored above, which the dereference relies on.
    if (DataService::instance()->lpfrStatus()->hasGeneralCode(status_codes::kPinRequired.toString()))
        leave(QStringLiteral("cardPin"), {});
    else
        goToMainScreen();
    co_return false;
}

void Loader::goToMainScreen()
{
    leave(QString(), mainScreenArguments(DataService::instance()->cashier()));
}

// The text is taken by value so that the coroutine frame owns it while the dialog is open.
QCoro::Task<bool> Loader::goToSettingsScreenOnError(QString details)
{
    QPointer<Loader> self(this);
    bool retry = false;
    AlertOptions options;
    options.context = this;
    options.title = l10n::tr(QStringLiteral("error"));
    options.details = details;
    // Besides going on to the settings, the cashier may simply ask again.
    options.actionText = l10n::tr(QStringLiteral("repeat"));
    // The reference stays valid because retry lives in this coroutine's frame, which waits for the
    // dialog to end. Closing the dialog without this action leaves it false and leads on to menu
    // 4.
    options.onAction = [&retry] { retry = true; };
    QCoro::Task<bool> alert = showAlertDialog(l10n::tr(QStringLiteral("unavailablePfr")), options);
    co_await std::move(alert);
    if (!self)
        co_return false;
    if (retry)
        co_return true;
    leave(QString(), menuArguments(4));
    co_return false;
}

// The signal goes out in either case, but the route is replaced only while this page is on top. A
// sequence that ends under another page therefore does not replace that one.
void Loader::leave(const QString &route, const QVariantMap &arguments)
{
    Q_EMIT finished(route, arguments);
    if (Navigator *nav = Navigator::root(); nav && nav->top() == this)
        nav->pushReplacementNamed(route, arguments);
}
