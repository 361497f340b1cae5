/*
 * Reads the answer to a fiscal request, and the pairing of request and answer, from JSON, and
 * writes the answer back out. Transaction text passes through rec::parseObject to
 * TransactionResponse::fromJson, which hands its two main objects to Invoice and InvoiceResult and
 * then reads the receipt image and the advance figures around them; an InvoiceResult in turn reads
 * its tax items and may hold another result. TransactionResponse is only read here, while TaxItem
 * and InvoiceResult go both ways.
 */
#include "core/models/invoice/invoice_result.h"

TaxItem TaxItem::fromJson(const Json &json)
{
    rec::requireObject(json, "TaxItem");
    TaxItem t;
    t.categoryType = rec::optInteger(json, "categoryType");
    t.label = rec::optText(json, "label");
    t.amount = rec::real(json, "amount");
    t.rate = rec::real(json, "rate");
    t.categoryName = rec::optText(json, "categoryName");
    return t;
}

Json TaxItem::toJson() const
{
    Json json = Json::object();
    json["label"] = rec::out(label);
    json["categoryName"] = rec::out(categoryName);
    json["categoryType"] = rec::out(categoryType);
    json["rate"] = rec::out(rate);
    json["amount"] = rec::out(amount);
    return json;
}

InvoiceResult InvoiceResult::fromJson(const Json &json)
{
    rec::requireObject(json, "InvoiceResult");
    InvoiceResult r;
    r.requestedBy = rec::optText(json, "requestedBy");
    // Read with rec::date, not with the optional reader that Invoice uses for its time of issue.
    r.sdcDateTime = rec::date(json, "sdcDateTime");
    // This counter is read as text, the total and transaction type counters further down as
    // integers.
    r.invoiceCounter = rec::optText(json, "invoiceCounter");
    r.invoiceCounterExtension = rec::optText(json, "invoiceCounterExtension");
    r.invoiceNumber = rec::optText(json, "invoiceNumber");
    r.taxItems = rec::list<TaxItem>(json, "taxItems");
    r.verificationUrl = rec::optText(json, "verificationUrl");
    r.verificationQRCode = rec::optText(json, "verificationQRCode");
    r.journal = rec::optText(json, "journal");
    r.messages = rec::optText(json, "messages");
    r.signedBy = rec::optText(json, "signedBy");
    r.encryptedInternalData = rec::optText(json, "encryptedInternalData");
    r.signature = rec::optText(json, "signature");
    r.totalCounter = rec::optInteger(json, "totalCounter");
    r.transactionTypeCounter = rec::optInteger(json, "transactionTypeCounter");
    r.totalAmount = rec::real(json, "totalAmount");
    r.taxGroupRevision = rec::optInteger(json, "taxGroupRevision");
    r.businessName = rec::optText(json, "businessName");
    r.tin = rec::optText(json, "tin");
    r.locationName = rec::optText(json, "locationName");
    r.address = rec::optText(json, "address");
    r.district = rec::optText(json, "district");
    r.mrc = rec::optText(json, "mrc");
    // The pictures stay base64 text: nothing here decodes or checks them, and each format has a
    // field of its own, so a result may carry several or none.
    r.invoiceImagePngBase64 = rec::optText(json, "invoiceImagePngBase64");
    r.invoiceImagePdfBase64 = rec::optText(json, "invoiceImagePdfBase64");
    r.invoiceImageEscPosBase64 = rec::optText(json, "invoiceImageEscPosBase64");
    r.invoiceImageCpclBase64 = rec::optText(json, "invoiceImageCpclBase64");
    r.invoiceImageStarGraphicBase64 = rec::optText(json, "invoiceImageStarGraphicBase64");
    // A result can hold the result it refers to. The same function reads that one, so nesting goes
    // as deep as the JSON does and ends at a result without this key.
    r.refInvoiceResponse = rec::optObject<InvoiceResult>(json, "refInvoiceResponse");
    return r;
}

Json InvoiceResult::toJson() const
{
    // The issuing request sends a kept result in this form, so every key goes out.
    Json json = Json::object();
    // The order differs from the one in fromJson, which does not matter since reading looks keys
    // up by name. A field added to one function belongs in the other too, or it is lost when a
    // kept result is sent.
    json["requestedBy"] = rec::out(requestedBy);
    json["signedBy"] = rec::out(signedBy);
    json["sdcDateTime"] = rec::out(sdcDateTime);
    json["invoiceCounter"] = rec::out(invoiceCounter);
    json["invoiceCounterExtension"] = rec::out(invoiceCounterExtension);
    json["invoiceNumber"] = rec::out(invoiceNumber);
    json["verificationUrl"] = rec::out(verificationUrl);
    json["verificationQRCode"] = rec::out(verificationQRCode);
    json["journal"] = rec::out(journal);
    json["totalCounter"] = rec::out(totalCounter);
    json["transactionTypeCounter"] = rec::out(transactionTypeCounter);
    json["totalAmount"] = rec::out(totalAmount);
    json["encryptedInternalData"] = rec::out(encryptedInternalData);
    json["signature"] = rec::out(signature);
    json["taxItems"] = rec::out(taxItems);
    json["businessName"] = rec::out(businessName);
    json["locationName"] = rec::out(locationName);
    json["address"] = rec::out(address);
    json["tin"] = rec::out(tin);
    json["district"] = rec::out(district);
    json["taxGroupRevision"] = rec::out(taxGroupRevision);
    json["mrc"] = rec::out(mrc);
    json["messages"] = rec::out(messages);
    json["invoiceImagePngBase64"] = rec::out(invoiceImagePngBase64);
    json["invoiceImagePdfBase64"] = rec::out(invoiceImagePdfBase64);
    json["invoiceImageEscPosBase64"] = rec::out(invoiceImageEscPosBase64);
    json["invoiceImageCpclBase64"] = rec::out(invoiceImageCpclBase64);
    json["invoiceImageStarGraphicBase64"] = rec::out(invoiceImageStarGraphicBase64);
    // The nested result goes out whole, its own pictures and nested result included.
    json["refInvoiceResponse"] = rec::out(refInvoiceResponse);
    return json;
}

TransactionResponse TransactionResponse::fromJson(const Json &json)
{
    rec::requireObject(json, "TransactionResponse");
    // Braces evaluate left to right, so the request is read before the response. Both are needed
    // to build the record; the fields below are filled in afterwards.
    TransactionResponse t{rec::object<Invoice>(json, "invoiceRequest"),
                          rec::object<InvoiceResult>(json, "invoiceResponse")};
    t.receiptImageFormat = rec::textOr(json, "receiptImageFormat");
    t.receiptImageBase64 = rec::textOr(json, "receiptImageBase64");
    // These stay optional so that an amount of 0 can be told from one that is not given.
    t.advancePaid = rec::optReal(json, "advancePaid");
    t.advanceTax = rec::optReal(json, "advanceTax");
    t.advancePayment = rec::optList<AdvancePayment>(json, "advancePayment");
    t.advanceLastInvoiceNumber = rec::optText(json, "advanceLastInvoiceNumber");
    t.advanceLastInvoiceDateTime = rec::optDate(json, "advanceLastInvoiceDateTime", true);
    // The lines follow Item::fromJson, so each of them counts as sellable whatever the JSON says.
    t.originalItems = rec::optList<Item>(json, "originalItems");
    t.advancePaidTotalAmount = rec::optReal(json, "advancePaidTotalAmount");
    t.advanceTaxTotalAmount = rec::optReal(json, "advanceTaxTotalAmount");
    t.advancePaidByTax = rec::optList<AdvancePayment>(json, "advancePaidByTax");
    t.autoGenerated = rec::optBool(json, "autoGenerated");
    t.advanceRemainingAmount = rec::optReal(json, "advanceRemainingAmount");
    t.advanceRemainingByTax = rec::optList<AdvancePayment>(json, "advanceRemainingByTax");
    t.note = rec::optText(json, "note");
    return t;
}

InvoiceResult invoiceResultFromJson(const QByteArray &text)
{
    return InvoiceResult::fromJson(rec::parseObject(text));
}

TransactionResponse transactionResponseFromJson(const QByteArray &text)
{
    return TransactionResponse::fromJson(rec::parseObject(text));
}
