/*
 * Collects what the shell needs to know into one ShellFacts value and merges the change notices of
 * the data service and the WebSocket link into a single changed() signal. Nothing is cached: a
 * listener calls facts() again after the signal, and the value is built anew from the current
 * sources. The link's counters join in once watchLink() has run. A facts source or link functions
 * set from outside take the place of the real objects.
 */
#include "ui/layouts/shell_state.h"

#include "core/models/json_rules.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/platform/env_config.h"
#include "core/middleware/ws_utils.h"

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
    // A given source replaces the state's facts as a whole; the two are not merged.
    return m_factsSource ? m_factsSource() : stateFacts();
}

ShellFacts ShellState::stateFacts() const
{
    // Needs an installed data service, as the pointer is used without a test.
    const DataService *data = DataService::instance();
    ShellFacts f;
    const auto &cashier = data->cashier();
    f.cashierSignedIn = cashier.has_value();
    f.holdsInvoice = data->cashierHasRights(QStringLiteral("invoice"));
    f.holdsTransactions = data->cashierHasRights(QStringLiteral("transactions"));
    f.holdsReports = data->cashierHasRights(QStringLiteral("reports"));
    f.holdsEInvoiceOverview = data->cashierHasRights(QStringLiteral("transactions"), QStringLiteral("eInvoiceOverview"));
    f.hasEDespatchOverviewRight = data->hasEDespatchOverviewRight();
    f.hasEfakturaAndApi = data->device()->hasEfakturaAndApi();
    f.hasEOtpremnicaAndApi = data->device()->hasEOtpremnicaAndApi();
    f.isCloud = EnvConfig::isLoaded() && DataService::isCloud();
    f.vpfrEnabled = mw_settings::kVpfrEnabled.isOn(data->deviceSettings());
    // Asking for the link object would create it, so until watchLink() has run the counters stay 0
    // and lpfrState stays unset.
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
    // A second connection would emit changed() twice for each change of the link.
    if (m_linkWatched)
        return;
    m_linkWatched = true;
    // Creating the link object starts its keep-alive timer; it is made on first use.
    connect(WsUtils::instance(), &WsUtils::changed, this, &ShellState::changed);
}

void ShellState::connectWebSocket()
{
    // With a connect function set, the link object is neither created nor watched here.
    if (m_link.connect) {
        m_link.connect();
        return;
    }
    // Watching comes first, so changes announced while the connection opens already reach the
    // shell.
    watchLink();
    WsUtils::instance()->connect();
}

void ShellState::sendWsMessage(const QString &text)
{
    if (m_link.send) {
        m_link.send(text);
        return;
    }
    WsUtils::sendMessage(text);
}

void ShellState::printKeyReleased()
{
    Q_EMIT printKeyReleasedInShell();
}

void ShellState::setFactsSource(FactsSource source)
{
    // An empty function tests as false in facts(), which then falls back to stateFacts().
    m_factsSource = std::move(source);
    Q_EMIT changed();
}

void ShellState::setLink(Link link)
{
    // No signal is needed: the functions are looked up at each call.
    m_link = std::move(link);
}

void ShellState::setUiScale(double scale)
{
    // Setting 1.0 again emits nothing, while going from 1.0 to 1.2 does.
    if (qFuzzyCompare(m_uiScale, scale))
        return;
    m_uiScale = scale;
    Q_EMIT scaleChanged();
}
