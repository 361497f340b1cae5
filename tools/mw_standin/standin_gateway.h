// The instant-payment gateway and the card terminal as the stand-in plays them: a payment
// starts a pending transaction, which a control call settles (paid, refused, expired), or
// which pays by itself after a set number of polls.
#pragma once

#include "standin_http.h"
#include "standin_state.h"

#include <QString>

namespace standin_gateway {

// The gateway's part of the state, with its defaults on first use.
Json &gateway(StandinState &state);
// The transaction with this id, or null.
Json *transaction(StandinState &state, const QString &id);
// One look at a transaction's state, as a waiting receipt request makes it: counts the
// poll and pays a pending transaction whose polls are used up. Null when unknown.
const Json *poll(StandinState &state, const QString &id);

// Control: {"allowIpsSkeniraj", "allowIpsPokazi"} (true, false or null), "withIpsStatus"
// (false: the status reply carries no ipsStatus), "payAfterPolls" (1 or more, or null:
// only a settle call ends a payment), "pollMs" (how often a held fiscal request looks).
// The card terminal's part is "terminal" (standin_payment_holds.cpp).
StandinReply configure(StandinState &state, const StandinRequest &request);
// Control: {"status": "paid", "refused" or "expired"} for a pending transaction.
StandinReply settle(StandinState &state, const StandinRequest &request, const QString &id);
// Control: the transaction, looked at once (poll).
StandinReply pollReply(StandinState &state, const QString &id);

// The IPS payment code a buyer scans for this transaction, and a PNG of its QR code.
QString ipsQrText(StandinState &state, const Json &transaction);
QByteArray qrCodePng(const QString &text);

} // namespace standin_gateway
