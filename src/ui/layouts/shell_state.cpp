#include "ui/layouts/shell_state.h"

#include "core/models/json_rules.h"
#include "core/services/data_service.h"
#include "core/services/preference_keys.h"
#include "core/utils/env_config.h"
#include "core/utils/ws_utils.h"

ShellState::ShellState()
{
    // The application state and the link notify; the shell reads both again.
    DataService::followInstalled(this, [this](DataService *state) {
        connect(state, &DataService::changed, this, &ShellState::changed);
    });
}

ShellState *ShellState::instance()
{
    static ShellState *state = new ShellState; // lives for the process
    return state;
}

ShellFacts ShellState::facts() const
{
    if (m_testFacts)
        return *m_testFacts;
    const DataService *data = DataService::instance();
    ShellFacts f;
    const auto &cashier = data->cashier();
    f.cashierSignedIn = cashier.has_value();
    f.holdsInvoice = data->cashierHasRights(QStringLiteral("invoice"));
    f.holdsTransactions = data->cashierHasRights(QStringLiteral("transactions"));
    f.holdsReports = data->cashierHasRights(QStringLiteral("reports"));
    f.holdsEInvoiceOverview = data->cashierHasRights(QStringLiteral("transactions"), QStringLiteral("eInvoiceOverview"));
    f.hasEDespatchOverviewRight = data->hasEDespatchOverviewRight();
    f.hasEfakturaAndApi = data->hasEfakturaAndApi();
    f.hasEOtpremnicaAndApi = data->hasEOtpremnicaAndApi();
    f.isCloud = EnvConfig::isLoaded() && DataService::isCloud();
    f.vpfrEnabled = mw_settings::kVpfrEnabled.isOn(data->deviceSettings());
    if (m_linkWatched) {
        const WsUtils *ws = WsUtils::instance();
        f.taxCoreQueueSize = ws->taxCoreQueueSize();
        f.purchaseInvoicesUnreadCount = ws->purchaseInvoicesUnreadCount();
        f.despatchAdvicesUnreadCount = ws->despatchAdvicesUnreadCount();
        f.criticalsCount = ws->criticalsCount();
        f.warningsCount = ws->warningsCount();
        f.informationsCount = ws->informationsCount();
        if (!ws->lpfrState().isEmpty())
            f.lpfrState = ws->lpfrState();
    }
    return f;
}

void ShellState::watchLink()
{
    if (m_linkWatched)
        return;
    m_linkWatched = true;
    // Creating the link object starts its keep-alive timer; it is made on first use.
    connect(WsUtils::instance(), &WsUtils::changed, this, &ShellState::changed);
}

void ShellState::connectWebSocket()
{
    if (m_testConnect) {
        m_testConnect();
        return;
    }
    watchLink();
    WsUtils::instance()->connect();
}

void ShellState::sendWsMessage(const QString &text)
{
    if (m_testSend) {
        m_testSend(text);
        return;
    }
    WsUtils::sendMessage(text);
}

void ShellState::printKeyReleased()
{
    DataService::instance()->f10IsPressed();
    Q_EMIT printKeyReleasedInShell();
}

void ShellState::setFactsForTests(const ShellFacts &facts)
{
    m_testFacts = facts;
    Q_EMIT changed();
}

void ShellState::setLinkForTests(std::function<void()> connect,
                                 std::function<void(const QString &)> send)
{
    m_testConnect = std::move(connect);
    m_testSend = std::move(send);
}

void ShellState::setUiScale(double scale)
{
    if (qFuzzyCompare(m_uiScale, scale))
        return;
    m_uiScale = scale;
    Q_EMIT scaleChanged();
}
