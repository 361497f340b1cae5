// The instant-payment gateway (zelp/...) and the card terminal's cancel (eftpos/cancel).
// Every gateway answer is the gateway's result record, failures included.
#include "mw_standin.h"
#include "standin_gateway.h"
#include "standin_operations.h"

using namespace standin_json;

namespace standin_gateway {

namespace {

Json resultJson(bool success, const Json &transaction = Json(nullptr),
                const Json &qrCode = Json(nullptr), const Json &ipsStatus = Json(nullptr))
{
    Json out = Json::object();
    out["success"] = success;
    out["errorResponse"] = nullptr;
    out["transactionPublic"] = transaction;
    out["ipsQrCodeBase64"] = qrCode;
    out["ipsStatus"] = ipsStatus;
    return out;
}

StandinReply refusal(int status, const QString &message)
{
    Json out = resultJson(false);
    out["errorResponse"] = Json{{"status", status}, {"message", message.toStdString()}};
    return StandinReply::json(out, status);
}

Json publicOf(const Json &transaction)
{
    Json out = Json::object();
    for (const char *key : {"id", "status", "amount", "authorized"})
        out[key] = transaction.at(key);
    return out;
}

void setStatus(Json &transaction, const char *status)
{
    transaction["status"] = status;
    transaction["authorized"] = std::string_view(status) == "Paid";
}

bool isFlag(const Json *value)
{
    return !value || value->is_boolean();
}

} // namespace

Json &gateway(StandinState &state)
{
    Json &g = state.gateway;
    if (!g.is_object()) {
        g = Json::object();
        g["allowIpsSkeniraj"] = true;
        g["allowIpsPokazi"] = true;
        g["withIpsStatus"] = true;
        g["payAfterPolls"] = nullptr;
        g["transactions"] = Json::array();
        g["nextId"] = 1;
        g["terminalCancels"] = 0;
    }
    return g;
}

Json *transaction(StandinState &state, const QString &id)
{
    for (Json &t : gateway(state)["transactions"])
        if (textAt(t, "id") == id)
            return &t;
    return nullptr;
}

const Json *poll(StandinState &state, const QString &id)
{
    Json *t = transaction(state, id);
    if (!t)
        return nullptr;
    (*t)["polls"] = t->value("polls", qint64(0)) + 1;
    const Json *payAfter = valueAt(*t, "payAfterPolls");
    if (textAt(*t, "status") == u"Pending" && payAfter
        && (*t)["polls"].get<qint64>() >= payAfter->get<qint64>())
        setStatus(*t, "Paid");
    return t;
}

StandinReply configure(StandinState &state, const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return StandinReply::error(400, QStringLiteral("The gateway setting is a JSON object"));
    const Json *scan = valueAt(*body, "allowIpsSkeniraj");
    const Json *show = valueAt(*body, "allowIpsPokazi");
    const Json *withStatus = valueAt(*body, "withIpsStatus");
    const Json *payAfter = valueAt(*body, "payAfterPolls");
    if (!isFlag(scan) || !isFlag(show) || !isFlag(withStatus))
        return StandinReply::error(400, QStringLiteral("The IPS flags are true, false or null"));
    if (payAfter && (!payAfter->is_number_integer() || payAfter->get<qint64>() < 1))
        return StandinReply::error(400, QStringLiteral("payAfterPolls is 1 or more, or null"));
    Json &g = gateway(state);
    for (const char *key : {"allowIpsSkeniraj", "allowIpsPokazi", "payAfterPolls"})
        if (body->contains(key))
            g[key] = body->at(key);
    if (withStatus)
        g["withIpsStatus"] = *withStatus;
    return StandinReply::json(g);
}

StandinReply settle(StandinState &state, const StandinRequest &request, const QString &id)
{
    Json *t = transaction(state, id);
    if (!t)
        return StandinReply::error(404, QStringLiteral("No transaction %1").arg(id));
    const std::optional<Json> body = objectBody(request);
    const QString wanted = body ? textAt(*body, "status") : QString();
    const char *status = wanted == u"paid" ? "Paid"
        : wanted == u"refused"             ? "Refused"
        : wanted == u"expired"             ? "Expired"
                                           : nullptr;
    if (!status)
        return StandinReply::error(400, QStringLiteral("status is paid, refused or expired"));
    if (textAt(*t, "status") != u"Pending")
        return StandinReply::error(409, QStringLiteral("The transaction is %1").arg(textAt(*t, "status")));
    setStatus(*t, status);
    return StandinReply::json(publicOf(*t));
}

StandinReply pollReply(StandinState &state, const QString &id)
{
    const Json *t = poll(state, id);
    if (!t)
        return StandinReply::error(404, QStringLiteral("No transaction %1").arg(id));
    return StandinReply::json(*t);
}

} // namespace standin_gateway

namespace {

using namespace standin_gateway;

StandinReply startPayment(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return refusal(400, QStringLiteral("The payment request is a JSON object"));
    const Json *amount = valueAt(*body, "amount");
    if (!amount || !amount->is_number() || amount->get<double>() <= 0)
        return refusal(400, QStringLiteral("amount must be a number above 0"));
    const Json *shown = valueAt(*body, "ipsPokaziData");
    if (shown && (!shown->is_string() || shown->get<std::string>().empty()))
        return refusal(400, QStringLiteral("ipsPokaziData must be the scanned text or null"));
    Json &g = gateway(state);
    const char *mode = shown ? "allowIpsPokazi" : "allowIpsSkeniraj";
    if (g[mode] == Json(false))
        return refusal(403, QStringLiteral("The terminal does not allow %1").arg(QLatin1String(mode)));

    const qint64 number = g["nextId"].get<qint64>();
    g["nextId"] = number + 1;
    Json t = Json::object();
    t["id"] = QStringLiteral("IPS-%1").arg(number, 6, 10, QLatin1Char('0')).toStdString();
    t["status"] = "Pending";
    t["amount"] = amount->get<double>();
    t["authorized"] = false;
    t["ipsPokaziData"] = shown ? *shown : Json(nullptr);
    t["polls"] = 0;
    t["payAfterPolls"] = g["payAfterPolls"];
    g["transactions"].push_back(t);
    // The register shows a code only when the buyer scans it.
    Json qr = nullptr;
    if (!shown)
        qr = standin_operations::base64(standin_operations::renderPng(
            {textAt(t, "id"), QString::number(amount->get<double>(), 'f', 2)}));
    return StandinReply::json(resultJson(true, publicOf(t), qr));
}

StandinReply cancelPayment(StandinState &state, const StandinRequest &, const QStringList &args)
{
    Json *t = transaction(state, args[0]);
    if (!t)
        return refusal(404, QStringLiteral("No transaction %1").arg(args[0]));
    const QString status = textAt(*t, "status");
    if (status == u"Paid")
        return refusal(409, QStringLiteral("The transaction is already paid"));
    if (status == u"Pending")
        setStatus(*t, "Cancelled");
    return StandinReply::json(resultJson(true, publicOf(*t)));
}

StandinReply ipsStatus(StandinState &state, const StandinRequest &, const QStringList &)
{
    Json &g = gateway(state);
    Json status = nullptr;
    if (g["withIpsStatus"] != Json(false))
        status = Json{{"allowIpsSkeniraj", g["allowIpsSkeniraj"]},
                      {"allowIpsPokazi", g["allowIpsPokazi"]}};
    return StandinReply::json(resultJson(true, nullptr, nullptr, status));
}

StandinReply terminalCancel(StandinState &state, const StandinRequest &, const QStringList &)
{
    Json &g = gateway(state);
    g["terminalCancels"] = g["terminalCancels"].get<qint64>() + 1;
    return StandinReply::json(Json{{"cancelled", true}});
}

} // namespace

void MwStandin::addGatewayRoutes()
{
    addStateRoute("POST", QStringLiteral("zelp/payment"), startPayment);
    addStateRoute("GET", QStringLiteral("zelp/cancel/{}"), cancelPayment);
    addStateRoute("GET", QStringLiteral("zelp/status/ips"), ipsStatus);
    addStateRoute("GET", QStringLiteral("eftpos/cancel"), terminalCancel);
}
