/*
 * Holds a WebSocket to the middleware and turns the JSON frames it pushes into counts, flags and
 * texts for callers to read. connect creates the channel; once it is open, onReady sends the held
 * texts and asks for the whole state, and from then on each text frame passes through
 * processMessage, which updates the members and emits changed. A loss goes to reconnect, which
 * drops the channel and starts the timer that calls connect again. m_channel and m_connected
 * together tell the three states apart: no channel, opening, and ready.
 */
#include "core/middleware/ws_utils.h"

#include "core/middleware/http_utils.h"

#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "core/middleware/time_outs.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>

#include <cmath>
#include <exception>
#include <vector>
#include <limits>

Q_LOGGING_CATEGORY(lcWs, "esir.ws")

namespace {

const QString kDefaultAddress = QStringLiteral("ws://127.0.0.1:3566/api/");

QString request(const char *what)
{
    return rec::dumpText(Json{{"type", "Request"}, {"data", what}});
}

Json initialAlerts()
{
    return Json{{"type", "AlertsUpdate"},
                {"data", Json{{"criticals", Json::array()},
                              {"warnings", Json::array()},
                              {"informations", Json::array()}}}};
}

// A frame whose "data" does not have the form its type needs.
class FrameError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Unlike the list and counter readers below, this treats a missing "data" as a failure. The caller
// must keep the message alive while it uses the returned reference.
const Json &requireData(const Json &message, const char *type)
{
    const Json *data = rec::find(message, "data");
    if (!data || !data->is_object())
        throw FrameError(std::string(type) + ": data is not an object");
    return *data;
}

// Length of an alert list; absent or null counts as empty.
int listLength(const Json &data, const char *key)
{
    const Json *list = rec::find(data, key);
    if (!list)
        return 0;
    if (!list->is_array())
        throw FrameError(std::string("AlertsUpdate: ") + key + " is not a list");
    return int(list->size());
}

// An integer counter; absent or null counts as 0.
int counter(const Json &data, const char *type, const char *key)
{
    const Json *value = rec::find(data, key);
    if (!value)
        return 0;
    // Read as 64 bits first and then checked, so 3000000000 is reported as out of range instead of
    // wrapping to a negative count.
    const std::optional<qint64> number = rec::int64Value(*value);
    if (!number || *number < std::numeric_limits<int>::min()
        || *number > std::numeric_limits<int>::max())
        throw FrameError(std::string(type) + ": " + key + " is not an integer in range");
    return int(*number);
}

// The text under "data"; none when absent or null, a failure when it is no text.
std::optional<QString> dataText(const Json &message, const char *type)
{
    const Json *data = rec::find(message, "data");
    if (!data)
        return std::nullopt;
    if (!data->is_string())
        throw FrameError(std::string(type) + ": data is not a text");
    return QString::fromStdString(data->get_ref<const std::string &>());
}

// A decimal number text; 0 when it is none.
double numberFromText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// A decimal integer text ("3.0" is none); 0 when it is none.
int integerFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

WsUtils::WsUtils(QObject *parent)
    : QObject(parent)
{
    // Called from here alone, so a reconnect leaves the last pushed values in place until new
    // frames replace them.
    resetState();
    // One loss gives one attempt; reconnect starts the timer again with a new wait when that
    // attempt fails too.
    m_reconnectTimer.setSingleShot(true);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, &WsUtils::connect);
    // Ticks count from the creation of the instance and run for the whole process.
    QObject::connect(&m_keepAlive, &QTimer::timeout, this, &WsUtils::keepAlive);
    m_keepAlive.start(timeouts::scaled(timeouts::kWsKeepAlive));
}

WsUtils::~WsUtils() = default;

namespace {

WsUtils *g_installedLink = nullptr;

// Every link ever installed, never destroyed: pending tasks may still reach a retired one.
std::vector<std::unique_ptr<WsUtils>> &installedLinks()
{
    static std::vector<std::unique_ptr<WsUtils>> links;
    return links;
}

} // namespace

WsUtils *WsUtils::instance()
{
    if (!g_installedLink)
        install(std::make_unique<WsUtils>());
    return g_installedLink;
}

WsUtils *WsUtils::install(std::unique_ptr<WsUtils> fresh)
{
    // The old link is silenced before the new one is published, so two installed links never hold
    // a channel at the same time.
    if (g_installedLink)
        g_installedLink->retire();
    // The pointer has to be read before the move below empties fresh; from then on the list owns
    // the link.
    g_installedLink = fresh.get();
    installedLinks().push_back(std::move(fresh));
    return g_installedLink;
}

void WsUtils::retire()
{
    // dropChannel cuts the channel's signals before closing it, so the close cannot run reconnect
    // and start the timer again after it is stopped below.
    dropChannel();
    m_reconnectTimer.stop();
    m_keepAlive.stop();
}

QString WsUtils::address(const std::optional<QString> &mwApiUrl)
{
    QString base = mwApiUrl ? *mwApiUrl : kDefaultAddress;
    base.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
    base.replace(QStringLiteral("https://"), QStringLiteral("wss://"));
    return base + QStringLiteral("messaging?s=null");
}

void WsUtils::connect()
{
    // A channel that is still opening counts too, so a second call cannot start a parallel link.
    if (m_channel)
        return;

    QNetworkRequest handshake;
    try {
        // The address and the credentials are asked for again on each attempt. An empty base URL
        // selects the loopback default.
        const QString base = HttpUtils::baseUrl();
        const QUrl url(address(base.isEmpty() ? std::nullopt : std::optional<QString>(base)),
                       QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"ws" && url.scheme() != u"wss"))
            throw std::runtime_error("invalid WebSocket address: " + url.toString().toStdString());
        handshake.setUrl(url);
        // The same credentials as every HTTP request.
        if (const auto sn = EnvConfig::value(QStringLiteral("SN")))
            handshake.setRawHeader("X-Dunex-SerialNumber", sn->toUtf8());
        if (const auto key = EnvConfig::value(QStringLiteral("API_KEY")))
            handshake.setRawHeader("Authorization", "Bearer " + key->toUtf8());
    } catch (const std::exception &e) {
        qCDebug(lcWs).noquote() << "Exception:" << e.what();
        // A bad address is treated like a lost link: connect runs again after the growing wait.
        reconnect();
        return;
    }

    auto *channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Set before open, because the handlers below compare their channel with m_channel, and send
    // holds texts only while a channel exists.
    m_channel = channel;
    // A message larger than any JSON text we read closes the link instead of filling memory.
    channel->setMaxAllowedIncomingMessageSize(quint64(rec::kMaxTextBytes));
    // Frames are read through a connected slot so none is dropped between awaits.
    QObject::connect(channel, &QWebSocket::textMessageReceived, this, &WsUtils::processMessage);
    // Only logs. Reconnecting is left to the disconnected handler, so that one loss is not counted
    // twice in m_retries.
    QObject::connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [channel](QAbstractSocket::SocketError) {
                         qCDebug(lcWs).noquote() << "WebSocket error:" << channel->errorString();
                     });
    QObject::connect(channel, &QWebSocket::disconnected, this, [this, channel] {
        // A late signal from a channel that was already replaced must not tear down the current
        // one.
        if (channel != m_channel)
            return;
        qCDebug(lcWs) << "WebSocket done";
        reconnect();
    });
    QObject::connect(channel, &QWebSocket::connected, this, [this, channel] {
        if (channel == m_channel)
            onReady();
    });
    channel->open(handshake);
}

void WsUtils::onReady()
{
    qCDebug(lcWs) << "WebSocket connected";
    // Has to be set before the send below, which would otherwise put GetAll into m_held, where
    // nothing sends it until another link becomes ready.
    m_connected = true;
    // The next loss starts again at the shortest wait.
    m_retries = 0;
    const QStringList held = std::exchange(m_held, {});
    for (const QString &text : held)
        m_channel->sendTextMessage(text);
    send(request("GetAll"));
}

void WsUtils::dropChannel()
{
    // Texts held for this opening are given up here, so they do not turn up on a later link.
    m_held.clear();
    m_connected = false;
    if (QWebSocket *channel = m_channel) {
        // Cleared before the close, so that code reached from it already sees no channel.
        m_channel = nullptr;
        channel->disconnect(this);
        channel->close();
        // Deletion is deferred because this can run inside the channel's own disconnected signal,
        // by way of reconnect; deleting it at once would destroy the sender while it is still
        // emitting.
        channel->deleteLater();
    }
}

void WsUtils::reconnect()
{
    // Counted before the wait is worked out, so the first loss waits one step and the third in a
    // row 3 x 2000 = 6000 ms at scale 1. The wait has no upper bound.
    ++m_retries;
    qCDebug(lcWs).noquote() << QStringLiteral("WebSocket reconnecting (retry %1)").arg(m_retries);
    dropChannel();
    m_reconnectTimer.start(timeouts::scaled(timeouts::kWsReconnectStep * m_retries));
}

std::optional<std::chrono::milliseconds> WsUtils::pendingReconnect() const
{
    if (!m_reconnectTimer.isActive())
        return std::nullopt;
    // This is the full length of the scheduled wait, not the time still left.
    return m_reconnectTimer.intervalAsDuration();
}

void WsUtils::keepAlive()
{
    // Without this check, Pings would pile up in m_held while a channel is opening.
    if (m_connected)
        send(request("Ping"));
}

void WsUtils::send(const QString &text)
{
    if (!m_channel)
        return;
    if (!m_connected) {
        m_held.append(text);
        return;
    }
    m_channel->sendTextMessage(text);
}

void WsUtils::sendMessage(const QString &text)
{
    instance()->send(text);
}

void WsUtils::sendLog(const QString &level, const QString &text)
{
    // Built as JSON values rather than joined text, so quotes and line breaks in the message
    // cannot break the frame.
    Json data = Json::object();
    data["level"] = level.toStdString();
    // Whatever the caller passes, no secret leaves the register in a log line.
    data["message"] = HttpUtils::maskedBodyText(text).toStdString();
    Json message = Json::object();
    message["type"] = "Log";
    message["data"] = std::move(data);
    sendMessage(rec::dumpText(message));
}

void WsUtils::logMessage(const QString &text)
{
    sendLog(QStringLiteral("Debug"), text);
}

void WsUtils::setProgress(std::optional<Json> value)
{
    // An equal value stops here, so a repeated progress frame causes no signal.
    if (value == m_progress)
        return;
    m_progress = std::move(value);
    Q_EMIT progressChanged();
}

void WsUtils::processMessage(const QString &text)
{
    std::string type;
    try {
        const Json message = rec::parse(text.toUtf8());
        if (!message.is_object())
            throw FrameError("message is not an object");
        if (const Json *t = rec::find(message, "type"); t && t->is_string())
            type = t->get<std::string>();

        if (type == "AlertsUpdate") {
            // Stored before the lists are checked. If "warnings" turns out not to be a list, the
            // new message and the criticals count stay, the other two counts keep their old
            // values, and changed is not emitted.
            m_lastWsMessage = message;
            const Json &data = requireData(message, "AlertsUpdate");
            m_criticalsCount = listLength(data, "criticals");
            m_warningsCount = listLength(data, "warnings");
            m_informationsCount = listLength(data, "informations");
        } else if (type == "EFakturaUpdate") {
            // The counter is read completely before the assignment, so a frame that fails leaves
            // the old count.
            m_purchaseInvoicesUnreadCount = counter(requireData(message, "EFakturaUpdate"),
                                                    "EFakturaUpdate", "purchaseInvoicesUnreadCount");
        } else if (type == "EOtpremnicaUpdate") {
            m_despatchAdvicesUnreadCount = counter(requireData(message, "EOtpremnicaUpdate"),
                                                   "EOtpremnicaUpdate", "despatchAdvicesUnreadCount");
        } else if (type == "AmountSumUpdate") {
            m_amountSum = numberFromText(dataText(message, "AmountSumUpdate").value_or("0.0"));
        } else if (type == "TaxCoreQueueSizeUpdate") {
            m_taxCoreQueueSize =
                integerFromText(dataText(message, "TaxCoreQueueSizeUpdate").value_or("0"));
        } else if (type == "FisQueueSizeUpdate") {
            m_fisQueueSize = integerFromText(dataText(message, "FisQueueSizeUpdate").value_or("0"));
        } else if (type == "StatusUpdate") {
            // A frame without data clears the state text.
            m_lpfrState = dataText(message, "StatusUpdate").value_or(QString());
        } else if (type == "VpfrModeEnabled") {
            const Json *data = rec::find(message, "data");
            if (data && !data->is_boolean())
                throw FrameError("VpfrModeEnabled: data is not a truth value");
            // Absent or null data gives false, not none: once such a frame has arrived, the flag
            // counts as known.
            m_vpfrModeEnabled = data && data->get<bool>();
        } else if (type == "ProgressUpdate") {
            const Json *data = rec::find(message, "data");
            // Anything but an object, null and absent included, ends the progress. The return
            // skips changed, as setProgress emits its own signal.
            setProgress(data && data->is_object() ? std::optional<Json>(*data) : std::nullopt);
            return;
        }
    } catch (const std::exception &e) {
        async::reportError(QStringLiteral("WebSocket message"), QString::fromUtf8(e.what()));
        return;
    }
    // A frame with an unknown or missing type also gets here: it alters no member, yet changed is
    // emitted.
    Q_EMIT changed();
}

// Sets the members without emitting changed or progressChanged.
void WsUtils::resetState()
{
    m_lastWsMessage = initialAlerts();
    m_criticalsCount = m_warningsCount = m_informationsCount = 0;
    m_purchaseInvoicesUnreadCount = m_despatchAdvicesUnreadCount = 0;
    m_amountSum = 0;
    m_taxCoreQueueSize = m_fisQueueSize = 0;
    m_lpfrState.clear();
    m_vpfrModeEnabled.reset();
    m_progress.reset();
}

