/*
 * Converts a bill and its parts between records and JSON, as objects and as bytes. Text goes
 * through rec::parseObject into Invoice::fromJson, which reads the payments, lines, options and
 * payee data as nested records; invoiceToJson takes the reverse path. Each fromJson begins by
 * checking that it was given an object, and the keys it reads are the ones toJson writes, so both
 * must change together.
 */
#include "core/models/invoice/invoice.h"

Payment Payment::fromJson(const Json &json)
{
    rec::requireObject(json, "Payment");
    // The values fill the members by position, so this order must follow the declaration: amount,
    // then type. Cash is the fallback type.
    return {rec::real(json, "amount"), rec::enumOr(json, "paymentType", PaymentType::Cash)};
}

Json Payment::toJson() const
{
    Json json = Json::object();
    json["amount"] = rec::out(amount);
    json["paymentType"] = rec::out(paymentType);
    return json;
}

Options Options::fromJson(const Json &json)
{
    rec::requireObject(json, "Options");
    // Both members have the same type, so swapping the two here or in the struct would still
    // compile and exchange the flags.
    return {rec::optInteger(json, "omitQRCodeGen"), rec::optInteger(json, "omitTextualRepresentation")};
}

Json Options::toJson() const
{
    Json json = Json::object();
    json["omitQRCodeGen"] = rec::out(omitQRCodeGen);
    json["omitTextualRepresentation"] = rec::out(omitTextualRepresentation);
    return json;
}

NbsIpsQrCodeData NbsIpsQrCodeData::fromJson(const Json &json)
{
    rec::requireObject(json, "NbsIpsQrCodeData");
    NbsIpsQrCodeData d;
    d.accountNumber = rec::optIntegerOrText(json, "accountNumber");
    d.businessName = rec::optText(json, "businessName");
    d.address = rec::optText(json, "address");
    d.city = rec::optText(json, "city");
    d.paymentCode = rec::optText(json, "paymentCode");
    d.paymentPurpose = rec::optText(json, "paymentPurpose");
    d.referenceNumber = rec::optText(json, "referenceNumber");
    return d;
}

Json NbsIpsQrCodeData::toJson() const
{
    Json json = Json::object();
    json["accountNumber"] = rec::out(accountNumber);
    json["businessName"] = rec::out(businessName);
    json["address"] = rec::out(address);
    json["city"] = rec::out(city);
    json["paymentCode"] = rec::out(paymentCode);
    json["paymentPurpose"] = rec::out(paymentPurpose);
    json["referenceNumber"] = rec::out(referenceNumber);
    return json;
}

AdvancePayment AdvancePayment::fromJson(const Json &json)
{
    rec::requireObject(json, "AdvancePayment");
    // Label first, amount second, as the struct declares them.
    return {rec::text(json, "label"), rec::real(json, "amount")};
}

Json AdvancePayment::toJson() const
{
    Json json = Json::object();
    json["label"] = rec::out(label);
    json["amount"] = rec::out(amount);
    return json;
}

Invoice Invoice::newBill()
{
    Invoice invoice;
    // 1 leaves the QR code out, 0 keeps the textual form. A bill read by fromJson takes its
    // options from the JSON instead, and a plain Invoice{} has none.
    invoice.options = Options{1, 0};
    return invoice;
}

Invoice Invoice::fromJson(const Json &json)
{
    rec::requireObject(json, "Invoice");
    Invoice invoice;
    invoice.dateAndTimeOfIssue = rec::optDate(json, "dateAndTimeOfIssue");
    // The invoice type may arrive in small letters; the transaction type is exact.
    invoice.invoiceType = rec::enumOr(json, "invoiceType", InvoiceType::Normal, Qt::CaseInsensitive);
    invoice.transactionType = rec::enumOr(json, "transactionType", TransactionType::Sale);
    invoice.payment = rec::list<Payment>(json, "payment");
    invoice.cashier = rec::optText(json, "cashier");
    invoice.buyerId = rec::optText(json, "buyerId");
    invoice.email = rec::optText(json, "email");
    invoice.buyerCostCenterId = rec::optText(json, "buyerCostCenterId");
    invoice.invoiceNumber = rec::optText(json, "invoiceNumber");
    invoice.referentDocumentNumber = rec::optText(json, "referentDocumentNumber");
    invoice.referentDocumentDT = rec::optDate(json, "referentDocumentDT", true);
    invoice.items = rec::list<Item>(json, "items");
    invoice.options = rec::optObject<Options>(json, "options");
    invoice.nbsIpsQrCodeData = rec::optObject<NbsIpsQrCodeData>(json, "nbsIpsQrCodeData");
    return invoice;
}

Json Invoice::toJson() const
{
    Json json = Json::object();
    json["dateAndTimeOfIssue"] = rec::out(dateAndTimeOfIssue);
    json["cashier"] = rec::out(cashier);
    json["buyerId"] = rec::out(buyerId);
    json["email"] = rec::out(email);
    json["buyerCostCenterId"] = rec::out(buyerCostCenterId);
    json["invoiceType"] = rec::out(invoiceType);
    json["transactionType"] = rec::out(transactionType);
    json["payment"] = rec::out(payment);
    json["invoiceNumber"] = rec::out(invoiceNumber);
    json["referentDocumentNumber"] = rec::out(referentDocumentNumber);
    json["referentDocumentDT"] = rec::out(referentDocumentDT);
    json["options"] = rec::out(options);
    // Lines are written in the form of Item::toJson, which leaves out tax category, tax reason,
    // unit of measure and price lock, so a bill stored as text and reopened comes back without
    // them.
    json["items"] = rec::out(items);
    json["nbsIpsQrCodeData"] = rec::out(nbsIpsQrCodeData);
    return json;
}

Invoice invoiceFromJson(const QByteArray &text)
{
    // The text has to be a JSON object before the fields are looked at.
    return Invoice::fromJson(rec::parseObject(text));
}

QByteArray invoiceToJson(const Invoice &invoice)
{
    return rec::dumpBytes(invoice.toJson());
}
