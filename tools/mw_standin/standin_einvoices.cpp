// E-invoices (efaktura/...) and e-despatch advices (eotpremnica/...): a small store of
// sales and purchase invoices and despatch advices, seeded from the fixture's
// "eDocuments" part or the bundled e_documents.json, with the code lists, searches, one
// document and its PDF, XML and attachments, mailing, marking as read, the state actions
// with their comments, the stock import (with a dry run) and a synchronisation that
// brings the documents waiting under "incoming".
#include "mw_standin.h"
#include "standin_einvoice_send.h"
#include "standin_numbers.h"
#include "standin_operations.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cmath>

using namespace standin_json;
using namespace standin_operations;

namespace {

// A Qt resource path, so the seed is compiled into the program and is read only when the fixture
// has no eDocuments part of its own.
constexpr char kBundledEDocuments[] = ":/mw_standin/fixtures/e_documents.json";

using EHandler = StandinReply (*)(Json &docs, StandinState &state, const StandinRequest &,
                                  const QStringList &args);

// Builds the document store on the first call and hands out the same object afterwards; that
// state.eDocuments is already an object is the sign that it was built. The handlers change the
// returned object in place, so their changes last from one request to the next.
Json &eDocuments(StandinState &state, const Json &fixture)
{
    Json &docs = state.eDocuments;
    if (docs.is_object())
        return docs;
    // The fixture's part wins outright and is not merged with the bundled file. A part that is
    // present but is not an object ends as an empty store, and so does a bundled file that cannot
    // be opened.
    std::optional<Json> seed;
    if (const Json *own = valueAt(fixture, "eDocuments"))
        seed = *own;
    else if (QFile file(QString::fromLatin1(kBundledEDocuments)); file.open(QIODevice::ReadOnly))
        seed = parse(file.readAll());
    docs = seed && seed->is_object() ? *seed : Json::object();
    // The handlers index and loop over these lists without checking them, so a missing or mistyped
    // one is replaced by an empty list here.
    for (const char *key : {"unitMeasures", "vatExemptionReasons", "sales", "purchase", "despatch"})
        if (!docs.contains(key) || !docs[key].is_array())
            docs[key] = Json::array();
    if (!docs.contains("incoming") || !docs["incoming"].is_object())
        docs["incoming"] = Json::object();
    // Sales and purchase invoices share one run of ids. With the highest seeded id at 41, the next
    // issued invoice gets 42; a store without invoices starts at 1. Documents still waiting under
    // "incoming" are not counted.
    qint64 highest = 0;
    for (const char *kind : {"sales", "purchase"})
        for (const Json &invoice : docs[kind])
            highest = std::max(highest, invoice.value("invoiceId", qint64(0)));
    docs["nextInvoiceId"] = highest + 1;
    // The mail log and the synchronisation counts start afresh here, whatever the seed holds under
    // these keys.
    docs["emails"] = Json::array();
    docs["syncs"] = Json{{"efaktura", 0}, {"eotpremnica", 0}};
    return docs;
}

// "sales-invoice" -> "sales"; empty for anything else.
QString kindOf(const QString &segment)
{
    if (segment == u"sales-invoice")
        return QStringLiteral("sales");
    if (segment == u"purchase-invoice")
        return QStringLiteral("purchase");
    return {};
}

// Finds an invoice by the id text from the path. An unknown kind, a text that is no id and an id
// not in the list all give nullptr, so callers answer the same 404 for each. The pointer leads
// into the store: changes through it last, and it must not be used after the list has grown.
Json *invoiceIn(Json &docs, const QString &kind, const QString &idText)
{
    const std::optional<qint64> id = idFrom(idText);
    // The empty kind has to stop here, because indexing docs with it would add a list under an
    // empty key.
    if (kind.isEmpty() || !id)
        return nullptr;
    for (Json &invoice : docs[kind.toStdString()])
        if (invoice.value("invoiceId", qint64(-1)) == *id)
            return &invoice;
    return nullptr;
}

// Advice ids are compared as text, unlike invoice ids, which are turned into numbers first. The
// pointer leads into the store, under the same rule as that of invoiceIn.
Json *adviceIn(Json &docs, const QString &id)
{
    for (Json &advice : docs["despatch"])
        if (textAt(advice, "id") == id)
            return &advice;
    return nullptr;
}

// Needs two entries, the kind segment and the id: "sales-invoice" and "7" give "No e-invoice
// sales-invoice/7". A caller whose route captures only the id has to build the pair itself, as
// importInvoice does.
StandinReply noInvoice(const QStringList &args)
{
    return StandinReply::error(404, QStringLiteral("No e-invoice %1/%2").arg(args[0], args[1]));
}

StandinReply noAdvice(const QString &id)
{
    return StandinReply::error(404, QStringLiteral("No despatch advice %1").arg(id));
}

// Wraps a rendered PDF or XML as a 200 reply with its content type, so callers must settle a
// missing document before coming here.
StandinReply bytes(const QByteArray &body, const QByteArray &type)
{
    return StandinReply{200, body, type};
}

// Whole seconds with a closing Z, such as 2025-03-04T10:15:00Z. It is used for the fields ending
// in Utc, while a defaulted issueDate takes local time without a zone.
QString nowUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Only an explicit false counts as unread; a document without the field counts as read. Comparing
// Json values, rather than asking for a bool, keeps a null or a text in the field from throwing.
qint64 unreadIn(const Json &list)
{
    return qint64(std::count_if(list.begin(), list.end(), [](const Json &doc) {
        return doc.value("isRead", Json(true)) == Json(false);
    }));
}

// Recounts both lists from scratch and stores the results in the messaging state. No running
// counter is adjusted, so calling it again is harmless and it overwrites counts that came from the
// fixture.
void countUnread(StandinState &state, Json &docs)
{
    if (!state.messaging.is_object())
        state.messaging = Json::object();
    state.messaging["purchaseInvoicesUnreadCount"] = unreadIn(docs["purchase"]);
    state.messaging["despatchAdvicesUnreadCount"] = unreadIn(docs["despatch"]);
}

// ---- code lists ----

StandinReply exemptionReasons(Json &docs, StandinState &, const StandinRequest &request,
                              const QStringList &)
{
    if (!request.query.hasQueryItem(QStringLiteral("category")))
        return StandinReply::error(400, QStringLiteral("category is required"));
    // The value is fully decoded so that a percent-escaped category compares equal to the plain
    // text in the list. A category that matches nothing gives an empty list with 200, not an
    // error.
    const QString category =
        request.query.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded);
    Json out = Json::array();
    for (const Json &reason : docs["vatExemptionReasons"])
        if (textAt(reason, "Category") == category)
            out.push_back(reason);
    return StandinReply::json(out);
}

StandinReply unitMeasures(Json &docs, StandinState &, const StandinRequest &, const QStringList &)
{
    return StandinReply::json(docs["unitMeasures"]);
}

// ---- searching ----

// The party a search names: the buyer of a sales invoice, else the supplier.
bool partyMatches(const Json &doc, const Json &search, const char *party, const char *prefix)
{
    // The value call returns a copy, which this reference keeps alive to the end of the function.
    // A document without the party is matched as an empty object and fails any filter that is set.
    const Json &who = doc.value(party, Json::object());
    // Builds the search key from prefix and field: "customer" with "TaxId" reads customerTaxId. An
    // empty or absent filter does not restrict the search.
    const auto wanted = [&](const char *field) {
        return textAt(search, (std::string(prefix) + field).c_str());
    };
    // The name matches on any part and in any letter case, whereas the registration and tax
    // numbers below must be equal in full. Filters that are set must all hold.
    const QString name = wanted("Name");
    if (!name.isEmpty() && !textAt(who, "name").contains(name, Qt::CaseInsensitive))
        return false;
    const QString registration = wanted("RegistrationId");
    if (!registration.isEmpty() && textAt(who, "registrationId") != registration)
        return false;
    const QString tax = wanted("TaxId");
    return tax.isEmpty() || textAt(who, "taxId") == tax;
}

// Empty when the search body is well formed, else why not.
QString searchProblem(const Json &search)
{
    // Types are checked before anything else, because search later reads these values without
    // checking them; asking a text for a double, for instance, would throw there. The first
    // problem found is the one reported.
    for (const char *key : {"fromDate", "toDate", "order", "customerName", "customerRegistrationId",
                            "customerTaxId", "supplierName", "supplierRegistrationId", "supplierTaxId"}) {
        const Json *value = valueAt(search, key);
        if (value && !value->is_string())
            return QStringLiteral("%1 must be a text or null").arg(QLatin1String(key));
    }
    for (const char *key : {"amountFrom", "amountTo"}) {
        const Json *value = valueAt(search, key);
        if (value && !value->is_number())
            return QStringLiteral("%1 must be a number or null").arg(QLatin1String(key));
    }
    // The strict form matters because search compares dates as text, and that follows the calendar
    // only with four-digit years and zero-padded months and days. A date that does not exist, such
    // as 2025-02-30, is refused as well.
    for (const char *key : {"fromDate", "toDate"}) {
        const QString date = textAt(search, key);
        if (!date.isEmpty() && !QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid())
            return QStringLiteral("%1 must be yyyy-MM-dd").arg(QLatin1String(key));
    }
    if (const Json *statuses = valueAt(search, "statuses")) {
        if (!statuses->is_array()
            || !std::all_of(statuses->begin(), statuses->end(), [](const Json &s) { return s.is_string(); }))
            return QStringLiteral("statuses must be a list of texts");
    }
    // Codes must be written as integers: 380 passes, 380.0 and "380" are refused.
    if (const Json *codes = valueAt(search, "documentTypeCodes")) {
        if (!codes->is_array()
            || !std::all_of(codes->begin(), codes->end(), [](const Json &c) { return c.is_number_integer(); }))
            return QStringLiteral("documentTypeCodes must be a list of integers");
    }
    // An absent or empty order is accepted, and search then sorts newest first.
    const QString order = textAt(search, "order");
    if (!order.isEmpty() && order != u"asc" && order != u"desc")
        return QStringLiteral("order is asc or desc");
    return {};
}

// The common search over invoices and advices: validate the body, keep the documents that pass
// each filter given, sort them by issue date and answer with copies. The party and prefix
// arguments say whose name and numbers are compared, and amountKey names the field the amount
// limits apply to.
StandinReply search(const Json &list, const StandinRequest &request, const char *party,
                    const char *prefix, const char *amountKey)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The search"));
    if (const QString problem = searchProblem(*body); !problem.isEmpty())
        return StandinReply::error(400, problem);
    const QString from = textAt(*body, "fromDate");
    const QString to = textAt(*body, "toDate");
    const Json *statuses = valueAt(*body, "statuses");
    const Json *codes = valueAt(*body, "documentTypeCodes");
    const Json *amountFrom = valueAt(*body, "amountFrom");
    const Json *amountTo = valueAt(*body, "amountTo");
    QList<Json> found;
    for (const Json &doc : list) {
        // Cutting to ten characters makes both limits inclusive. A document of 2025-03-31T14:00:00
        // becomes 2025-03-31 and passes a toDate of 2025-03-31; uncut, the longer text would sort
        // after the limit and be dropped.
        const QString day = textAt(doc, "issueDate").left(10);
        if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
            continue;
        // A document without a status compares as null, which no list of texts holds, so it drops
        // out once statuses is given. An empty list lets nothing through, unlike leaving the field
        // out.
        if (statuses && std::find(statuses->begin(), statuses->end(), doc.value("status", Json(nullptr)))
                            == statuses->end())
            continue;
        if (codes && std::find(codes->begin(), codes->end(), doc.value("documentTypeCode", Json(nullptr)))
                         == codes->end())
            continue;
        const double amount = numberAt(doc, amountKey);
        if ((amountFrom && amount < amountFrom->get<double>()) || (amountTo && amount > amountTo->get<double>()))
            continue;
        if (!partyMatches(doc, *body, party, prefix))
            continue;
        // The rows are copied so that dropping "lines" leaves the store untouched. Advices
        // therefore come without their lines, while invoices keep their "items".
        Json shown = doc;
        shown.erase("lines");
        found.append(shown);
    }
    const bool ascending = textAt(*body, "order") == u"asc";
    // Compares the whole issueDate, time included. The sort is stable, so documents with the same
    // issueDate keep their order in the store in either direction.
    std::stable_sort(found.begin(), found.end(), [ascending](const Json &a, const Json &b) {
        const QString da = textAt(a, "issueDate");
        const QString db = textAt(b, "issueDate");
        return ascending ? da < db : db < da;
    });
    Json out = Json::array();
    for (Json &doc : found)
        out.push_back(std::move(doc));
    return StandinReply::json(out);
}

// The first path segment picks the list: a sales invoice is searched by its customer and a
// purchase invoice by its supplier. An unknown kind must be turned away before the empty text is
// used as a key of docs.
StandinReply searchInvoices(Json &docs, StandinState &, const StandinRequest &request,
                            const QStringList &args)
{
    const QString kind = kindOf(args[0]);
    if (kind.isEmpty())
        return StandinReply::error(404, QStringLiteral("No e-invoice kind %1").arg(args[0]));
    const bool sales = kind == u"sales";
    return search(docs[kind.toStdString()], request, sales ? "customer" : "supplier",
                  sales ? "customer" : "supplier", "totalAmount");
}

StandinReply searchAdvices(Json &docs, StandinState &, const StandinRequest &request, const QStringList &)
{
    return search(docs["despatch"], request, "supplier", "supplier", "totalAmount");
}

// ---- one e-invoice ----

QStringList invoiceLines(const Json &invoice)
{
    QStringList lines{QStringLiteral("E-FAKTURA ") + textAt(invoice, "invoiceNumber"),
                      textAt(invoice.value("supplier", Json::object()), "name"),
                      textAt(invoice.value("customer", Json::object()), "name"),
                      textAt(invoice, "issueDate"), textAt(invoice, "status")};
    for (const Json &item : invoice.value("items", Json::array()))
        lines.append(QStringLiteral("%1 x %2 = %3")
                         .arg(standinFixed(numberAt(item, "quantity"), 3), textAt(item, "name"),
                              standinFixed(numberAt(item, "totalAmount"), 2)));
    lines.append(standinFixed(numberAt(invoice, "totalAmount"), 2));
    return lines;
}

// HTML escaping replaces the ampersand, both angle brackets and the double quote. That is enough
// for the XML built here, where values stand in element text or in double-quoted attributes; a
// single-quoted attribute would need more.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QByteArray invoiceXml(const Json &invoice)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice>\n");
    // The values go into one arg call, which fills all places in a single pass. With chained
    // calls, a value that itself contains "%2" would be taken for a place to fill.
    xml += QStringLiteral("  <ID>%1</ID>\n  <IssueDate>%2</IssueDate>\n  <Status>%3</Status>\n")
               .arg(xmlEscaped(textAt(invoice, "invoiceNumber")),
                    xmlEscaped(textAt(invoice, "issueDate").left(10)),
                    xmlEscaped(textAt(invoice, "status")));
    for (const Json &item : invoice.value("items", Json::array()))
        xml += QStringLiteral("  <InvoiceLine><Name>%1</Name><Quantity unitCode=\"%2\">%3</Quantity>"
                              "<LineExtensionAmount>%4</LineExtensionAmount></InvoiceLine>\n")
                   .arg(xmlEscaped(textAt(item, "name")), xmlEscaped(textAt(item, "unitCode")),
                        standinFixed(numberAt(item, "quantity"), 3),
                        standinFixed(numberAt(item, "totalAmount"), 2));
    xml += QStringLiteral("  <PayableAmount currencyID=\"RSD\">%1</PayableAmount>\n</Invoice>\n")
               .arg(standinFixed(numberAt(invoice, "totalAmount"), 2));
    return xml.toUtf8();
}

StandinReply oneInvoice(Json &docs, StandinState &, const StandinRequest &request, const QStringList &args)
{
    Json *invoice = invoiceIn(docs, kindOf(args[0]), args[1]);
    if (!invoice)
        return noInvoice(args);
    // An absent and an empty refresh both return the invoice as it stands. With "true" this GET
    // writes to the store, but only the modification time changes; the status stays.
    const QString refresh = request.query.queryItemValue(QStringLiteral("refresh"));
    if (!refresh.isEmpty() && refresh != u"true" && refresh != u"false")
        return StandinReply::error(400, QStringLiteral("refresh is true or false"));
    // Refreshing asks the national system again; the stand-in notes when it did.
    if (refresh == u"true")
        (*invoice)["lastModifiedUtc"] = nowUtc().toStdString();
    return StandinReply::json(*invoice);
}

StandinReply invoicePdf(Json &docs, StandinState &, const StandinRequest &, const QStringList &args)
{
    const Json *invoice = invoiceIn(docs, kindOf(args[0]), args[1]);
    return invoice ? bytes(renderPdf(invoiceLines(*invoice)), "application/pdf") : noInvoice(args);
}

StandinReply invoiceXmlReply(Json &docs, StandinState &, const StandinRequest &, const QStringList &args)
{
    const Json *invoice = invoiceIn(docs, kindOf(args[0]), args[1]);
    return invoice ? bytes(invoiceXml(*invoice), "application/xml") : noInvoice(args);
}

StandinReply attachmentPdf(Json &docs, StandinState &, const StandinRequest &, const QStringList &args)
{
    const Json *invoice = invoiceIn(docs, kindOf(args[0]), args[1]);
    if (!invoice)
        return noInvoice(args);
    // A copy of the list, empty when the invoice has none, so that each position is then out of
    // range and gives 404.
    const Json attachments = invoice->value("attachments", Json::array());
    // Positions count from 0: with two attachments, 0 and 1 are served and 2 gives 404. The range
    // is checked while the number is still signed, because a negative one turned into size_t would
    // become huge.
    const std::optional<qint64> position = idFrom(args[2]);
    if (!position || *position < 0 || *position >= qint64(attachments.size()))
        return StandinReply::error(404, QStringLiteral("No attachment %1").arg(args[2]));
    // No stored file is sent; the PDF is made on the spot from the invoice number and the text of
    // the attachment's entry.
    return bytes(renderPdf({textAt(*invoice, "invoiceNumber"), textOf(attachments.at(std::size_t(*position)))}),
                 "application/pdf");
}

// {"email", "pdf", "xml"}: at least one format, an address that looks like one.
StandinReply mail(Json &docs, StandinState &state, const StandinRequest &request,
                  const QString &type, const QString &number)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The e-mail request"));
    const Json *email = valueAt(*body, "email");
    const Json *pdf = valueAt(*body, "pdf");
    const Json *xml = valueAt(*body, "xml");
    // Only email must be present. The two flags may be left out and then count as false, but a
    // value such as "yes" or 1 is refused rather than read as true.
    if (!email || !email->is_string() || (pdf && !pdf->is_boolean()) || (xml && !xml->is_boolean()))
        return StandinReply::error(400, QStringLiteral("email is a text, pdf and xml truth values"));
    const bool withPdf = pdf && pdf->get<bool>();
    const bool withXml = xml && xml->get<bool>();
    if (!withPdf && !withXml)
        return StandinReply::error(400, QStringLiteral("Choose pdf, xml or both"));
    const QString format = withPdf && withXml ? QStringLiteral("PDF,XML")
        : withPdf                             ? QStringLiteral("PDF")
                                              : QStringLiteral("XML");
    // The row is logged before its status is looked at, so a refused address still leaves a trace
    // in docs["emails"]. A malformed body or a request without a format returns earlier and leaves
    // none there.
    const Json row = emailLogEntry(operations(state), type, number, textOf(*email), format);
    docs["emails"].push_back(row);
    if (row.at("status") != Json("SENT"))
        return StandinReply::error(400, QStringLiteral("Invalid recipient address"));
    return StandinReply::json(row);
}

StandinReply mailInvoice(Json &docs, StandinState &state, const StandinRequest &request,
                         const QStringList &args)
{
    const Json *invoice = invoiceIn(docs, kindOf(args[0]), args[1]);
    if (!invoice)
        return noInvoice(args);
    return mail(docs, state, request, QStringLiteral("EInvoice"), textAt(*invoice, "invoiceNumber"));
}

// Marks the whole purchase list and answers with how many documents changed. A document without
// isRead is set and counted too, though unreadIn does not see it as unread, so "marked" can exceed
// the unread count before the call.
StandinReply markInvoicesRead(Json &docs, StandinState &state, const StandinRequest &, const QStringList &)
{
    qint64 marked = 0;
    for (Json &invoice : docs["purchase"])
        if (invoice.value("isRead", Json(false)) != Json(true)) {
            invoice["isRead"] = true;
            ++marked;
        }
    countUnread(state, docs);
    return StandinReply::json(Json{{"marked", marked}});
}

// ---- issuing ----

StandinReply issueInvoice(Json &docs, StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The e-invoice"));
    if (std::optional<StandinReply> refused = standin_einvoice_send::refusal(state, *body))
        return *refused;
    StandinFieldErrors errors;
    // The buyer needs a name and at least one of tax number and registration number.
    const Json *customer = valueAt(*body, "customer");
    if (!customer || !customer->is_object() || textAt(*customer, "name").isEmpty()
        || (textAt(*customer, "taxId").isEmpty() && textAt(*customer, "registrationId").isEmpty()))
        errors.add(QStringLiteral("customer"), QStringLiteral("required"));
    const Json *items = valueAt(*body, "items");
    if (!items || !items->is_array() || items->empty())
        errors.add(QStringLiteral("items"), QStringLiteral("required"));
    // Units are matched by their "Code" in the seeded list; with an empty list, each item's
    // unitCode is reported as unknown.
    QStringList units;
    for (const Json &unit : docs["unitMeasures"])
        units.append(textAt(unit, "Code"));
    double total = 0;
    // Missing or mistyped items are already noted as an error above; this test only keeps the loop
    // from reading them as a list.
    if (items && items->is_array()) {
        for (std::size_t i = 0; i < items->size(); ++i) {
            const Json &item = items->at(i);
            // Errors carry the item's position counted from 0, so a bad quantity in the second
            // item is reported under "items[1].quantity".
            const QString at = QStringLiteral("items[%1].").arg(i);
            const Json *quantity = valueAt(item, "quantity");
            const Json *price = valueAt(item, "unitPrice");
            const Json *percent = valueAt(item, "taxPercent");
            if (textAt(item, "name").isEmpty())
                errors.add(at + QStringLiteral("name"), QStringLiteral("required"));
            if (!quantity || !quantity->is_number() || quantity->get<double>() <= 0)
                errors.add(at + QStringLiteral("quantity"), QStringLiteral("above 0"));
            if (!price || !price->is_number() || price->get<double>() < 0)
                errors.add(at + QStringLiteral("unitPrice"), QStringLiteral("0 or more"));
            if (!percent || !percent->is_number())
                errors.add(at + QStringLiteral("taxPercent"), QStringLiteral("required"));
            if (textAt(item, "taxCategory").isEmpty())
                errors.add(at + QStringLiteral("taxCategory"), QStringLiteral("required"));
            if (!units.contains(textAt(item, "unitCode")))
                errors.add(at + QStringLiteral("unitCode"), QStringLiteral("unknown"));
            // The exemption reason is optional, but a given one must be listed under the item's
            // own tax category. A known key paired with another category counts as unknown.
            const QString reason = textAt(item, "taxExemptionReasonCode");
            if (!reason.isEmpty()) {
                const bool known = std::any_of(
                    docs["vatExemptionReasons"].begin(), docs["vatExemptionReasons"].end(),
                    [&](const Json &r) {
                        return textAt(r, "Key") == reason && textAt(r, "Category") == textAt(item, "taxCategory");
                    });
                if (!known)
                    errors.add(at + QStringLiteral("taxExemptionReasonCode"), QStringLiteral("unknown"));
            }
            // An item without these three numbers is left out of the sum. A partial total does no
            // harm, because such an item has already added an error and the invoice is refused
            // below.
            if (quantity && quantity->is_number() && price && price->is_number() && percent
                && percent->is_number()) {
                // The register's unit price is the price with its tax, as on the receipt.
                const double discount = numberAt(item, "discount");
                // Each line is rounded before it is added. With quantity 3, price 9.99 and
                // discount 10, 29.97 times 90 / 100 is 26.973, which adds 26.97. The tax is
                // already in the price, so taxPercent does not enter.
                total += standinRound(quantity->get<double>() * price->get<double>()
                                          * (100 - discount) / 100, 2);
            }
        }
    }
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("The e-invoice is not valid"), errors);

    const qint64 id = docs["nextInvoiceId"].get<qint64>();
    QString number = textAt(*body, "invoiceNumber");
    // The id is padded to four digits: id 7 in 2025 gives EF-2025-0007, while 12345 is written in
    // full.
    if (number.isEmpty())
        number = QStringLiteral("EF-%1-%2").arg(QDate::currentDate().year()).arg(id, 4, 10, QLatin1Char('0'));
    // Numbers must be unique among sales invoices only. The check stands before the counter is
    // moved, so a 409 leaves the next id as it was.
    for (const Json &existing : docs["sales"])
        if (textAt(existing, "invoiceNumber") == number)
            return StandinReply::error(409, QStringLiteral("E-invoice %1 exists").arg(number));
    docs["nextInvoiceId"] = id + 1;
    // The stored invoice is the request body with fields set on top, so the items, the customer
    // and unknown fields are kept as sent. The id, status, total and flags are overwritten even
    // when the body names them.
    Json invoice = *body;
    const Json &f = state.fiscal;
    invoice["invoiceId"] = id;
    invoice["invoiceNumber"] = number.toStdString();
    if (textAt(invoice, "type").isEmpty())
        invoice["type"] = "Commercial";
    // The register names itself as the supplier; without that, the fiscal identity does.
    const Json *supplier = valueAt(invoice, "supplier");
    if (!supplier || !supplier->is_object() || textAt(*supplier, "name").isEmpty())
        invoice["supplier"] = Json{{"name", f.value("businessName", Json(""))}, {"taxId", f.value("tin", Json(""))},
                                   {"registrationId", ""}, {"address", f.value("address", Json(nullptr))},
                                   {"city", f.value("district", Json(nullptr))}};
    // Local time to the second, already longer than ten characters, so the loop below leaves it
    // alone.
    if (!valueAt(invoice, "issueDate"))
        invoice["issueDate"] = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    // The register sends dates alone; the national system answers with a time of day.
    for (const char *key : {"issueDate", "paymentDueDate", "actualDeliveryDate"}) {
        const QString date = textAt(invoice, key);
        // Ten characters mean a bare date: 2025-03-04 becomes 2025-03-04T00:00:00. An absent date
        // stays absent and one that has a time is not touched.
        if (date.size() == 10)
            invoice[key] = (date + QStringLiteral("T00:00:00")).toStdString();
    }
    // The summands are already rounded, but adding doubles can leave a tiny binary remainder;
    // rounding again removes it.
    invoice["totalAmount"] = standinRound(total, 2);
    invoice["status"] = "Sent";
    invoice["lastModifiedUtc"] = nowUtc().toStdString();
    // Sales invoices enter neither unread count, so issuing one moves no counter and causes no
    // push.
    invoice["isRead"] = true;
    invoice["imported"] = false;
    if (!valueAt(invoice, "documentTypeCode"))
        invoice["documentTypeCode"] = 380;
    docs["sales"].push_back(invoice);
    return StandinReply::json(invoice);
}

// The last invoice is the one with the highest id, not the one at the end of the list, so the
// order of the seed does not matter. One without an id counts as 0.
StandinReply lastSalesInvoice(Json &docs, StandinState &, const StandinRequest &, const QStringList &)
{
    const Json &sales = docs["sales"];
    const auto last = std::max_element(sales.begin(), sales.end(), [](const Json &a, const Json &b) {
        return a.value("invoiceId", qint64(0)) < b.value("invoiceId", qint64(0));
    });
    if (last == sales.end())
        return StandinReply::error(404, QStringLiteral("No sales e-invoice yet"));
    return StandinReply::json(*last);
}

// ---- stock import ----

struct ImportLine
{
    // Also the key by which the article is looked up, so it must equal the article's name exactly,
    // letter case included.
    QString name;
    // Taken from an invoice item's unitCode or an advice line's uom; it is shown in the reply and
    // plays no part in finding the article.
    QString uom;
    double quantity = 0;
};

// The part shared by invoices and advices: it compares each line with the stock and answers with
// one row per line. Only a run with dryRun=false writes, changing article quantities and marking
// the document as imported.
StandinReply importInto(StandinState &state, Json &document, const QList<ImportLine> &lines,
                        const StandinRequest &request)
{
    // There is no default: a request without dryRun gets 400, so stock never changes because the
    // parameter was forgotten.
    const QString dryRunText = request.query.queryItemValue(QStringLiteral("dryRun"));
    if (dryRunText != u"true" && dryRunText != u"false")
        return StandinReply::error(400, QStringLiteral("dryRun is true or false"));
    const bool dryRun = dryRunText == u"true";
    // This guard keeps a document from being added to the stock twice. A dry run passes it, so an
    // imported document can still be previewed.
    if (!dryRun && document.value("imported", Json(false)) == Json(true))
        return StandinReply::error(409, QStringLiteral("The document is already in stock"));
    Json rows = Json::array();
    for (const ImportLine &line : lines) {
        Json row = Json::object();
        row["articleName"] = line.name.toStdString();
        row["uom"] = line.uom.toStdString();
        row["invoiceQuantity"] = line.quantity;
        Json *article = nullptr;
        // The loop runs to the end, so of several articles with the same name the last one is
        // used. The pointer stays valid because nothing is added to or removed from the article
        // list here.
        for (Json &candidate : state.articles)
            if (textAt(candidate, "name") == line.name)
                article = &candidate;
        // A line without a positive quantity gives an Error row and does not stop the others; the
        // document is still marked as imported at the end.
        if (line.quantity <= 0) {
            row["status"] = "Error";
            row["error"] = "The line has no quantity";
        } else if (!article) {
            // Not in the catalogue: a new stock article.
            row["status"] = "Added";
            row["oldQuantity"] = nullptr;
            row["newQuantity"] = line.quantity;
        } else {
            const double before = numberAt(*article, "qty");
            // In a real import, lines for the same article add up in turn. With 10 in stock and
            // lines of 2 and 3, the rows show 10 to 12 and then 12 to 15. Rounding to three
            // decimals keeps binary remainders out of the stock.
            const double after = standinRound(before + line.quantity, 3);
            row["status"] = "Updated";
            row["oldQuantity"] = before;
            row["newQuantity"] = after;
            if (!dryRun)
                (*article)["qty"] = after;
        }
        rows.push_back(std::move(row));
    }
    if (!dryRun)
        document["imported"] = true;
    return StandinReply::json(rows);
}

// Only purchase invoices can be imported. The route captures just the id, hence the fixed kind
// here and in the 404.
StandinReply importInvoice(Json &docs, StandinState &state, const StandinRequest &request,
                           const QStringList &args)
{
    Json *invoice = invoiceIn(docs, QStringLiteral("purchase"), args[0]);
    if (!invoice)
        return noInvoice({QStringLiteral("purchase-invoice"), args[0]});
    QList<ImportLine> lines;
    for (const Json &item : invoice->value("items", Json::array()))
        lines.append({textAt(item, "name"), textAt(item, "unitCode"), numberAt(item, "quantity")});
    return importInto(state, *invoice, lines, request);
}

StandinReply importAdvice(Json &docs, StandinState &state, const StandinRequest &request,
                          const QStringList &args)
{
    Json *advice = adviceIn(docs, args[0]);
    if (!advice)
        return noAdvice(args[0]);
    // Advice lines name their unit "uom" and stand under "lines", where invoices have "unitCode"
    // and "items"; from here on both are treated alike.
    QList<ImportLine> lines;
    for (const Json &line : advice->value("lines", Json::array()))
        lines.append({textAt(line, "name"), textAt(line, "uom"), numberAt(line, "quantity")});
    return importInto(state, *advice, lines, request);
}

// ---- synchronisation ----

StandinReply sync(Json &docs, StandinState &state, const char *family, const char *kind)
{
    // Indexing adds a null when nothing was seeded for this kind, and the array test below then
    // treats it as nothing waiting. The reference stays good while docs[kind] grows, as that is a
    // different list.
    Json &waiting = docs["incoming"][kind];
    qint64 brought = 0;
    if (waiting.is_array()) {
        for (Json &doc : waiting) {
            docs[kind].push_back(std::move(doc));
            ++brought;
        }
        // The moved-out entries are empty shells. Clearing them means a second synchronisation
        // reports 0 received instead of bringing them again.
        waiting = Json::array();
    }
    // Counts the calls, including those that bring nothing.
    docs["syncs"][family] = docs["syncs"][family].get<qint64>() + 1;
    countUnread(state, docs);
    return StandinReply::json(Json{{"received", brought}});
}

StandinReply syncInvoices(Json &docs, StandinState &state, const StandinRequest &, const QStringList &)
{
    return sync(docs, state, "efaktura", "purchase");
}

StandinReply syncAdvices(Json &docs, StandinState &state, const StandinRequest &, const QStringList &)
{
    return sync(docs, state, "eotpremnica", "despatch");
}

// ---- e-despatch advices ----

QStringList adviceLines(const Json &advice)
{
    QStringList lines{QStringLiteral("OTPREMNICA ") + textAt(advice, "documentNumber"),
                      textAt(advice.value("supplier", Json::object()), "name"),
                      textAt(advice, "issueDate"), textAt(advice, "status")};
    for (const Json &line : advice.value("lines", Json::array()))
        lines.append(QStringLiteral("%1 %2 %3").arg(standinFixed(numberAt(line, "quantity"), 3),
                                                     textAt(line, "uom"), textAt(line, "name")));
    return lines;
}

// Advice replies leave out the lines, as the search does; the PDF and XML still show them, since
// they are built from the stored advice.
Json shownAdvice(const Json &advice)
{
    Json out = advice;
    out.erase("lines");
    return out;
}

StandinReply oneAdvice(Json &docs, StandinState &, const StandinRequest &, const QStringList &args)
{
    const Json *advice = adviceIn(docs, args[0]);
    return advice ? StandinReply::json(shownAdvice(*advice)) : noAdvice(args[0]);
}

StandinReply advicePdf(Json &docs, StandinState &, const StandinRequest &, const QStringList &args)
{
    const Json *advice = adviceIn(docs, args[0]);
    return advice ? bytes(renderPdf(adviceLines(*advice)), "application/pdf") : noAdvice(args[0]);
}

StandinReply adviceXml(Json &docs, StandinState &, const StandinRequest &, const QStringList &args)
{
    const Json *advice = adviceIn(docs, args[0]);
    if (!advice)
        return noAdvice(args[0]);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DespatchAdvice>\n  <ID>%1</ID>\n")
                      .arg(xmlEscaped(textAt(*advice, "documentNumber")));
    for (const Json &line : advice->value("lines", Json::array()))
        xml += QStringLiteral("  <DespatchLine><Name>%1</Name><DeliveredQuantity unitCode=\"%2\">%3"
                              "</DeliveredQuantity></DespatchLine>\n")
                   .arg(xmlEscaped(textAt(line, "name")), xmlEscaped(textAt(line, "uom")),
                        standinFixed(numberAt(line, "quantity"), 3));
    xml += QStringLiteral("</DespatchAdvice>\n");
    return bytes(xml.toUtf8(), "application/xml");
}

StandinReply mailAdvice(Json &docs, StandinState &state, const StandinRequest &request, const QStringList &args)
{
    const Json *advice = adviceIn(docs, args[0]);
    if (!advice)
        return noAdvice(args[0]);
    return mail(docs, state, request, QStringLiteral("EDespatchAdvice"), textAt(*advice, "documentNumber"));
}

// The counterpart of markInvoicesRead for advices, with the same treatment of a missing isRead.
StandinReply markAdvicesRead(Json &docs, StandinState &state, const StandinRequest &, const QStringList &)
{
    qint64 marked = 0;
    for (Json &advice : docs["despatch"])
        if (advice.value("isRead", Json(false)) != Json(true)) {
            advice["isRead"] = true;
            ++marked;
        }
    countUnread(state, docs);
    return StandinReply::json(Json{{"marked", marked}});
}

// The comment of a status change: a text or null.
std::optional<Json> commentOf(const StandinRequest &request, StandinReply *refusal)
{
    const std::optional<Json> body = objectBody(request);
    if (!body) {
        *refusal = notAnObject(QStringLiteral("The status change"));
        return std::nullopt;
    }
    const Json *comment = valueAt(*body, "comment");
    if (comment && !comment->is_string()) {
        *refusal = StandinReply::error(400, QStringLiteral("comment must be a text"));
        return std::nullopt;
    }
    return comment ? *comment : Json(nullptr);
}

// Applies one action to an advice, checking in a fixed order: unknown advice 404, bad body 400,
// then whether the advice's state allows the action. Each refusal returns before the first write,
// so a refused action leaves the advice and the action record as they were.
StandinReply changeAdvice(Json &docs, StandinState &state, const StandinRequest &request,
                          const QStringList &args)
{
    Json *advice = adviceIn(docs, args[0]);
    if (!advice)
        return noAdvice(args[0]);
    StandinReply refusal;
    const std::optional<Json> comment = commentOf(request, &refusal);
    if (!comment)
        return refusal;
    const QString action = args[1];
    const QString status = textAt(*advice, "status");
    // These two states end an advice for any action. The test comes before the action is looked
    // at, so even an unknown action gets 409 here instead of 400.
    if (status == u"Cancelled" || status == u"Seized")
        return StandinReply::error(409, QStringLiteral("The advice is %1").arg(status));
    if (action == u"confirm-delivery") {
        if (status == u"DeliveryConfirmed")
            return StandinReply::error(409, QStringLiteral("The delivery is already confirmed"));
        (*advice)["status"] = "DeliveryConfirmed";
        (*advice)["deliveryConfirmationDateUtc"] = nowUtc().toStdString();
    } else if (action == u"accept" || action == u"reject") {
        // Accept and reject share one answer field, so whichever comes first shuts out the other
        // as well as a repeat. Confirming the delivery does not look at this field and remains
        // possible after an answer.
        if (!textAt(*advice, "receiptAdviceStatus").isEmpty())
            return StandinReply::error(409, QStringLiteral("The advice is already answered"));
        (*advice)["receiptAdviceStatus"] = action == u"accept" ? "Accepted" : "Rejected";
        (*advice)["receiptAdviceId"] = QStringLiteral("RA-%1").arg(textAt(*advice, "id")).toStdString();
        (*advice)["receiptAdviceDateUtc"] = nowUtc().toStdString();
        // A rejection keeps the comment on the advice and leaves its status alone, while an
        // acceptance changes the status and leaves its comment only in the action record below.
        if (action == u"reject")
            (*advice)["cancelReason"] = *comment;
        else
            (*advice)["status"] = "Fulfilled";
    } else {
        return StandinReply::error(400, QStringLiteral("Unknown action %1").arg(action));
    }
    Json change = Json{{"kind", "despatch-advice"}, {"id", args[0].toStdString()},
                       {"action", action.toStdString()}, {"comment", *comment}};
    // Invoice changes go into the same record through changeStatus; the "kind" entry tells them
    // apart.
    keepLast(operations(state)["eInvoiceActions"], change);
    return StandinReply::json(shownAdvice(*advice));
}

// ---- status changes of e-invoices ----

// The store follows the change when it holds the invoice; an invoice it does not hold is
// only recorded.
void applyInvoiceAction(Json &docs, const QString &kind, qint64 id, const QString &action,
                        const Json &comment, const Json &stornoNumber, QString *conflict)
{
    // Here kind is the store's own name, "sales" or "purchase", not the path segment. The id goes
    // back to text because invoiceIn takes it as it stands in a path.
    Json *invoice = invoiceIn(docs, kind, QString::number(id));
    if (!invoice)
        return;
    const QString status = textAt(*invoice, "status");
    // An ended invoice takes no further action. Approved is not among these states, so an approved
    // purchase invoice can still be rejected.
    const bool ended = status == u"Storno" || status == u"Cancelled" || status == u"Rejected";
    if (ended) {
        *conflict = QStringLiteral("The e-invoice is %1").arg(status);
        return;
    }
    if (action == u"storno") {
        (*invoice)["status"] = "Storno";
        (*invoice)["stornoComment"] = comment;
        (*invoice)["stornoNumber"] = stornoNumber;
    } else if (action == u"cancel") {
        (*invoice)["status"] = "Cancelled";
        (*invoice)["cancelComment"] = comment;
    } else {
        (*invoice)["status"] = action == u"accept" ? "Approved" : "Rejected";
        (*invoice)["comment"] = comment;
    }
    (*invoice)["lastModifiedUtc"] = nowUtc().toStdString();
}

// Shared by sales and purchase invoices, which differ in the actions they allow. It checks id,
// action and body, lets applyInvoiceAction change the stored invoice, and records the change only
// when there was no conflict. A positive id that the store does not hold still succeeds and is
// recorded.
StandinReply changeStatus(Json &docs, StandinState &state, const QString &kind,
                          const QStringList &actions, const StandinRequest &request,
                          const QStringList &args)
{
    const auto id = idFrom(args[0]);
    if (!id || *id <= 0)
        return StandinReply::error(404, QStringLiteral("No e-invoice %1").arg(args[0]));
    // This list is what lets applyInvoiceAction treat whatever is not storno, cancel or accept as
    // a rejection; a new action needs its own branch there.
    if (!actions.contains(args[1]))
        return StandinReply::error(400, QStringLiteral("Unknown action %1").arg(args[1]));
    StandinReply refusal;
    const std::optional<Json> comment = commentOf(request, &refusal);
    if (!comment)
        return refusal;
    // A storno names the number the national system gives it; a text or null.
    Json stornoNumber = nullptr;
    if (args[1] == u"storno") {
        // The body is read a second time because commentOf returns only the comment. It has
        // already been found to be an object by then.
        const std::optional<Json> body = objectBody(request);
        if (const Json *number = body ? valueAt(*body, "stornoNumber") : nullptr) {
            if (!number->is_string() && !number->is_null())
                return StandinReply::error(400, QStringLiteral("stornoNumber must be a text or null"));
            stornoNumber = *number;
        }
    }
    QString conflict;
    // The part before the hyphen is the store's name for the list: "sales-invoice" gives "sales".
    // An empty conflict text afterwards means the change was applied or the invoice is not held.
    applyInvoiceAction(docs, kind.section(u'-', 0, 0), *id, args[1], *comment, stornoNumber, &conflict);
    if (!conflict.isEmpty())
        return StandinReply::error(409, conflict);
    Json change = Json::object();
    change["kind"] = kind.toStdString();
    change["invoiceId"] = *id;
    change["action"] = args[1].toStdString();
    change["comment"] = *comment;
    // The key appears only for a storno, where it is null when no number was given.
    if (args[1] == u"storno")
        change["stornoNumber"] = stornoNumber;
    keepLast(operations(state)["eInvoiceActions"], change);
    return StandinReply::json(change);
}

StandinReply changeSalesInvoice(Json &docs, StandinState &state, const StandinRequest &request,
                                const QStringList &args)
{
    return changeStatus(docs, state, QStringLiteral("sales-invoice"), {"storno", "cancel"}, request, args);
}

StandinReply changePurchaseInvoice(Json &docs, StandinState &state, const StandinRequest &request,
                                   const QStringList &args)
{
    return changeStatus(docs, state, QStringLiteral("purchase-invoice"), {"accept", "reject"}, request,
                        args);
}

} // namespace

// Registers the e-invoice and despatch advice routes, each wrapped so that a change in the unread
// counts is noticed and pushed whichever handler caused it, then sets the starting counters.
void MwStandin::addEInvoiceRoutes()
{
    const auto add = [this](const QByteArray &method, const QString &pattern, EHandler handler) {
        m_routes.add(method, pattern, [this, handler](const StandinRequest &request, const QStringList &args) {
            Json &docs = eDocuments(m_state, m_fixture);
            // Counted before the handler runs, so a synchronisation that brings unread documents
            // and a marking as read are both noticed, while a request that moves nothing pushes
            // nothing.
            const qint64 purchaseBefore = unreadIn(docs["purchase"]);
            const qint64 despatchBefore = unreadIn(docs["despatch"]);
            StandinReply reply = handler(docs, m_state, request, args);
            // The middleware tells every link when a counter moves.
            const bool purchaseMoved = unreadIn(docs["purchase"]) != purchaseBefore;
            const bool despatchMoved = unreadIn(docs["despatch"]) != despatchBefore;
            // The counters must be brought up to date before the messages below are built and
            // pushed. Pushing happens before the reply is returned.
            if (purchaseMoved || despatchMoved)
                countUnread(m_state, docs);
            if (purchaseMoved)
                for (const Json &message : stateMessages(QStringLiteral("GetEFakturaUpdate")))
                    pushToAll(dumpBytes(message));
            if (despatchMoved)
                for (const Json &message : stateMessages(QStringLiteral("GetEOtpremnicaUpdate")))
                    pushToAll(dumpBytes(message));
            return reply;
        });
    };
    // The fixed paths before the patterns that would take them for an id or an action.
    add("GET", QStringLiteral("efaktura/vat-exemption-reasons"), exemptionReasons);
    add("GET", QStringLiteral("efaktura/unit-measures"), unitMeasures);
    // Has to stand before the pattern with two places further down, which would take "last" for an
    // invoice id and answer 404.
    add("GET", QStringLiteral("efaktura/sales-invoice/last"), lastSalesInvoice);
    add("POST", QStringLiteral("efaktura/sales-invoice"), issueInvoice);
    add("POST", QStringLiteral("efaktura/sync"), syncInvoices);
    add("POST", QStringLiteral("efaktura/purchase-invoice/markAsRead"), markInvoicesRead);
    add("POST", QStringLiteral("efaktura/{}/search"), searchInvoices);
    // Although a GET, this changes the stock when dryRun is false.
    add("GET", QStringLiteral("efaktura/purchase-invoice/{}/import"), importInvoice);
    add("GET", QStringLiteral("efaktura/{}/{}"), oneInvoice);
    add("GET", QStringLiteral("efaktura/{}/{}/pdf"), invoicePdf);
    add("GET", QStringLiteral("efaktura/{}/{}/xml"), invoiceXmlReply);
    add("GET", QStringLiteral("efaktura/{}/{}/attachment/{}/pdf"), attachmentPdf);
    // Must precede the two status routes, whose second place would take "email" for an action and
    // answer 400.
    add("POST", QStringLiteral("efaktura/{}/{}/email"), mailInvoice);
    add("POST", QStringLiteral("efaktura/sales-invoice/{}/{}"), changeSalesInvoice);
    add("POST", QStringLiteral("efaktura/purchase-invoice/{}/{}"), changePurchaseInvoice);

    add("POST", QStringLiteral("eotpremnica/sync"), syncAdvices);
    add("POST", QStringLiteral("eotpremnica/despatch-advice/search"), searchAdvices);
    add("POST", QStringLiteral("eotpremnica/despatch-advice/markAsRead"), markAdvicesRead);
    add("GET", QStringLiteral("eotpremnica/despatch-advice/{}"), oneAdvice);
    add("GET", QStringLiteral("eotpremnica/despatch-advice/{}/pdf"), advicePdf);
    add("GET", QStringLiteral("eotpremnica/despatch-advice/{}/xml"), adviceXml);
    add("GET", QStringLiteral("eotpremnica/despatch-advice/{}/import"), importAdvice);
    // Stands before the action route for the same reason as the invoice e-mail route.
    add("POST", QStringLiteral("eotpremnica/despatch-advice/{}/email"), mailAdvice);
    add("POST", QStringLiteral("eotpremnica/despatch-advice/{}/{}"), changeAdvice);

    // The counters start from the documents, unless the fixture names them itself.
    const Json *messaging = valueAt(m_fixture, "messaging");
    // The presence of the purchase count decides for both counters. Counting here also seeds the
    // store before the first request. Counts named by the fixture hold until a handler recounts or
    // an unread count moves.
    if (!messaging || !valueAt(*messaging, "purchaseInvoicesUnreadCount"))
        countUnread(m_state, eDocuments(m_state, m_fixture));
}
