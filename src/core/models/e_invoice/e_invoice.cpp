/*
 * Reads and writes the e-invoice with its nested lines, tax subtotals, prepayments and
 * attachments, and picks the comment and title key to show for it. Text enters through
 * eInvoiceFromJson, is parsed to an object and passes to EInvoice::fromJson, which hands each
 * nested object to the fromJson of its own type. Writing goes the same way down through the toJson
 * methods. The nested readers check for an object before they touch a key, except Attachments,
 * which also takes other forms.
 */
#include "core/models/e_invoice/e_invoice.h"

namespace {

// Dates of an e-invoice travel as the date alone: the first 10 characters of the ISO text.
Json dateOnly(const std::optional<Timestamp> &value)
{
    // An unset date is written as null, so its key stays in the output.
    if (!value)
        return nullptr;
    // A time of 2024-03-05T14:30:00 is written as "2024-03-05"; the time of day is cut off, not
    // rounded.
    return rec::out(value->toIso().left(10));
}

// Prepayment invoice and invoice, as the national system numbers document types.
constexpr qint64 kPrepaymentInvoiceCode = 386;
// titleKey compares documentTypeCode with these two codes.
constexpr qint64 kInvoiceCode = 380;

} // namespace

EItem EItem::fromJson(const Json &json)
{
    rec::requireObject(json, "EItem");
    EItem i;
    i.name = rec::text(json, "name");
    i.taxCategory = rec::text(json, "taxCategory");
    // The plain readers are for keys a line must have; the opt ones below leave the field unset
    // when the key is absent.
    i.taxPercent = rec::real(json, "taxPercent");
    i.totalAmount = rec::real(json, "totalAmount");
    i.unitCode = rec::text(json, "unitCode");
    i.unitPrice = rec::real(json, "unitPrice");
    i.quantity = rec::real(json, "quantity");
    i.taxExemptionReasonCode = rec::optText(json, "taxExemptionReasonCode");
    i.discount = rec::optReal(json, "discount");
    i.discountAmount = rec::optReal(json, "discountAmount");
    i.externalId = rec::optText(json, "externalId");
    return i;
}

Json EItem::toJson() const
{
    Json json = Json::object();
    json["name"] = rec::out(name);
    json["taxCategory"] = rec::out(taxCategory);
    json["taxPercent"] = rec::out(taxPercent);
    json["totalAmount"] = rec::out(totalAmount);
    json["unitCode"] = rec::out(unitCode);
    json["unitPrice"] = rec::out(unitPrice);
    json["quantity"] = rec::out(quantity);
    json["taxExemptionReasonCode"] = rec::out(taxExemptionReasonCode);
    json["discount"] = rec::out(discount);
    json["discountAmount"] = rec::out(discountAmount);
    json["externalId"] = rec::out(externalId);
    return json;
}

ETaxSubtotal ETaxSubtotal::fromJson(const Json &json)
{
    rec::requireObject(json, "ETaxSubtotal");
    ETaxSubtotal t;
    t.taxCategory = rec::text(json, "taxCategory");
    t.taxPercent = rec::real(json, "taxPercent");
    t.taxableAmount = rec::real(json, "taxableAmount");
    t.taxAmount = rec::real(json, "taxAmount");
    return t;
}

Json ETaxSubtotal::toJson() const
{
    Json json = Json::object();
    json["taxCategory"] = rec::out(taxCategory);
    json["taxPercent"] = rec::out(taxPercent);
    json["taxableAmount"] = rec::out(taxableAmount);
    json["taxAmount"] = rec::out(taxAmount);
    return json;
}

EPrepayment EPrepayment::fromJson(const Json &json)
{
    rec::requireObject(json, "EPrepayment");
    EPrepayment p;
    p.invoiceNumber = rec::text(json, "invoiceNumber");
    // Unlike the invoice's own issueDate, this date is required.
    p.issueDate = rec::date(json, "issueDate");
    // An absent flag becomes false and an absent list becomes empty, so both keys are written back
    // even if they were not in the source.
    p.issuedOutsideSef = rec::optBool(json, "issuedOutsideSef").value_or(false);
    p.taxSubtotals = rec::optList<ETaxSubtotal>(json, "taxSubtotals").value_or(QList<ETaxSubtotal>{});
    return p;
}

Json EPrepayment::toJson() const
{
    Json json = Json::object();
    json["invoiceNumber"] = rec::out(invoiceNumber);
    json["issueDate"] = dateOnly(issueDate);
    json["issuedOutsideSef"] = rec::out(issuedOutsideSef);
    json["taxSubtotals"] = rec::out(taxSubtotals);
    return json;
}

// Takes three forms: null gives a record with neither id nor data, an object gives both fields,
// and anything else is read as the bare id. A bare id "77" becomes id "77" without data.
Attachments Attachments::fromJson(const Json &id)
{
    if (id.is_null())
        return {};
    // The object form is the one we write (a stored bill's e-invoice reads back the same).
    if (id.is_object())
        return Attachments{rec::optText(id, "id"), rec::optText(id, "data")};
    // The name passed here only labels the value, since a list element has no key of its own.
    return Attachments{rec::textValue(id, "attachments"), std::nullopt};
}

Json Attachments::toJson() const
{
    Json json = Json::object();
    json["id"] = rec::out(id);
    json["data"] = rec::out(data);
    return json;
}

EInvoice EInvoice::fromJson(const Json &json)
{
    rec::requireObject(json, "EInvoice");
    EInvoice e;
    // Both parties are required here, whereas a despatch advice may lack its supplier.
    e.supplier = rec::object<Stakeholder>(json, "supplier");
    e.customer = rec::object<Stakeholder>(json, "customer");
    e.invoiceNumber = rec::text(json, "invoiceNumber");
    e.type = rec::text(json, "type");
    e.invoiceId = rec::optInteger(json, "invoiceId");
    e.actualDeliveryDate = rec::optDate(json, "actualDeliveryDate");
    e.paymentDueDate = rec::optDate(json, "paymentDueDate");
    e.issueDate = rec::optDate(json, "issueDate");
    e.invoicePeriodCode = rec::optText(json, "invoicePeriodCode");
    // The field is optional in the struct, yet this reader insists on the key. An invoice written
    // while it is unset therefore does not carry a total that can be read back.
    e.totalAmount = rec::real(json, "totalAmount");
    e.currency = rec::optText(json, "currency");
    e.note = rec::optText(json, "note");
    e.buyerReference = rec::optText(json, "buyerReference");
    e.orderReference = rec::optText(json, "orderReference");
    e.contractDocumentReference = rec::optText(json, "contractDocumentReference");
    e.payeeFinancialAccount = rec::optText(json, "payeeFinancialAccount");
    e.items = rec::optList<EItem>(json, "items").value_or(QList<EItem>{});
    e.status = rec::optText(json, "status");
    e.comment = rec::optText(json, "comment");
    e.cancelComment = rec::optText(json, "cancelComment");
    e.stornoComment = rec::optText(json, "stornoComment");
    e.lastModifiedUtc = rec::date(json, "lastModifiedUtc");
    e.invoicePdfBase64 = rec::optText(json, "invoicePdfBase64");
    e.isRead = rec::optBool(json, "isRead");
    e.sendToCir = rec::optBool(json, "sendToCir");
    // An absent key leaves the list empty, and any other value than an array fails. The elements
    // are passed on one by one because they may be bare ids; a null element still adds a record,
    // so the count matches the array.
    if (const Json *ids = rec::find(json, "attachments")) {
        if (!ids->is_array())
            rec::fail("attachments", "array");
        for (const Json &id : *ids)
            e.attachments.append(Attachments::fromJson(id));
    }
    e.imported = rec::optBool(json, "imported");
    e.documentType = rec::optText(json, "documentType");
    // Kept optional, unlike items, so that toJson can tell an absent list from an empty one.
    e.prepayments = rec::optList<EPrepayment>(json, "prepayments");
    e.documentTypeCode = rec::optInteger(json, "documentTypeCode");
    e.prepaidAmount = rec::optReal(json, "prepaidAmount");
    return e;
}

Json EInvoice::toJson() const
{
    Json json = Json::object();
    json["supplier"] = supplier.toJson();
    json["customer"] = customer.toJson();
    json["invoiceNumber"] = rec::out(invoiceNumber);
    json["type"] = rec::out(type);
    json["invoiceId"] = rec::out(invoiceId);
    // These three dates lose their time of day in writing, so a record that is written and read
    // again need not equal the first.
    json["actualDeliveryDate"] = dateOnly(actualDeliveryDate);
    json["paymentDueDate"] = dateOnly(paymentDueDate);
    json["issueDate"] = dateOnly(issueDate);
    json["invoicePeriodCode"] = rec::out(invoicePeriodCode);
    json["totalAmount"] = rec::out(totalAmount);
    json["currency"] = rec::out(currency);
    json["note"] = rec::out(note);
    json["buyerReference"] = rec::out(buyerReference);
    json["orderReference"] = rec::out(orderReference);
    json["contractDocumentReference"] = rec::out(contractDocumentReference);
    json["payeeFinancialAccount"] = rec::out(payeeFinancialAccount);
    json["items"] = rec::out(items);
    json["status"] = rec::out(status);
    json["comment"] = rec::out(comment);
    json["cancelComment"] = rec::out(cancelComment);
    json["stornoComment"] = rec::out(stornoComment);
    // Written through rec::out and not dateOnly, as this is a moment of change and not a calendar
    // date.
    json["lastModifiedUtc"] = rec::out(lastModifiedUtc);
    json["invoicePdfBase64"] = rec::out(invoicePdfBase64);
    json["isRead"] = rec::out(isRead);
    json["sendToCir"] = rec::out(sendToCir);
    json["attachments"] = rec::out(attachments);
    json["imported"] = rec::out(imported);
    // An unset value leaves the key out altogether instead of writing null. A list that is set but
    // empty is still written.
    if (documentType)
        json["documentType"] = rec::out(*documentType);
    if (prepayments)
        json["prepayments"] = rec::out(*prepayments);
    return json;
}

QString EInvoice::getComment() const
{
    const QString state = status.value_or(QString());
    // The match is exact, letter case included, and there is no fallback: a "Cancelled" invoice
    // without cancelComment gives the empty text even if comment is set. The three choices are
    // members of one type, so the reference binds to the member itself without a copy.
    const std::optional<QString> &chosen = state == u"Cancelled" ? cancelComment
                                           : state == u"Storno"  ? stornoComment
                                                                 : comment;
    return chosen.value_or(QString());
}

QString EInvoice::titleKey() const
{
    // An unset code equals neither constant, so such an invoice falls through to the last return.
    // Code 386 decides the title whatever the prepaid amount is.
    if (documentTypeCode == kPrepaymentInvoiceCode)
        return QStringLiteral("eInvoice_PrepaymentInvoice");
    // Code 380 with 500 prepaid is a final invoice; with 0 or no amount it takes its title from
    // type.
    if (documentTypeCode == kInvoiceCode && prepaidAmount.value_or(0) > 0)
        return QStringLiteral("eInvoice_FinalInvoice");
    // The type text goes into the key unchanged, so a new type needs a translation under that key.
    return QStringLiteral("eInvoice_") + type;
}

EInvoice eInvoiceFromJson(const QByteArray &text)
{
    return EInvoice::fromJson(rec::parseObject(text));
}
