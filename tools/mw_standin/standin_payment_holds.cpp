// A fiscal request that waits for its payment, as the middleware holds it: a card payment
// while the terminal is switched on, and a sale paid through the gateway. The request is
// handled as usual once the payment has gone through; a declined, refused, expired or
// cancelled payment answers with the error body, and nothing is fiscalised.
//
// Control: POST __control/terminal {"enabled", "mode": "manual"|"approve"|"decline",
// "afterMs", "declineMessage"}; GET __control/terminal (the setting, the counters and how
// many payments are held); POST __control/terminal/approve and __control/terminal/decline
// {"message"} for the oldest held card payment.
#include "mw_standin.h"
#include "standin_gateway.h"
#include "standin_http_server.h"

#include <QTcpSocket>
#include <QTimer>

using namespace standin_json;

namespace {

// Only these two POST endpoints can be held for a payment; holdPayment returns false for any other
// request, which tells its caller that nothing was held or answered here.
bool isFiscalPath(const StandinRequest &request)
{
    return request.method == "POST"
           && (request.path == u"invoices" || request.path == u"invoices/final");
}

// A final receipt carries its payments at the top, every other request in its invoice.
bool paysByCard(const Json &body)
{
    // The invoice's payments win when invoiceRequest is an object; the top-level list is read only
    // when it is not.
    const Json *invoice = valueAt(body, "invoiceRequest");
    const Json *payments = invoice && invoice->is_object() ? valueAt(*invoice, "payment")
                                                           : valueAt(body, "payment");
    if (!payments || !payments->is_array())
        return false;
    for (const Json &payment : *payments) {
        // One card payment above zero is enough, so a bill split between cash and card waits too,
        // while a card amount of zero or a negative one does not.
        if (payment.is_object() && textAt(payment, "paymentType") == u"Card"
            && numberAt(payment, "amount") > 0)
            return true;
    }
    return false;
}

void addOne(Json &counters, const char *key)
{
    // A counter that does not exist yet starts from 0, so its first call stores 1.
    counters[key] = counters.value(key, qint64(0)) + 1;
}

StandinReply paymentRefusal(const QString &message)
{
    return StandinReply::error(400, message);
}

} // namespace

// Decides whether a fiscal request must wait. True means the request has been taken over: it is
// either stored in m_held or already answered with a refusal. False means it is neither, and
// m_held is unchanged. The request, delivery and key are all stored because the reply is made
// later, in releaseHeld, after this call has returned.
bool MwStandin::holdPayment(const StandinRequest &request, const StandinDelivery &delivery,
                            const std::optional<StandinIdempotency::Key> &key)
{
    if (!isFiscalPath(request))
        return false;
    const std::optional<Json> body = objectBody(request);
    // A result sent back to be completed was paid when it was signed.
    if (!body || (valueAt(*body, "invoiceResponse") && body->at("invoiceResponse").is_object()))
        return false;
    Json &g = standin_gateway::gateway(m_state);
    StandinHeldPayment held;
    held.request = request;
    held.delivery = delivery;
    held.key = key;
    const Json *zelp = valueAt(*body, "zelpTransactionId");
    // A gateway transaction takes precedence over the terminal: a request naming one is polled
    // even if it also lists a card payment. An empty id falls through to the card check.
    if (zelp && zelp->is_string() && !zelp->get<std::string>().empty()) {
        held.transactionId = textOf(*zelp);
        // An unknown transaction is refused at once, before anything is put into m_held, since
        // there would be nothing to wait for.
        if (!standin_gateway::transaction(m_state, held.transactionId)) {
            answerHandled(key, paymentRefusal(QStringLiteral("Unknown gateway transaction %1").arg(held.transactionId)),
                          delivery);
            return true;
        }
    } else if (paysByCard(*body) && g["terminal"]["enabled"] == Json(true)) {
        // The card flag separates the two kinds of held payment. Approving, declining and
        // cancelling at the terminal look only at entries with it set; the others are settled by
        // polling.
        held.card = true;
        addOne(g["terminal"], "payments");
    } else {
        return false;
    }
    // Ids count upwards and entries are appended, so the first match in m_held is the oldest one
    // waiting. Timers carry the id rather than a pointer or an index, because the list can change
    // before they fire.
    held.id = m_nextHeldId++;
    m_held.append(held);
    const qint64 id = held.id;
    if (!held.card) {
        QTimer::singleShot(int(g["pollMs"].get<qint64>()), this, [this, id] { pollHeldTransaction(id); });
        return true;
    }
    // The mode and the delay are read when the payment arrives, so changing them later does not
    // affect one already held. In any other mode, such as manual, no timer is started and the
    // payment stays until it is settled or cancelled through another call.
    const QString mode = textAt(g["terminal"], "mode");
    if (mode == u"approve" || mode == u"decline") {
        const bool approve = mode == u"approve";
        // Passing this as the context object keeps the timer from running the lambda once the
        // MwStandin is gone.
        QTimer::singleShot(int(g["terminal"]["afterMs"].get<qint64>()), this, [this, id, approve] {
            // The entry is looked up before counting, so a payment that was settled or cancelled
            // before the delay ran out is not counted a second time.
            const auto it = std::find_if(m_held.begin(), m_held.end(),
                                         [id](const StandinHeldPayment &h) { return h.id == id; });
            if (it == m_held.end())
                return; // cancelled meanwhile
            Json &terminal = standin_gateway::gateway(m_state)["terminal"];
            addOne(terminal, approve ? "approved" : "declined");
            // The decline message is read when the timer fires, so unlike the mode it follows
            // later changes to the setting.
            releaseHeld(id, approve ? std::nullopt
                                    : std::optional(paymentRefusal(textAt(terminal, "declineMessage"))));
        });
    }
    return true;
}

// The common end of every held payment, card or gateway. Without a refusal the stored request goes
// through m_routes as if it had just arrived; with one, the routes are never called. An id that is
// no longer held is ignored.
void MwStandin::releaseHeld(qint64 id, std::optional<StandinReply> refusal)
{
    const auto it = std::find_if(m_held.begin(), m_held.end(),
                                 [id](const StandinHeldPayment &h) { return h.id == id; });
    if (it == m_held.end())
        return;
    // The entry is copied and erased before the request is dispatched. The iterator is invalid
    // after the erase, and the payment can no longer be found and released twice while its reply
    // is being made.
    const StandinHeldPayment held = *it;
    m_held.erase(it);
    // Handled even when the register stopped waiting: the payment went through.
    StandinReply reply = refusal ? *refusal
                                 : m_routes.dispatch(held.request).value_or(
                                       StandinReply::error(404, QStringLiteral("No endpoint")));
    answerHandled(held.key, reply, held.delivery);
}

// Asks for the transaction's status once and either schedules the next look or releases the
// payment. Each call starts at most one timer, so a held payment has a single chain of polls, and
// the chain ends by itself when the id is gone.
void MwStandin::pollHeldTransaction(qint64 id)
{
    const auto it = std::find_if(m_held.begin(), m_held.end(),
                                 [id](const StandinHeldPayment &h) { return h.id == id; });
    if (it == m_held.end())
        return;
    const Json *transaction = standin_gateway::poll(m_state, it->transactionId);
    // A transaction that has disappeared since it was held gets the status "Unknown", which is
    // neither Pending nor Paid and so ends in a refusal below.
    const QString status = transaction ? textAt(*transaction, "status") : QStringLiteral("Unknown");
    if (status == u"Pending") {
        QTimer::singleShot(int(standin_gateway::gateway(m_state)["pollMs"].get<qint64>()), this,
                           [this, id] { pollHeldTransaction(id); });
        return;
    }
    if (status == u"Paid") {
        releaseHeld(id, std::nullopt);
        return;
    }
    // The message is built from the entry before releaseHeld runs, which erases that entry.
    releaseHeld(id, paymentRefusal(QStringLiteral("The instant payment %1 ended as %2")
                                       .arg(it->transactionId, status)));
}

// Settles the oldest held card payment by hand, whatever the mode is. False means no card payment
// was waiting, which the control route turns into a 409.
bool MwStandin::settleHeldCard(bool approved, const QString &message)
{
    const auto it = std::find_if(m_held.begin(), m_held.end(),
                                 [](const StandinHeldPayment &h) { return h.card; });
    if (it == m_held.end())
        return false;
    Json &terminal = standin_gateway::gateway(m_state)["terminal"];
    addOne(terminal, approved ? "approved" : "declined");
    // An empty message falls back to the configured one. The reason is used only for a decline.
    const QString reason = message.isEmpty() ? textAt(terminal, "declineMessage") : message;
    releaseHeld(it->id, approved ? std::nullopt : std::optional(paymentRefusal(reason)));
    return true;
}

int MwStandin::cancelHeldCards()
{
    // The ids are collected first because releaseHeld erases from m_held, which must not happen
    // while the loop is walking it.
    QList<qint64> ids;
    for (const StandinHeldPayment &held : std::as_const(m_held))
        if (held.card)
            ids.append(held.id);
    Json &terminal = standin_gateway::gateway(m_state)["terminal"];
    for (const qint64 id : std::as_const(ids)) {
        addOne(terminal, "cancelled");
        releaseHeld(id, paymentRefusal(QStringLiteral("The card payment was cancelled on the terminal")));
    }
    // The number of card payments cancelled, 0 when none was waiting. Gateway payments stay held.
    return int(ids.size());
}

void MwStandin::addTerminalRoutes()
{
    m_control.add("POST", QStringLiteral("__control/terminal"),
                  [this](const StandinRequest &request, const QStringList &) {
                      const std::optional<Json> body = objectBody(request);
                      if (!body)
                          return StandinReply::error(400, QStringLiteral("The terminal setting is a JSON object"));
                      const Json *enabled = valueAt(*body, "enabled");
                      const Json *mode = valueAt(*body, "mode");
                      const Json *after = valueAt(*body, "afterMs");
                      const Json *message = valueAt(*body, "declineMessage");
                      // All four values are checked before any is stored, so a refused request
                      // leaves the setting as it was.
                      if ((enabled && !enabled->is_boolean())
                          || (mode && (!mode->is_string()
                                       || !QStringList{QStringLiteral("manual"), QStringLiteral("approve"), QStringLiteral("decline")}.contains(textOf(*mode))))
                          || (after && (!after->is_number_integer() || after->get<qint64>() < 0))
                          || (message && !message->is_string()))
                          return StandinReply::error(
                              400, QStringLiteral("enabled is true or false, mode manual, approve or decline, "
                                                  "afterMs 0 or more, declineMessage a text"));
                      Json &terminal = standin_gateway::gateway(m_state)["terminal"];
                      // Only keys present in the body are written, so {"mode": "decline"} leaves
                      // enabled, afterMs and declineMessage alone. Payments already held are not
                      // released here, not even when the terminal is switched off.
                      for (const char *key : {"enabled", "mode", "afterMs", "declineMessage"})
                          if (const Json *value = valueAt(*body, key))
                              terminal[key] = *value;
                      return StandinReply::json(terminal);
                  });
    m_control.add("GET", QStringLiteral("__control/terminal"),
                  [this](const StandinRequest &, const QStringList &) {
                      // Taken as a copy, not a reference: the two held counts are added for the
                      // reply and must not end up in the stored setting.
                      Json terminal = standin_gateway::gateway(m_state)["terminal"];
                      terminal["held"] = qint64(std::count_if(m_held.begin(), m_held.end(),
                                                              [](const StandinHeldPayment &h) { return h.card; }));
                      // Whatever is held without being a card payment waits for the gateway: with
                      // three held, two of them cards, held is 2 and heldGateway is 1.
                      terminal["heldGateway"] = qint64(m_held.size()) - terminal["held"].get<qint64>();
                      return StandinReply::json(terminal);
                  });
    for (const bool approve : {true, false}) {
        m_control.add("POST", approve ? QStringLiteral("__control/terminal/approve")
                                      : QStringLiteral("__control/terminal/decline"),
                      [this, approve](const StandinRequest &request, const QStringList &) {
                          const std::optional<Json> body = objectBody(request);
                          // The body is optional here; without an object the message is empty and
                          // settleHeldCard picks the configured one.
                          const QString message = body ? textAt(*body, "message") : QString();
                          if (!settleHeldCard(approve, message))
                              return StandinReply::error(409, QStringLiteral("No card payment is waiting"));
                          return StandinReply::json(Json{{"settled", true}});
                      });
    }
}
