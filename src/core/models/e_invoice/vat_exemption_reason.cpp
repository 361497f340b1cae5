/*
 * Reads and writes the legal reasons for a VAT exemption, and gives them a display text and a
 * hash. A whole list comes in through vatListExemptionReasonFromJson; the hash lets the reasons
 * serve as keys in Qt's hash containers together with the key-only equality of the struct.
 */
#include "core/models/e_invoice/vat_exemption_reason.h"

#include <QHash>

VatExemptionReason VatExemptionReason::fromJson(const Json &json)
{
    rec::requireObject(json, "VatExemptionReason");
    VatExemptionReason r;
    // ReasonId, Key and Category are read as required values; the other fields may be absent.
    r.reasonId = rec::integer(json, "ReasonId");
    r.key = rec::text(json, "Key");
    r.law = rec::optText(json, "Law");
    r.article = rec::optText(json, "Article");
    r.paragraph = rec::optText(json, "Paragraph");
    r.point = rec::optText(json, "Point");
    r.subpoint = rec::optText(json, "Subpoint");
    r.text = rec::optText(json, "Text");
    r.freeFormNote = rec::optText(json, "FreeFormNote");
    r.activeFrom = rec::optDate(json, "ActiveFrom");
    r.activeTo = rec::optDate(json, "ActiveTo");
    r.category = rec::text(json, "Category");
    return r;
}

Json VatExemptionReason::toJson() const
{
    Json json = Json::object();
    rec::put(json, "ReasonId", rec::out(reasonId));
    rec::put(json, "Key", rec::out(key));
    rec::put(json, "Law", rec::out(law));
    rec::put(json, "Article", rec::out(article));
    rec::put(json, "Paragraph", rec::out(paragraph));
    rec::put(json, "Point", rec::out(point));
    rec::put(json, "Subpoint", rec::out(subpoint));
    rec::put(json, "Text", rec::out(text));
    rec::put(json, "FreeFormNote", rec::out(freeFormNote));
    rec::put(json, "ActiveFrom", rec::out(activeFrom));
    rec::put(json, "ActiveTo", rec::out(activeTo));
    rec::put(json, "Category", rec::out(category));
    return json;
}

QString VatExemptionReason::toString() const
{
    // Without a text the result still ends in the two blanks: key "A" gives "A" and two blanks.
    return key + QStringLiteral("  ") + text.value_or(QString());
}

size_t qHash(const VatExemptionReason &reason, size_t seed) noexcept
{
    // Equality compares the key alone, so equal reasons hash alike only while equal keys also mean
    // equal id and category. Keep that true of whatever goes into one hash container.
    return ::qHash(reason.reasonId, seed) ^ ::qHash(reason.key, seed)
        ^ ::qHash(reason.category, seed);
}

QList<VatExemptionReason> vatListExemptionReasonFromJson(const QByteArray &text)
{
    return rec::listFromText<VatExemptionReason>(text);
}
