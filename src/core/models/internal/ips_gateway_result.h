// The instant-payment gateway's replies: one record for starting a payment, cancelling it
// and asking which IPS modes the terminal allows. The gateway's failures travel inside it,
// whatever the HTTP status.
#pragma once

#include "core/models/api_request/http_outcome.h"
#include "core/models/json_rules.h"

#include <QString>

#include <optional>

struct IpsGatewayError
{
    std::optional<qint64> status;
    std::optional<QString> message; // for the cashier

    static IpsGatewayError fromJson(const Json &json);
    Json toJson() const;
};

// The gateway's transaction; its id goes with the receipt request and the cancel call.
struct IpsGatewayTransaction
{
    std::optional<QString> id;
    std::optional<QString> status;
    std::optional<double> amount;
    std::optional<bool> authorized;

    static IpsGatewayTransaction fromJson(const Json &json);
    Json toJson() const;
};

struct IpsTerminalStatus
{
    // The buyer may scan a QR code that the register shows.
    std::optional<bool> allowIpsSkeniraj;
    // The buyer may show a QR code that the register reads.
    std::optional<bool> allowIpsPokazi;

    static IpsTerminalStatus fromJson(const Json &json);
    Json toJson() const;
};

struct IpsGatewayResult
{
    bool success = false;
    std::optional<IpsGatewayError> errorResponse;
    std::optional<IpsGatewayTransaction> transactionPublic;
    std::optional<QString> ipsQrCodeBase64;
    std::optional<IpsTerminalStatus> ipsStatus;
    // How the request ended; not part of the JSON form. A reply that was not a gateway
    // record keeps the request routine's outcome, so a caller can tell "refused" from "the
    // payment request may have arrived".
    HttpOutcome outcome = HttpOutcome::answered;

    static IpsGatewayResult fromJson(const Json &json);
    Json toJson() const;

    // A payment has started: success and a transaction.
    bool started() const { return success && transactionPublic.has_value(); }
};
