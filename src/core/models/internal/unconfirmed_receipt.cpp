/*
 * Stores a pending fiscal request and its journal mark as JSON and reads them back. Reading checks
 * the outer object first, then fills the record field by field and calls rec::fail where the body,
 * the invoice, the request id or the path is not usable; the invoice converts itself through its
 * own fromJson and toJson. A pair of private functions gives the hold its stored name, and the two
 * must change together.
 */
#include "core/models/internal/unconfirmed_receipt.h"

namespace {

QString holdName(UnconfirmedReceipt::Hold hold)
{
    switch (hold) {
    case UnconfirmedReceipt::Hold::Card:
        return QStringLiteral("card");
    case UnconfirmedReceipt::Hold::Gateway:
        return QStringLiteral("gateway");
    case UnconfirmedReceipt::Hold::None:
        break;
    }
    return QStringLiteral("none");
}

UnconfirmedReceipt::Hold holdOf(const QString &name)
{
    if (name == u"card")
        return UnconfirmedReceipt::Hold::Card;
    if (name == u"gateway")
        return UnconfirmedReceipt::Hold::Gateway;
    // Any other text, the empty one included, reads as None, so an unknown hold does not reject
    // the record.
    return UnconfirmedReceipt::Hold::None;
}

} // namespace

JournalMark JournalMark::fromJson(const Json &json)
{
    rec::requireObject(json, "JournalMark");
    JournalMark mark;
    mark.empty = rec::equalsTrue(json, "empty");
    mark.invoiceNumber = rec::textOr(json, "invoiceNumber");
    mark.totalCounter = rec::optInteger(json, "totalCounter");
    return mark;
}

Json JournalMark::toJson() const
{
    Json json = Json::object();
    json["empty"] = empty;
    json["invoiceNumber"] = rec::out(invoiceNumber);
    json["totalCounter"] = rec::out(totalCounter);
    return json;
}

UnconfirmedReceipt UnconfirmedReceipt::fromJson(const Json &json)
{
    rec::requireObject(json, "UnconfirmedReceipt");
    UnconfirmedReceipt u;
    u.requestId = rec::text(json, "requestId");
    u.path = rec::text(json, "path");
    const Json *body = rec::find(json, "body");
    if (!body || !body->is_object())
        rec::fail("body", "object");
    u.body = *body;
    u.timeoutMs = rec::integer(json, "timeoutMs");
    // The invoice sits directly under "sent" and its time beside it under "sentAt", although the
    // two share one SentReceipt in memory; toJson splits them the same way.
    const Json *request = rec::find(json, "sent");
    if (!request)
        rec::fail("sent", "object");
    u.sent.request = Invoice::fromJson(*request);
    // A text that is no ISO date gives an invalid QDateTime, not a failure.
    if (const std::optional<QString> at = rec::optText(json, "sentAt"))
        u.sent.sentAt = QDateTime::fromString(*at, Qt::ISODateWithMs);
    if (const Json *mark = rec::find(json, "journalBefore"))
        u.journalBefore = JournalMark::fromJson(*mark);
    u.positionId = rec::optInteger(json, "positionId");
    u.hold = holdOf(rec::textOr(json, "hold"));
    u.gatewayTransactionId = rec::textOr(json, "gatewayTransactionId");
    u.holdSettled = rec::equalsTrue(json, "holdSettled");
    // Present but empty is refused as well; one failure, named requestId, covers the path too.
    if (u.requestId.isEmpty() || u.path.isEmpty())
        rec::fail("requestId", "a request id and a path");
    return u;
}

Json UnconfirmedReceipt::toJson() const
{
    Json json = Json::object();
    json["requestId"] = rec::out(requestId);
    json["path"] = rec::out(path);
    json["body"] = body;
    json["timeoutMs"] = timeoutMs;
    json["sent"] = sent.request.toJson();
    json["sentAt"] = rec::out(sent.sentAt.toString(Qt::ISODateWithMs));
    json["journalBefore"] = journalBefore ? journalBefore->toJson() : Json(nullptr);
    json["positionId"] = rec::out(positionId);
    json["hold"] = rec::out(holdName(hold));
    json["gatewayTransactionId"] = rec::out(gatewayTransactionId);
    json["holdSettled"] = holdSettled;
    return json;
}
