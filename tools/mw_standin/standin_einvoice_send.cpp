// Issuing sales e-invoices: the sending, the last one sent, the units of measure, and a
// control route that makes the next sends fail the national system's validation.
#include "mw_standin.h"
#include "standin_operations.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

using namespace standin_json;
using namespace standin_operations;

namespace {

const QStringList kDocumentTypes = {"Invoice", "PrepaymentInvoice", "FinalInvoice"};

Json &sentInvoices(StandinState &state)
{
    Json &ops = operations(state);
    if (!ops.contains("salesEInvoicesSent"))
        ops["salesEInvoicesSent"] = Json::array();
    return ops["salesEInvoicesSent"];
}

Json &validationFailures(StandinState &state)
{
    Json &ops = operations(state);
    if (!ops.contains("eInvoiceValidationFailures"))
        ops["eInvoiceValidationFailures"] = Json::array();
    return ops["eInvoiceValidationFailures"];
}

StandinReply rejected(const QString &message, const QString &details)
{
    Json body = Json::object();
    body["message"] = message.toStdString();
    body["details"] = details.toStdString();
    body["statusCode"] = 400;
    return StandinReply::json(body, 400);
}

bool isDateText(const Json *value)
{
    if (!value || !value->is_string())
        return false;
    static const QRegularExpression kDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString text = textOf(*value);
    return kDate.match(text).hasMatch()
        && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

bool isText(const Json *value, bool nonEmpty = true)
{
    return value && value->is_string() && (!nonEmpty || !textOf(*value).trimmed().isEmpty());
}

bool isNumber(const Json *value)
{
    return value && value->is_number();
}

// What is wrong with the body, the first problem found; empty when nothing is.
QString problemOf(const Json &body, const QString &documentType)
{
    for (const char *party : {"supplier", "customer"}) {
        const Json *p = valueAt(body, party);
        if (!p || !p->is_object())
            return QStringLiteral("%1 is required").arg(QLatin1String(party));
        if (!isText(valueAt(*p, "name")) || !isText(valueAt(*p, "taxId")))
            return QStringLiteral("%1 needs a name and a tax id").arg(QLatin1String(party));
    }
    if (!isText(valueAt(body, "invoiceNumber")))
        return QStringLiteral("invoiceNumber is required");
    if (textAt(body, "type") != u"Invoice")
        return QStringLiteral("type must be Invoice");
    if (!isDateText(valueAt(body, "paymentDueDate")))
        return QStringLiteral("paymentDueDate must be yyyy-MM-dd");
    const Json *delivery = valueAt(body, "actualDeliveryDate");
    if (documentType == u"PrepaymentInvoice") {
        if (delivery && !delivery->is_null())
            return QStringLiteral("a prepayment invoice has no delivery date");
    } else if (!isDateText(delivery)) {
        return QStringLiteral("actualDeliveryDate must be yyyy-MM-dd");
    }
    const Json *items = valueAt(body, "items");
    if (!items || !items->is_array() || items->empty())
        return QStringLiteral("items must be a non-empty list");
    for (const Json &item : *items) {
        if (!item.is_object() || !isText(valueAt(item, "name")) || !isText(valueAt(item, "taxCategory"))
            || !isText(valueAt(item, "unitCode")) || !isNumber(valueAt(item, "taxPercent"))
            || !isNumber(valueAt(item, "unitPrice")) || !isNumber(valueAt(item, "quantity"))
            || !isNumber(valueAt(item, "totalAmount")))
            return QStringLiteral("every item needs name, taxCategory, taxPercent, unitCode, "
                                  "unitPrice, quantity and totalAmount");
    }
    const Json *prepayments = valueAt(body, "prepayments");
    if (documentType == u"FinalInvoice") {
        if (!prepayments || !prepayments->is_array() || prepayments->empty())
            return QStringLiteral("a final invoice needs its prepayments");
        for (const Json &p : *prepayments) {
            const Json *subtotals = p.is_object() ? valueAt(p, "taxSubtotals") : nullptr;
            if (!isText(valueAt(p, "invoiceNumber")) || !isDateText(valueAt(p, "issueDate"))
                || !subtotals || !subtotals->is_array() || subtotals->empty())
                return QStringLiteral("every prepayment needs invoiceNumber, issueDate and "
                                      "taxSubtotals");
            for (const Json &s : *subtotals)
                if (!s.is_object() || !isText(valueAt(s, "taxCategory"))
                    || !isNumber(valueAt(s, "taxPercent")) || !isNumber(valueAt(s, "taxableAmount"))
                    || !isNumber(valueAt(s, "taxAmount")))
                    return QStringLiteral("a tax subtotal needs category, percent and amounts");
        }
    } else if (prepayments) {
        return QStringLiteral("only a final invoice carries prepayments");
    }
    return {};
}

// The total in cents, added up from the lines' own totals.
qint64 totalCents(const Json &items)
{
    qint64 cents = 0;
    for (const Json &item : items)
        cents += std::llround(numberAt(item, "totalAmount") * 100);
    return cents;
}

StandinReply sendSalesInvoice(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The e-invoice"));
    Json &failures = validationFailures(state);
    if (!failures.empty()) {
        Json failure = failures.front();
        failures.erase(failures.begin());
        return rejected(textAt(failure, "message"), textAt(failure, "details"));
    }
    const Json *typeValue = valueAt(*body, "documentType");
    const QString documentType = typeValue ? textOf(*typeValue) : QStringLiteral("Invoice");
    if (!kDocumentTypes.contains(documentType))
        return StandinReply::error(400, QStringLiteral("Unknown documentType %1").arg(documentType));
    const QString problem = problemOf(*body, documentType);
    if (!problem.isEmpty())
        return rejected(QStringLiteral("Validation failed"), problem);
    Json &sent = sentInvoices(state);
    const QString number = textAt(*body, "invoiceNumber");
    for (const Json &earlier : sent)
        if (textAt(earlier, "invoiceNumber") == number)
            return rejected(QStringLiteral("Validation failed"),
                            QStringLiteral("invoiceNumber %1 is already used").arg(number));

    Json record = *body;
    record["invoiceId"] = qint64(sent.size()) + 1;
    record["issueDate"] = QDate::currentDate().toString(Qt::ISODate).toStdString();
    record["totalAmount"] = double(totalCents(record["items"])) / 100.0;
    record["currency"] = "RSD";
    record["status"] = "Sent";
    record["lastModifiedUtc"] =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    record["documentTypeCode"] = documentType == u"PrepaymentInvoice" ? 386 : 380;
    // The middleware lists attachments by their ids.
    Json ids = Json::array();
    if (const Json *attachments = valueAt(*body, "attachments"); attachments && attachments->is_array())
        for (const Json &a : *attachments)
            ids.push_back(a.is_object() && valueAt(a, "id") ? a.at("id") : Json(nullptr));
    record["attachments"] = ids;
    sent.push_back(record);
    return StandinReply::json(record);
}

StandinReply lastSalesInvoice(StandinState &state, const StandinRequest &, const QStringList &)
{
    const Json &sent = sentInvoices(state);
    if (sent.empty())
        return StandinReply::error(404, QStringLiteral("No sales e-invoice yet"));
    return StandinReply::json(sent.back());
}

StandinReply unitMeasures(StandinState &state, const StandinRequest &, const QStringList &)
{
    Json &ops = operations(state);
    if (ops.contains("eInvoiceUnitMeasures"))
        return StandinReply::json(ops["eInvoiceUnitMeasures"]);
    const auto unit = [](const char *code, const char *cyr, const char *ltn, const char *eng) {
        return Json{{"Code", code}, {"Symbol", ltn}, {"NameEng", eng}, {"NameSrbLtn", ltn},
                    {"NameSrbCyr", cyr}, {"IsOnShortList", true}};
    };
    return StandinReply::json(Json::array({unit("H87", "ком", "kom", "piece"),
                                           unit("KGM", "кг", "kg", "kilogram"),
                                           unit("LTR", "л", "l", "litre")}));
}

} // namespace

void MwStandin::addEInvoiceSendRoutes()
{
    addStateRoute("POST", QStringLiteral("efaktura/sales-invoice"), sendSalesInvoice);
    addStateRoute("GET", QStringLiteral("efaktura/sales-invoice/last"), lastSalesInvoice);
    addStateRoute("GET", QStringLiteral("efaktura/unit-measures"), unitMeasures);
    // {"message", "details", "times"}: the next sends fail as the national system's
    // validation would refuse them; nothing is issued.
    m_control.add("POST", QStringLiteral("__control/e-invoice/validation-failure"),
                  [this](const StandinRequest &request, const QStringList &) {
                      const std::optional<Json> body = objectBody(request);
                      if (!body || !isText(valueAt(*body, "message")))
                          return StandinReply::error(400, QStringLiteral("A failure needs a message"));
                      const Json *times = valueAt(*body, "times");
                      const qint64 count = times && times->is_number_integer() ? times->get<qint64>() : 1;
                      if (count < 1)
                          return StandinReply::error(400, QStringLiteral("times must be 1 or more"));
                      Json &failures = validationFailures(m_state);
                      for (qint64 i = 0; i < count; ++i)
                          failures.push_back(Json{{"message", textAt(*body, "message").toStdString()},
                                                  {"details", textAt(*body, "details").toStdString()}});
                      return StandinReply::json(Json{{"pending", qint64(failures.size())}});
                  });
}
