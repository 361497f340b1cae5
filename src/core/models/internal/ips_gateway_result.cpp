/*
 * Converts the instant-payment gateway's reply between JSON and structs. IpsGatewayResult is the
 * outer record and nests the error, the transaction and the terminal status, each converted by its
 * own type and each possibly absent. A caller therefore looks at success and at which parts are
 * present to learn what the reply says.
 */
#include "core/models/internal/ips_gateway_result.h"

IpsGatewayError IpsGatewayError::fromJson(const Json &json)
{
    rec::requireObject(json, "errorResponse");
    IpsGatewayError e;
    // Both values are optional, so an error can be present and yet carry no message to show.
    e.status = rec::optInteger(json, "status");
    e.message = rec::optText(json, "message");
    return e;
}

Json IpsGatewayError::toJson() const
{
    Json json = Json::object();
    rec::put(json, "status", rec::out(status));
    rec::put(json, "message", rec::out(message));
    return json;
}

IpsGatewayTransaction IpsGatewayTransaction::fromJson(const Json &json)
{
    rec::requireObject(json, "transactionPublic");
    IpsGatewayTransaction t;
    t.id = rec::optText(json, "id");
    t.status = rec::optText(json, "status");
    // An absent amount stays absent and does not become 0.
    t.amount = rec::optReal(json, "amount");
    t.authorized = rec::optBool(json, "authorized");
    return t;
}

Json IpsGatewayTransaction::toJson() const
{
    Json json = Json::object();
    rec::put(json, "id", rec::out(id));
    rec::put(json, "status", rec::out(status));
    rec::put(json, "amount", rec::out(amount));
    rec::put(json, "authorized", rec::out(authorized));
    return json;
}

IpsTerminalStatus IpsTerminalStatus::fromJson(const Json &json)
{
    rec::requireObject(json, "ipsStatus");
    IpsTerminalStatus s;
    // Three states are kept: allowed, not allowed, and not stated by the gateway.
    s.allowIpsSkeniraj = rec::optBool(json, "allowIpsSkeniraj");
    s.allowIpsPokazi = rec::optBool(json, "allowIpsPokazi");
    return s;
}

Json IpsTerminalStatus::toJson() const
{
    Json json = Json::object();
    rec::put(json, "allowIpsSkeniraj", rec::out(allowIpsSkeniraj));
    rec::put(json, "allowIpsPokazi", rec::out(allowIpsPokazi));
    return json;
}

IpsGatewayResult IpsGatewayResult::fromJson(const Json &json)
{
    rec::requireObject(json, "IpsGatewayResult");
    IpsGatewayResult r;
    // A missing success counts as failure. Even {"success": true} alone does not make started()
    // true, because that also needs a transaction.
    r.success = rec::optBool(json, "success").value_or(false);
    // The nested parts are read independently of success, so a failed reply can still hold a
    // transaction. outcome is not set here and stays at answered; a caller that needs another
    // value must assign it after reading.
    r.errorResponse = rec::optObject<IpsGatewayError>(json, "errorResponse");
    r.transactionPublic = rec::optObject<IpsGatewayTransaction>(json, "transactionPublic");
    r.ipsQrCodeBase64 = rec::optText(json, "ipsQrCodeBase64");
    r.ipsStatus = rec::optObject<IpsTerminalStatus>(json, "ipsStatus");
    return r;
}

Json IpsGatewayResult::toJson() const
{
    Json json = Json::object();
    // success is written even if the reply lacked it, then as false. outcome is left out, so it
    // does not survive a round trip.
    rec::put(json, "success", rec::out(success));
    rec::put(json, "errorResponse", rec::out(errorResponse));
    rec::put(json, "transactionPublic", rec::out(transactionPublic));
    rec::put(json, "ipsQrCodeBase64", rec::out(ipsQrCodeBase64));
    rec::put(json, "ipsStatus", rec::out(ipsStatus));
    return json;
}
