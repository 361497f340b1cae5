// A fiscal request whose outcome is not known: it left, and no answer came (a time-out, a
// connection lost on the way, a reply that cannot be read). Kept in the preferences store
// from just before the request leaves until its outcome is known, so that a restart
// after a crash or a power cut still knows which bill may have been signed.
#pragma once

#include "core/models/invoice/invoice.h"
#include "core/models/json_rules.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The journal's newest entry when a request left.
struct JournalMark
{
    bool empty = false; // the journal held no receipt at all
    QString invoiceNumber;
    std::optional<qint64> totalCounter;

    static JournalMark fromJson(const Json &json);
    Json toJson() const;
};

// What an issuing request asked the fiscal processor for, and when it left (shown to the
// cashier, never compared with the processor's clock).
struct SentReceipt
{
    // The lines as sent, discounts folded into the unit prices; after a restart also the
    // bill shown again.
    Invoice request;
    QDateTime sentAt;
};

struct UnconfirmedReceipt
{
    // A payment the middleware holds the request for.
    enum class Hold { None, Card, Gateway };

    // The request exactly as it left, so that a retry sends the same one again under the
    // same RequestId, which the middleware answers with the first one's result.
    QString requestId;
    QString path;
    Json body;
    qint64 timeoutMs = 0;
    // What the journal's receipt must hold, and the journal's newest entry before it left
    // (none: the journal could not be read then).
    SentReceipt sent;
    std::optional<JournalMark> journalBefore;
    // The table whose bill it is (HoReCa), so that a receipt found signed after a restart
    // still closes it.
    std::optional<qint64> positionId;
    Hold hold = Hold::None;
    QString gatewayTransactionId;
    // The held payment has been stopped (or had gone through): no late approval can sign
    // the request behind the cashier's back any more.
    bool holdSettled = false;

    static UnconfirmedReceipt fromJson(const Json &json);
    Json toJson() const;
};
