// Control of the WebSocket "messaging": change what it reports (each change is pushed to
// every link as the middleware would), slow its answers down, and send frames that are not
// JSON or not UTF-8.
#include "mw_standin.h"
#include "standin_http_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

using namespace standin_json;

namespace {

// The values the messaging reports; "vpfrEnabled" lives in the settings.
constexpr const char *kReported[] = {"alerts", "purchaseInvoicesUnreadCount",
                                     "despatchAdvicesUnreadCount", "amountSum", "taxCoreQueueSize",
                                     "fisQueueSize", "lpfrState", "vpfrEnabled"};

// Judges one value of a state change, and changeMessagingState calls it for each entry before
// anything is stored. The key must already be known to be in kReported, because whatever the named
// cases don't catch is judged as a counter.
bool validValue(const std::string &key, const Json &value)
{
    if (key == "alerts") {
        if (!value.is_object())
            return false;
        for (const char *list : {"criticals", "warnings", "informations"}) {
            // A list may be left out. One that is there has to be an array, so {"warnings": []}
            // passes and {"warnings": "x"} does not.
            const Json *entries = valueAt(value, list);
            if (entries && !entries->is_array())
                return false;
        }
        return true;
    }
    if (key == "amountSum")
        return value.is_number();
    if (key == "lpfrState")
        return value.is_string();
    if (key == "vpfrEnabled")
        return value.is_boolean();
    // The type test comes first because get throws on a text. As a counter 2 passes, while 2.5, -1
    // and "2" are refused.
    return value.is_number_integer() && value.get<qint64>() >= 0;
}

// A text frame (server frames go unmasked) whose payload is not UTF-8: 0xC3 must be
// followed by a continuation byte.
QByteArray invalidUtf8Frame()
{
    // 0xC3 opens a two-byte character, but 0x28 lies outside 0x80 to 0xBF, the range of
    // continuation bytes. The JSON around the pair is well formed, so the encoding is all that is
    // wrong with the frame.
    const QByteArray payload("{\"type\":\"StatusUpdate\",\"data\":\"\xC3\x28\"}");
    QByteArray frame;
    // The high bit marks the final frame of a message and the low bits, 1, mark it as text.
    frame.append(char(0x81));
    // One byte can hold the length only up to 125, as 126 and 127 announce a longer length field
    // and the high bit announces a mask. This payload has 35 bytes; a longer text here must stay
    // within that limit.
    frame.append(char(payload.size()));
    frame.append(payload);
    return frame;
}

} // namespace

// Finds the TCP connection beneath a WebSocket by comparing the remote and local ports of the
// QTcpSocket objects below the WebSocket itself, then below the server. It returns null when none
// matches, which the caller has to check.
QTcpSocket *MwStandin::connectionOf(QWebSocket *socket) const
{
    for (QObject *owner : {static_cast<QObject *>(socket), static_cast<QObject *>(m_server.get())}) {
        for (QTcpSocket *tcp : owner->findChildren<QTcpSocket *>()) {
            if (tcp->peerPort() == socket->peerPort() && tcp->localPort() == socket->localPort())
                return tcp;
        }
    }
    return nullptr;
}

// {"alerts": {...}, "purchaseInvoicesUnreadCount": 2, "amountSum": 10.5, "lpfrState": "...",
//  "vpfrEnabled": true, ...}: stored, then every changed value is pushed to every link.
StandinReply MwStandin::changeMessagingState(const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return StandinReply::error(400, QStringLiteral("The state is a JSON object"));
    // The whole body is checked before the first value is stored, so {"amountSum": 1, "lpfrState":
    // 5} is refused without changing the sum.
    for (const auto &entry : body->items()) {
        const auto known = std::find_if(std::begin(kReported), std::end(kReported),
                                        [&entry](const char *key) { return entry.key() == key; });
        if (known == std::end(kReported) || !validValue(entry.key(), entry.value()))
            return StandinReply::error(400, QStringLiteral("Unknown or mistyped value: %1")
                                                .arg(QString::fromStdString(entry.key())));
    }
    for (const auto &entry : body->items()) {
        // processorReachable and statusReply read this switch from the settings, so changing it
        // here also changes what GET status answers.
        if (entry.key() == "vpfrEnabled")
            m_state.settings["vpfrEnabled"] = entry.value();
        else
            m_state.messaging[entry.key()] = entry.value();
    }
    // Messages are built only after every value is stored, so none of them shows a half-applied
    // change. A key gets its message even if its value is the same as before.
    QList<Json> pushes;
    for (const auto &entry : body->items())
        pushes.append(stateMessage(QString::fromStdString(entry.key())));
    for (const Json &message : pushes)
        pushToAll(dumpBytes(message));
    // This is the number of links, not of messages: two keys sent to three links still answer 3.
    return StandinReply::json(Json{{"sent", qint64(webSocketCount())}});
}

// {"delayMs": n}: answers to WebSocket requests leave n ms later, until set to 0.
StandinReply MwStandin::setWebSocketDelay(const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    // A body that is no object and a missing delayMs both end as a null pointer, so the one check
    // below refuses both.
    const Json *delay = body ? valueAt(*body, "delayMs") : nullptr;
    if (!delay || !delay->is_number_integer() || delay->get<qint64>() < 0)
        return StandinReply::error(400, QStringLiteral("delayMs must be 0 or more"));
    // replyOnWebSocket reads this for each reply, so a new delay leaves timers already running as
    // they are.
    m_wsReplyDelayMs = int(delay->get<qint64>());
    return StandinReply::json(Json{{"delayMs", qint64(m_wsReplyDelayMs)}});
}

// {"text": "..."}: one text frame exactly as given (need not be JSON) to every link.
StandinReply MwStandin::pushRawFrame(const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    const Json *text = body ? valueAt(*body, "text") : nullptr;
    if (!text || !text->is_string())
        return StandinReply::error(400, QStringLiteral("text must be a text"));
    const qint64 links = webSocketCount();
    // The text skips dumpBytes, which is for JSON values: given "abc", the links receive abc
    // without quotes.
    pushToAll(QByteArray::fromStdString(text->get<std::string>()));
    return StandinReply::json(Json{{"sent", links}});
}

// A text frame that is not UTF-8, to every link.
StandinReply MwStandin::pushInvalidUtf8()
{
    // Counts the links actually written to, so a socket that is gone or whose connection isn't
    // found is left out.
    qint64 sent = 0;
    for (const QPointer<QWebSocket> &socket : std::as_const(m_sockets)) {
        // QWebSocket only sends valid text; write the frame on its connection.
        QTcpSocket *tcp = socket ? connectionOf(socket) : nullptr;
        if (!tcp)
            continue;
        tcp->write(invalidUtf8Frame());
        ++sent;
    }
    return StandinReply::json(Json{{"sent", sent}});
}

void MwStandin::addMessagingRoutes()
{
    const auto control = [this](const QString &pattern,
                                StandinReply (MwStandin::*handler)(const StandinRequest &)) {
        // The handler is captured by value because the route is called long after this function
        // and its local helper are gone.
        m_control.add("POST", pattern, [this, handler](const StandinRequest &request, const QStringList &) {
            return (this->*handler)(request);
        });
    };
    control(QStringLiteral("__control/ws/state"), &MwStandin::changeMessagingState);
    control(QStringLiteral("__control/ws/delay"), &MwStandin::setWebSocketDelay);
    control(QStringLiteral("__control/ws/raw"), &MwStandin::pushRawFrame);
    m_control.add("POST", QStringLiteral("__control/ws/invalid-utf8"),
                  [this](const StandinRequest &, const QStringList &) { return pushInvalidUtf8(); });
    // {"active": true/false, "list": "criticals" (default) or "warnings"}: the fiscal
    // processor's clock alert raised or cleared, and the alerts pushed to every link.
    m_control.add("POST", QStringLiteral("__control/alerts/date-time"),
                  [this](const StandinRequest &request, const QStringList &) {
                      const std::optional<Json> body = objectBody(request);
                      const Json *active = body ? valueAt(*body, "active") : nullptr;
                      const QString list = body && valueAt(*body, "list") ? textAt(*body, "list")
                                                                          : QStringLiteral("criticals");
                      if (!active || !active->is_boolean()
                          || (list != u"criticals" && list != u"warnings"))
                          return StandinReply::error(
                              400, QStringLiteral("active is true or false, list criticals or warnings"));
                      // A reference into the state, so the edits below are stored at once and the
                      // reply shows the result.
                      Json &alerts = m_state.messaging["alerts"];
                      if (!alerts.is_object())
                          alerts = Json::object();
                      // The entry is taken out of all three lists before it is added again.
                      // Raising it twice therefore leaves one entry, and raising it in warnings
                      // after criticals moves it. With active false, this removal is the whole
                      // job.
                      for (const char *name : {"criticals", "warnings", "informations"}) {
                          Json &entries = alerts[name];
                          if (!entries.is_array())
                              entries = Json::array();
                          Json kept = Json::array();
                          for (const Json &entry : entries)
                              if (entry != Json("DateTimeIncorrect"))
                                  kept.push_back(entry);
                          entries = std::move(kept);
                      }
                      // The name was checked above and the loop has made that list an array, so
                      // push_back has a proper target.
                      if (active->get<bool>())
                          alerts[list.toStdString()].push_back("DateTimeIncorrect");
                      pushToAll(dumpBytes(stateMessage(QStringLiteral("alerts"))));
                      return StandinReply::json(Json{{"sent", qint64(webSocketCount())}, {"alerts", alerts}});
                  });
}

// Builds the push for one changed value by picking the message of the matching type from the
// replies to a WebSocket request, so pushes and replies have the same form. If no reply has that
// type, the result is a null JSON value.
Json MwStandin::stateMessage(const QString &key) const
{
    const auto only = [this](const QString &request, const char *type) {
        for (const Json &message : stateMessages(request)) {
            if (message.at("type") == type)
                return message;
        }
        return Json();
    };
    if (key == u"alerts")
        return only(QStringLiteral("GetAlerts"), "AlertsUpdate");
    if (key == u"purchaseInvoicesUnreadCount")
        return only(QStringLiteral("GetEFakturaUpdate"), "EFakturaUpdate");
    if (key == u"despatchAdvicesUnreadCount")
        return only(QStringLiteral("GetEOtpremnicaUpdate"), "EOtpremnicaUpdate");
    if (key == u"amountSum")
        return amountSumMessage();
    // Both queue sizes come from the same request, so only the type tells this message from the
    // next one.
    if (key == u"taxCoreQueueSize")
        return only(QStringLiteral("GetEfiQueueSize"), "TaxCoreQueueSizeUpdate");
    if (key == u"fisQueueSize")
        return only(QStringLiteral("GetEfiQueueSize"), "FisQueueSizeUpdate");
    if (key == u"lpfrState")
        return only(QStringLiteral("GetAll"), "StatusUpdate");
    // Takes vpfrEnabled and any key not named above. A new entry in kReported needs its own case,
    // or its change would be pushed as this message.
    return only(QStringLiteral("GetAll"), "VpfrModeEnabled");
}

void MwStandin::replyOnWebSocket(QWebSocket *socket, const QList<Json> &replies)
{
    // The replies are turned into text now, so a delayed answer shows the state at the time of the
    // request, not at the time of sending.
    QStringList frames;
    for (const Json &reply : replies)
        frames.append(QString::fromUtf8(dumpBytes(reply)));
    if (m_wsReplyDelayMs <= 0) {
        for (const QString &frame : frames)
            socket->sendTextMessage(frame);
        return;
    }
    QPointer<QWebSocket> guard(socket);
    QTimer::singleShot(m_wsReplyDelayMs, this, [guard, frames] {
        if (!guard)
            return;
        // One timer sends the whole group, which keeps the replies to one request in order.
        for (const QString &frame : frames)
            guard->sendTextMessage(frame);
    });
}
