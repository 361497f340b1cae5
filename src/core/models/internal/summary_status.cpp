/*
 * Converts the cash summary of the running period between JSON and structs. summaryStatusFromJson
 * parses the reply text and passes the object to SummaryStatus::fromJson, which reads the period's
 * own figures and four lists of partial totals, each with its own entry type. The figures are
 * taken as sent: nothing here adds up the parts or compares them with the total.
 */
#include "core/models/internal/summary_status.h"

TotalByArticle TotalByArticle::fromJson(const Json &json)
{
    rec::requireObject(json, "TotalByArticle");
    TotalByArticle t;
    t.amount = rec::real(json, "amount");
    t.articleName = rec::text(json, "articleName");
    // gtin may be of any JSON type, so it is copied unchecked. A key that is not found ends up as
    // null, the same as a null that was sent.
    const Json *gtin = rec::find(json, "gtin");
    t.gtin = gtin ? *gtin : Json(nullptr);
    t.quantity = rec::real(json, "quantity");
    t.taxLabel = rec::text(json, "taxLabel");
    return t;
}

Json TotalByArticle::toJson() const
{
    Json json = Json::object();
    json["amount"] = rec::out(amount);
    json["articleName"] = rec::out(articleName);
    // Already a JSON value, so it is assigned as it is; the key is written even when the value is
    // null.
    json["gtin"] = gtin;
    json["quantity"] = rec::out(quantity);
    json["taxLabel"] = rec::out(taxLabel);
    return json;
}

TotalByCashier TotalByCashier::fromJson(const Json &json)
{
    rec::requireObject(json, "TotalByCashier");
    // The values fill the struct by position, so their order must follow the declaration: amount,
    // then name. Reordering the fields in the struct means reordering them here.
    return {rec::real(json, "amount"), rec::text(json, "name")};
}

Json TotalByCashier::toJson() const
{
    Json json = Json::object();
    json["amount"] = rec::out(amount);
    json["name"] = rec::out(name);
    return json;
}

TotalByPaymentType TotalByPaymentType::fromJson(const Json &json)
{
    rec::requireObject(json, "TotalByPaymentType");
    // Filled by position as well: amount first, then paymentType.
    return {rec::real(json, "amount"), rec::text(json, "paymentType")};
}

Json TotalByPaymentType::toJson() const
{
    Json json = Json::object();
    json["amount"] = rec::out(amount);
    json["paymentType"] = rec::out(paymentType);
    return json;
}

TotalByTax TotalByTax::fromJson(const Json &json)
{
    rec::requireObject(json, "TotalByTax");
    TotalByTax t;
    t.amount = rec::real(json, "amount");
    t.category = rec::text(json, "category");
    t.label = rec::text(json, "label");
    // The rate is stored as sent, with no scaling or range check.
    t.rate = rec::real(json, "rate");
    return t;
}

Json TotalByTax::toJson() const
{
    Json json = Json::object();
    json["amount"] = rec::out(amount);
    json["category"] = rec::out(category);
    json["label"] = rec::out(label);
    json["rate"] = rec::out(rate);
    return json;
}

SummaryStatus SummaryStatus::fromJson(const Json &json)
{
    rec::requireObject(json, "SummaryStatus");
    SummaryStatus s;
    // The start of the period is required, so a summary can't be read without it.
    s.startOfPeriod = rec::date(json, "startOfPeriod");
    s.total = rec::real(json, "total");
    // Each list is read through its own entry type, and the entries name their group differently:
    // articleName, name, paymentType and label.
    s.totalByArticle = rec::list<TotalByArticle>(json, "totalByArticle");
    s.totalByCashier = rec::list<TotalByCashier>(json, "totalByCashier");
    s.totalByPaymentType = rec::list<TotalByPaymentType>(json, "totalByPaymentType");
    s.totalByTax = rec::list<TotalByTax>(json, "totalByTax");
    s.totalCash = rec::real(json, "totalCash");
    return s;
}

Json SummaryStatus::toJson() const
{
    Json json = Json::object();
    json["startOfPeriod"] = rec::out(startOfPeriod);
    json["total"] = rec::out(total);
    // The four lists are written back under the keys they were read from, so the output can be
    // read by fromJson again.
    json["totalByArticle"] = rec::out(totalByArticle);
    json["totalByCashier"] = rec::out(totalByCashier);
    json["totalByPaymentType"] = rec::out(totalByPaymentType);
    json["totalByTax"] = rec::out(totalByTax);
    json["totalCash"] = rec::out(totalCash);
    return json;
}

SummaryStatus summaryStatusFromJson(const QByteArray &text)
{
    // The text must parse to an object before any field is looked at; a failure in either step
    // leaves the caller without a partly filled summary.
    return SummaryStatus::fromJson(rec::parseObject(text));
}
