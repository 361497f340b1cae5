// The WebSocket "messaging": requests for fresh values in, state messages out.
#include "mw_standin.h"
#include "standin_http_server.h"

#include "standin_numbers.h"

#include <QWebSocket>

using namespace standin_json;

namespace {

// Takes over waiting WebSocket connections, records each text frame they send and answers the
// "Request" frames with messages built from m_state at that moment. Control runs from
// acceptWebSockets through handleWebSocketMessage to stateMessages, and each built message has the
// form {"type": ..., "data": ...}. m_sockets is the shared list of connections: accepting fills
// it, disconnecting or dropping empties it, and pushToAll sends ready-made text to whatever is
// still in it.
Json message(const char *type, Json data)
{
    Json out = Json::object();
    out["type"] = type;
    out["data"] = std::move(data);
    return out;
}

Json messagingValue(const Json &messaging, std::string_view key, Json fallback)
{
    const Json *value = valueAt(messaging, key);
    return value ? *value : fallback;
}

// Queue sizes travel as text: 7 becomes "7", and a missing or non-integer value becomes "0".
QString integerText(const Json &messaging, std::string_view key)
{
    const Json *value = valueAt(messaging, key);
    return value && value->is_number_integer() ? QString::number(value->get<qint64>())
                                               : QStringLiteral("0");
}

} // namespace

void MwStandin::acceptWebSockets()
{
    while (m_server->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> taken = m_server->nextPendingWebSocketConnection();
        if (!taken)
            break;
        // Ownership passes from the unique_ptr to the Qt parent, so a socket still open is deleted
        // along with this object.
        QWebSocket *socket = taken.release();
        socket->setParent(this);
        m_sockets.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { handleWebSocketMessage(socket, text); });
        // The socket itself emits this signal, so it is deleted later from the event loop, not
        // while its own code is still running.
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_sockets.removeAll(socket);
            socket->deleteLater();
        });
        Q_EMIT webSocketConnected();
    }
}

void MwStandin::handleWebSocketMessage(QWebSocket *socket, const QString &text)
{
    // Recorded and announced before parsing, so frames that get no answer are kept too, up to
    // kKeptRecords with the oldest dropped first.
    const QByteArray bytes = text.toUtf8();
    m_receivedWs.append(bytes);
    if (m_receivedWs.size() > kKeptRecords)
        m_receivedWs.removeFirst();
    Q_EMIT webSocketMessageReceived(bytes);
    // Not JSON (or beyond the limits): the real middleware ignores it too.
    const std::optional<Json> decoded = parse(bytes);
    const Json *type = decoded ? valueAt(*decoded, "type") : nullptr;
    const Json *data = decoded ? valueAt(*decoded, "data") : nullptr;
    // A type that is not a string merely compares unequal; data must be a string before textOf
    // reads it.
    if (!type || *type != "Request" || !data || !data->is_string())
        return; // log lines and anything else need no answer
    replyOnWebSocket(socket, stateMessages(textOf(*data)));
}

Json MwStandin::amountSumMessage() const
{
    // The fixture's amount plus the fiscal receipts since: sales add, refunds take off.
    double sum = 0;
    if (const Json *start = valueAt(m_state.messaging, "amountSum"); start && start->is_number())
        sum = start->get<double>();
    for (const Json &entry : m_state.journal) {
        const Json &invoice = entry.at("invoiceRequest");
        const QString type = textAt(invoice, "invoiceType");
        if (type.compare(QLatin1String("Normal"), Qt::CaseInsensitive) != 0
            && type.compare(QLatin1String("Advance"), Qt::CaseInsensitive) != 0)
            continue;
        // A final receipt adds only what it took beyond the advances it closed.
        const double amount = entry.at("invoiceResponse").at("totalAmount").get<double>()
                              - numberAt(entry, "advancePaid");
        // Starting from 1000, a Normal sale of 500 with 200 already paid in advance adds 300, and
        // a refund of 100 then brings the sum to 1200.
        sum += textAt(invoice, "transactionType") == QLatin1String("Refund") ? -amount : amount;
    }
    return message("AmountSumUpdate", standinFixed(sum, 2).toStdString());
}

QList<Json> MwStandin::stateMessages(const QString &request) const
{
    // The messages below are built whatever the request; only the amount sum, which walks the
    // whole journal, waits until GetAll asks for it.
    const Json &m = m_state.messaging;
    const Json alerts = message(
        "AlertsUpdate",
        messagingValue(m, "alerts",
                       Json::parse(R"({"criticals": [], "warnings": [], "informations": []})")));
    const Json eInvoices = message(
        "EFakturaUpdate",
        Json{{"purchaseInvoicesUnreadCount", messagingValue(m, "purchaseInvoicesUnreadCount", 0)}});
    const Json eDespatch = message(
        "EOtpremnicaUpdate",
        Json{{"despatchAdvicesUnreadCount", messagingValue(m, "despatchAdvicesUnreadCount", 0)}});
    const Json taxCoreQueue =
        message("TaxCoreQueueSizeUpdate", integerText(m, "taxCoreQueueSize").toStdString());
    const Json fisQueue = message("FisQueueSizeUpdate", integerText(m, "fisQueueSize").toStdString());
    const Json status = message("StatusUpdate", messagingValue(m, "lpfrState", "Running"));
    // Only a stored boolean true gives true; a missing key, 1 or "true" gives false.
    const Json vpfr = message("VpfrModeEnabled",
                              Json(valueAt(m_state.settings, "vpfrEnabled")
                                   && m_state.settings.at("vpfrEnabled") == true));

    if (request == QLatin1String("GetAll"))
        return {alerts, eInvoices, eDespatch, amountSumMessage(), taxCoreQueue, fisQueue, status, vpfr};
    if (request == QLatin1String("GetAlerts"))
        return {alerts};
    if (request == QLatin1String("GetEfiQueueSize"))
        return {taxCoreQueue, fisQueue};
    if (request == QLatin1String("GetEFakturaUpdate"))
        return {eInvoices};
    if (request == QLatin1String("GetEOtpremnicaUpdate"))
        return {eDespatch};
    return {}; // Ping and the rest
}

void MwStandin::pushToAll(const QByteArray &text)
{
    const QString frame = QString::fromUtf8(text);
    // A QPointer turns null once its socket is destroyed, so such entries are skipped.
    for (const QPointer<QWebSocket> &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->sendTextMessage(frame);
    }
}

int MwStandin::dropWebSockets()
{
    // Works on a copy because closing can trigger the disconnected handler, which edits m_sockets.
    // Clearing the list first also makes webSocketCount report 0 at once, even while a close is
    // still in progress.
    const QList<QPointer<QWebSocket>> sockets = m_sockets;
    m_sockets.clear();
    int dropped = 0;
    for (const QPointer<QWebSocket> &socket : sockets) {
        if (!socket)
            continue;
        // Its disconnected signal deletes it.
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Dropped on request"));
        ++dropped;
    }
    return dropped;
}

int MwStandin::webSocketCount() const
{
    return int(std::count_if(m_sockets.begin(), m_sockets.end(),
                             [](const QPointer<QWebSocket> &s) { return !s.isNull(); }));
}
