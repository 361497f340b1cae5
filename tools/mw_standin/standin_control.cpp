// The control endpoint that only the stand-in has: faults, reset, the RequestId replays, the
// fiscal processor's clock, WebSocket drops and pushes.
#include "mw_standin.h"
#include "standin_gateway.h"

#include <algorithm>
#include <utility>

using namespace standin_json;

std::optional<StandinFault> StandinFault::fromJson(const Json &object, QString *error)
{
    // Each refusal below leaves through this helper, so a reason is written whenever nullopt is
    // returned. error may be null for a caller that doesn't want the text.
    const auto failWith = [error](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!object.is_object())
        return failWith(QStringLiteral("A fault is a JSON object"));
    // "path" is the one required key; "method" and "body" are checked only when present. The kinds
    // are settled here so that the reads further down can convert without checking again.
    for (const char *key : {"path", "method", "body"}) {
        const Json *value = valueAt(object, key);
        if ((value && !value->is_string()) || (!value && std::string_view(key) == "path"))
            return failWith(QStringLiteral("'%1': expected text").arg(QLatin1String(key)));
    }
    // A number with a fraction, such as 1.5, is refused instead of being rounded.
    for (const char *key : {"delayMs", "status", "times", "handleAfterMs"}) {
        const Json *value = valueAt(object, key);
        if (value && !value->is_number_integer())
            return failWith(QStringLiteral("'%1': expected integer").arg(QLatin1String(key)));
    }
    StandinFault fault;
    fault.path = textAt(object, "path");
    // Route patterns are registered without a leading slash, so "//device/token" is stored as
    // "device/token".
    while (fault.path.startsWith(QLatin1Char('/')))
        fault.path.remove(0, 1);
    // Upper case matches the spelling the routes are registered with: "post" becomes "POST".
    fault.method = textAt(object, "method").toUpper().toLatin1();
    fault.delayMs = int(valueAt(object, "delayMs") ? object.at("delayMs").get<qint64>() : 0);
    // The status stays unset when the key is absent. The later rules ask whether there is a status
    // at all, so a default number here would make them refuse valid faults.
    if (const Json *status = valueAt(object, "status"))
        fault.status = int(status->get<qint64>());
    if (const Json *body = valueAt(object, "body"))
        fault.body = textOf(*body).toUtf8();
    // A fault that doesn't say how often it applies gets a count of 1.
    fault.times = int(valueAt(object, "times") ? object.at("times").get<qint64>() : 1);
    // The pointers lead into the local fault, so one loop checks and fills both flags. An explicit
    // false is accepted but doesn't count as an effect in the last check.
    for (const auto &[key, flag] : {std::pair{"drop", &fault.drop}, std::pair{"cut", &fault.cut}}) {
        if (const Json *value = valueAt(object, key)) {
            if (!value->is_boolean())
                return failWith(QStringLiteral("'%1': expected true or false").arg(QLatin1String(key)));
            *flag = value->get<bool>();
        }
    }
    // Clamping comes before the narrowing to int, so a huge value can't wrap round. 7200000
    // becomes 3600000, one hour, while -5 becomes -1, which stays negative and is refused by the
    // next check.
    if (const Json *after = valueAt(object, "handleAfterMs"))
        fault.handleAfterMs = int(std::clamp<qint64>(after->get<qint64>(), -1, 3600000));
    // The status is tested for presence first, so an explicit 0 is out of range and refused, not
    // taken as "no status". 100 and 599 are still accepted.
    if (fault.delayMs < 0 || fault.times < 1 || (fault.status && (*fault.status < 100 || *fault.status > 599))
        || (fault.handleAfterMs && *fault.handleAfterMs < 0))
        return failWith(QStringLiteral(
            "delayMs and handleAfterMs must be 0 or more, times 1 or more, status 100 to 599"));
    // A status means the request was never handled, which neither a late handling nor a
    // cut answer can follow; a cut answer has no body to replace and is no drop.
    if (fault.status && (fault.handleAfterMs || fault.cut))
        return failWith(QStringLiteral("A fault with a status takes no handleAfterMs or cut"));
    if (fault.cut && (fault.drop || fault.body))
        return failWith(QStringLiteral("A cut answer takes no drop or body"));
    // A fault with nothing but a path, or with "delayMs": 0 and both flags false, would change no
    // answer, so it is refused.
    if (!fault.status && !fault.body && fault.delayMs == 0 && !fault.drop && !fault.cut && !fault.handleAfterMs)
        return failWith(QStringLiteral("A fault needs a status, a body, a delay, a late handling, a drop or a cut"));
    return fault;
}

void MwStandin::addControlRoutes()
{
    m_control.add("POST", QStringLiteral("__control/fault"),
                  [this](const StandinRequest &request, const QStringList &) {
                      // This text answers a body that objectBody turns down, since fromJson never
                      // runs then. When it does run and refuses, it overwrites the text with its
                      // own reason.
                      QString reason = QStringLiteral("A fault is a JSON object");
                      const std::optional<Json> body = objectBody(request);
                      const std::optional<StandinFault> fault =
                          body ? StandinFault::fromJson(*body, &reason) : std::nullopt;
                      if (!fault)
                          return StandinReply::error(400, reason);
                      // The fault is added before the size is read, so the reply's count includes
                      // it.
                      addFault(*fault);
                      return StandinReply::json(Json{{"faults", qint64(m_faults.size())}});
                  });
    // Ends a link loss without touching the shop.
    m_control.add("POST", QStringLiteral("__control/faults/clear"),
                  [this](const StandinRequest &, const QStringList &) {
                      // The braces build an object, {"cleared": n}, because the inner pair starts
                      // with a string.
                      return StandinReply::json(Json{{"cleared", qint64(clearFaults())}});
                  });
    m_control.add("POST", QStringLiteral("__control/reset"), [this](const StandinRequest &, const QStringList &) {
        reset();
        return StandinReply::json(Json::object());
    });
    // How many repeats of a RequestId were answered with the first one's answer.
    m_control.add("GET", QStringLiteral("__control/idempotency"),
                  [this](const StandinRequest &, const QStringList &) {
                      return StandinReply::json(m_idempotency.countsJson());
                  });
    // The fiscal processor's clock against the till's: {"clockOffsetMs"}, negative when the
    // processor is behind.
    m_control.add("POST", QStringLiteral("__control/fiscal"),
                  [this](const StandinRequest &request, const QStringList &) {
                      const std::optional<Json> body = objectBody(request);
                      // offset points into body, so body has to stay alive until the value has
                      // been read.
                      const Json *offset = body ? valueAt(*body, "clockOffsetMs") : nullptr;
                      // A missing key is refused, not read as 0, and the offset in force stays as
                      // it was. -5000 is valid and puts the processor five seconds behind the
                      // till.
                      if (!offset || !offset->is_number_integer())
                          return StandinReply::error(400, QStringLiteral("clockOffsetMs is an integer"));
                      m_state.clockOffsetMs = offset->get<qint64>();
                      return StandinReply::json(Json{{"clockOffsetMs", m_state.clockOffsetMs}});
                  });
    m_control.add("GET", QStringLiteral("__control/fiscal"),
                  [this](const StandinRequest &, const QStringList &) {
                      return StandinReply::json(Json{{"clockOffsetMs", m_state.clockOffsetMs}});
                  });
    m_control.add("POST", QStringLiteral("__control/ws/drop"),
                  [this](const StandinRequest &, const QStringList &) {
                      return StandinReply::json(Json{{"dropped", qint64(dropWebSockets())}});
                  });
    // The body goes out as it came, one frame to every link.
    m_control.add("POST", QStringLiteral("__control/ws/push"),
                  [this](const StandinRequest &request, const QStringList &) {
                      // The parsed object is thrown away: parsing only proves that the body is a
                      // JSON object. The raw bytes are what goes out, so spacing and key order
                      // survive.
                      if (!objectBody(request))
                          return StandinReply::error(400, QStringLiteral("A message is a JSON object"));
                      // The links are counted before the push, so "sent" says how many were there
                      // when it began, not how many clients read the message.
                      const qint64 links = webSocketCount();
                      pushToAll(request.body);
                      return StandinReply::json(Json{{"sent", links}});
                  });
    // The work orders received, oldest first, as they came.
    m_control.add("GET", QStringLiteral("__control/orders"),
                  [this](const StandinRequest &, const QStringList &) {
                      // The key may not exist yet. The reply then carries an empty array, so a
                      // test can loop over "orders" without a special case.
                      const Json *orders = valueAt(m_state.operations, "orders");
                      return StandinReply::json(
                          Json{{"orders", orders && orders->is_array() ? *orders : Json::array()}});
                  });
    // The fiscal journal, oldest first.
    m_control.add("GET", QStringLiteral("__control/journal"),
                  [this](const StandinRequest &, const QStringList &) {
                      // Starting from an array makes an empty journal come out as [] and not as
                      // null.
                      Json entries = Json::array();
                      // as_const picks the read-only iterators, which keeps a shared Qt container
                      // from copying itself for a loop that changes nothing.
                      for (const Json &entry : std::as_const(m_state.journal))
                          entries.push_back(entry);
                      return StandinReply::json(Json{{"journal", entries}});
                  });
    // The gateway's routes are added from here, so a caller of this method gets them without a
    // second call.
    addGatewayControlRoutes();
}

// The gateway's IPS modes and automatic payment, and its transactions: settled by hand, or
// looked at the way a waiting receipt request does (standin_gateway.h).
void MwStandin::addGatewayControlRoutes()
{
    m_control.add("POST", QStringLiteral("__control/gateway"),
                  [this](const StandinRequest &request, const QStringList &) {
                      return standin_gateway::configure(m_state, request);
                  });
    m_control.add("POST", QStringLiteral("__control/gateway/transactions/{}"),
                  [this](const StandinRequest &request, const QStringList &args) {
                      // The pattern has one {}, and args[0] is the text that stood in its place in
                      // the path.
                      return standin_gateway::settle(m_state, request, args[0]);
                  });
    // The path is the same as for settling by hand; the method alone decides whether the
    // transaction is settled or polled.
    m_control.add("GET", QStringLiteral("__control/gateway/transactions/{}"),
                  [this](const StandinRequest &, const QStringList &args) {
                      return standin_gateway::pollReply(m_state, args[0]);
                  });
}
