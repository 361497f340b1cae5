/*
 * Reads one e-despatch advice from text: the text is parsed to an object, then its fields are read
 * and the keys that are not stored are checked on the way.
 */
#include "core/models/e_invoice/e_despatch_advice.h"

namespace {

Stakeholder stakeholderOrEmpty(const Json &json, std::string_view key)
{
    // The fallback is built even when the key is present, because value_or takes a finished
    // argument. Stakeholder must therefore accept an empty object, or no advice could be read.
    return rec::optObject<Stakeholder>(json, key).value_or(Stakeholder::fromJson(Json::object()));
}

} // namespace

EDespatchAdvice EDespatchAdvice::fromJson(const Json &json)
{
    rec::requireObject(json, "EDespatchAdvice");
    EDespatchAdvice a;
    a.id = rec::text(json, "id");
    a.documentNumber = rec::textOr(json, "documentNumber");
    a.supplier = stakeholderOrEmpty(json, "supplier");
    a.issueDate = rec::optDate(json, "issueDate");
    a.status = rec::optText(json, "status");
    a.cancelReason = rec::optText(json, "cancelReason");
    a.receiptAdviceStatus = rec::optText(json, "receiptAdviceStatus");
    a.isRead = rec::optBool(json, "isRead");
    a.imported = rec::optBool(json, "imported");

    // Not kept, but an advice carrying a malformed one is not a readable advice.
    stakeholderOrEmpty(json, "customer");
    // The results are dropped on purpose; the calls matter only for failing on a malformed value.
    for (const char *key : {"createdAt", "statusDateUtc", "transportationStartDate",
                            "deliveryConfirmationDateUtc", "receiptAdviceDateUtc"})
        rec::optDate(json, key);
    rec::optText(json, "receiptAdviceId");
    return a;
}

EDespatchAdvice eDespatchAdviceFromJson(const QByteArray &text)
{
    return EDespatchAdvice::fromJson(rec::parseObject(text));
}
