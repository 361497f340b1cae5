// The fiscal endpoint and the journal: issuing (POST invoices), the last and a numbered
// receipt, the final receipt of an advance, the advance look-up, the journal search and
// delivery notes. The fiscal processor's checks and arithmetic are in standin_fiscal.cpp.
#include "mw_standin.h"
#include "standin_advances.h"
#include "standin_fiscal.h"
#include "standin_numbers.h"
#include "standin_operations.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>
#include <variant>

using namespace standin_fiscal;
using namespace standin_json;
using namespace standin_operations;

namespace {

// Keeps the order of the tax lines; without taxes the result is an empty list, not null.
Json taxItemsJson(const QList<TaxLine> &taxes)
{
    Json items = Json::array();
    for (const TaxLine &tax : taxes) {
        Json item = Json::object();
        item["label"] = tax.rate.label.toStdString();
        item["categoryName"] = tax.rate.categoryName.toStdString();
        item["categoryType"] = tax.rate.categoryType;
        item["rate"] = tax.rate.rate;
        item["amount"] = tax.tax;
        items.push_back(std::move(item));
    }
    return items;
}

// A missing member and one that is not text both become null, so the reply carries the key either
// way.
Json textOrNull(const Json &object, std::string_view key)
{
    const Json *value = valueAt(object, key);
    return value && value->is_string() ? *value : Json(nullptr);
}

// What the processor answers for a checked request, counted and signed now.
struct Signed
{
    // The two identifiers from the fiscal state and the total counter, joined by "-".
    QString invoiceNumber;
    // Type counter, "/", total counter, then the extension.
    QString counter;
    QString extension;
    // Counts only receipts of the same invoice and transaction type, while totalCounter counts all
    // receipts signed here.
    qint64 typeCounter = 0;
    qint64 totalCounter = 0;
    QDateTime signedAt;
};

// Raises both counters in the state, so each call uses up a receipt number. Call it only when
// every check has passed and the receipt is certain to be kept.
Signed signReceipt(StandinState &state, const CheckedInvoice &checked)
{
    Signed out;
    out.typeCounter =
        ++state.typeCounters[checked.invoiceType + QLatin1Char('/') + checked.transactionType];
    out.totalCounter = ++state.totalCounter;
    out.invoiceNumber = QStringLiteral("%1-%2-%3")
                            .arg(textAt(state.fiscal, "requestedBy"), textAt(state.fiscal, "signedBy"))
                            .arg(out.totalCounter);
    out.extension = counterExtension(checked.invoiceType, checked.transactionType);
    // With 7 earlier receipts of this type and 41 in all, the next one reads 8/42 followed by its
    // extension.
    out.counter = QStringLiteral("%1/%2%3").arg(out.typeCounter).arg(out.totalCounter).arg(out.extension);
    // The processor's own clock, which need not agree with the till's.
    const QDateTime now = QDateTime::currentDateTime().addMSecs(state.clockOffsetMs);
    // Kept with a fixed offset from UTC, because Qt writes the offset into the ISO text for such a
    // time but leaves it out for plain local time.
    out.signedAt = now.toOffsetFromUtc(now.offsetFromUtc());
    return out;
}

// A checked request ready to be signed, with what its journal entry keeps besides.
struct Issue
{
    Json invoice; // as signed
    CheckedInvoice checked;
    // Members that replace the null ones of the same name in the journal entry; empty for a
    // receipt that has nothing to do with advances.
    Json advanceKeys = Json::object();
    // Unrounded, for the receipt text; the rounded values for the journal entry are in
    // advanceKeys.
    double advancePaid = 0;
    double advanceTax = 0;
    // Set for an advance receipt only.
    std::optional<double> orderRemaining;
};

// Puts together the processor's answer from the checked lines and the signing data. It changes
// nothing in the state; issueReceipt signs before it and stores the result after it.
Json resultJson(const StandinState &state, const Issue &issue, const Signed &sign)
{
    const Json &fiscal = state.fiscal;
    const Json &invoice = issue.invoice;
    const CheckedInvoice &checked = issue.checked;
    // The same text goes into the verification data and sdcDateTime, so the two agree. entryDate
    // reads it back in this format, so a change here has to be made there too.
    const QString signedAtText = sign.signedAt.toString(Qt::ISODateWithMs);
    const QList<StandinTaxRate> rates = state.taxRates();
    // Worked out once for both the receipt text and taxItems, so that the printed taxes and the
    // reported ones cannot differ.
    const QList<TaxLine> taxes = taxLines(checked.lines, rates);
    const QString journal = journalText(ReceiptText{fiscal, state.device, invoice, checked, taxes,
                                                    sign.signedAt, sign.invoiceNumber, sign.counter,
                                                    issue.advancePaid, issue.advanceTax, issue.orderRemaining});

    // Derived from the receipt, as the real data are: who, when, how much, and a digest
    // of the request.
    const QByteArray digest = QCryptographicHash::hash(dumpBytes(invoice), QCryptographicHash::Sha256);
    // Number, time, total and counter joined by "|", then the first 16 bytes of the request's
    // digest. The tail is raw bytes, so the whole is not text and goes out as Base64.
    const QByteArray verification = (sign.invoiceNumber + QLatin1Char('|') + signedAtText
                                     + QLatin1Char('|') + standinFixed(checked.total, 2)
                                     + QLatin1Char('|') + sign.counter)
                                        .toUtf8()
                                    + digest.left(16);
    // Base64 may hold "+", "/" and "=", which have meanings of their own in a URL; "+" is sent as
    // "%2B".
    const QString verificationUrl =
        textAt(fiscal, "verificationUrlBase")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(verification.toBase64())));

    Json result = Json::object();
    // at() throws when the member is missing, so the fiscal state must hold both identifiers. The
    // shop's details further down are optional and become null.
    result["requestedBy"] = fiscal.at("requestedBy");
    result["signedBy"] = fiscal.at("signedBy");
    result["sdcDateTime"] = signedAtText.toStdString();
    result["invoiceCounter"] = sign.counter.toStdString();
    result["invoiceCounterExtension"] = sign.extension.toStdString();
    result["invoiceNumber"] = sign.invoiceNumber.toStdString();
    result["verificationUrl"] = verificationUrl.toStdString();
    result["verificationQRCode"] = nullptr;
    result["journal"] = journal.toStdString();
    result["totalCounter"] = sign.totalCounter;
    result["transactionTypeCounter"] = sign.typeCounter;
    result["totalAmount"] = checked.total;
    // Both values are hashes of the receipt's own data, so the same data give the same text:
    // SHA-512 makes 64 bytes or 88 Base64 characters, SHA-256 makes 32 bytes or 44.
    result["encryptedInternalData"] =
        QCryptographicHash::hash(digest + verification, QCryptographicHash::Sha512).toBase64().toStdString();
    result["signature"] =
        QCryptographicHash::hash(verification, QCryptographicHash::Sha256).toBase64().toStdString();
    result["taxItems"] = taxItemsJson(taxes);
    // Copied into the result, so a later change of the fiscal state does not alter receipts
    // already in the journal.
    for (const char *key : {"businessName", "locationName", "address", "tin", "district"})
        result[key] = textOrNull(fiscal, key);
    const Json *revision = valueAt(fiscal, "taxGroupRevision");
    result["taxGroupRevision"] = revision ? *revision : Json(nullptr);
    result["mrc"] = textOrNull(fiscal, "mrc");
    result["messages"] = "Success";
    // Present but null from the start; renderReceiptImage later fills at most one of the image
    // members.
    for (const char *key : {"invoiceImagePngBase64", "invoiceImagePdfBase64", "invoiceImageEscPosBase64",
                            "invoiceImageCpclBase64", "invoiceImageStarGraphicBase64",
                            "refInvoiceResponse"})
        result[key] = nullptr;
    return result;
}

// The entry starts with all its advance members null, and issueReceipt writes over those that
// apply. The note comes from the issuing request's body, not from the invoice inside it.
Json journalEntryJson(const Json &invoice, const Json &result, const Json &body)
{
    Json entry = Json::object();
    entry["invoiceRequest"] = invoice;
    entry["invoiceResponse"] = result;
    entry["receiptImageFormat"] = "";
    entry["receiptImageBase64"] = "";
    for (const char *key : {"advancePaid", "advanceTax", "advancePayment", "advanceLastInvoiceNumber",
                            "advanceLastInvoiceDateTime", "originalItems", "advancePaidTotalAmount",
                            "advanceTaxTotalAmount", "advancePaidByTax", "autoGenerated",
                            "advanceRemainingAmount", "advanceRemainingByTax"})
        entry[key] = nullptr;
    entry["note"] = textOrNull(body, "note");
    return entry;
}

// ---- the final receipt of an advance ----

// The Normal sale that closes the advances: the ordered lines, referring to the last
// advance receipt.
Json finalInvoice(const Json &body, const QString &advanceNumber, const standin_advances::Closing &closing)
{
    // The buyer and the reference come from the closed advances; payment, cashier, e-mail and
    // items come from the request. A member the request lacks becomes null and is left for
    // checkInvoice to judge.
    Json invoice = Json::object();
    invoice["dateAndTimeOfIssue"] = nullptr;
    invoice["invoiceType"] = "Normal";
    invoice["transactionType"] = "Sale";
    invoice["payment"] = body.value("payment", Json(nullptr));
    invoice["cashier"] = body.value("cashier", Json(nullptr));
    invoice["buyerId"] = closing.buyerId;
    invoice["email"] = body.value("email", Json(nullptr));
    invoice["referentDocumentNumber"] = advanceNumber.toStdString();
    invoice["referentDocumentDT"] = closing.lastDateTime;
    invoice["items"] = body.value("items", Json(nullptr));
    invoice["options"] = Json{{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}};
    return invoice;
}

// ---- journal search ----

// A ticked value of the search form: the member name, or its fiscal number.
bool listHolds(const Json &list, const QString &memberName, int (*fiscalNumber)(const QString &))
{
    // Names are compared without letter case, so "normal" finds "Normal". A number is compared
    // with the fiscal number of the name; digits sent as text are compared as a name.
    for (const Json &value : list) {
        if (value.is_string() && textOf(value).compare(memberName, Qt::CaseInsensitive) == 0)
            return true;
        if (value.is_number_integer()) {
            const int number = fiscalNumber(memberName);
            // A negative number means the name has no fiscal number. Without this test a -1 in the
            // list would match such names.
            if (number >= 0 && number == value.get<int>())
                return true;
        }
    }
    return false;
}

// A missing key gives no date and leaves the flag alone; a value that is no date, such as
// "2024-02-30", sets it. The flag is not cleared here, so one flag can serve several calls.
std::optional<QDate> dateFilter(const Json &filter, std::string_view key, bool *bad)
{
    const Json *value = valueAt(filter, key);
    if (!value)
        return std::nullopt;
    const QDate date = QDate::fromString(textOf(*value), Qt::ISODate);
    if (!value->is_string() || !date.isValid())
        *bad = true;
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The day on this machine's calendar, not the one in the text: a receipt signed at 23:30 UTC
// belongs to the next day where local time is two hours ahead.
QDate entryDate(const Json &entry)
{
    return QDateTime::fromString(textAt(resultOf(entry), "sdcDateTime"), Qt::ISODateWithMs)
        .toLocalTime()
        .date();
}

// A non-empty list under key that does not hold the member; false when there is no such list.
bool excludedBy(const Json &filter, std::string_view key, const QString &member,
                int (*fiscalNumber)(const QString &))
{
    const Json *list = valueAt(filter, key);
    return list && list->is_array() && !list->empty() && !listHolds(*list, member, fiscalNumber);
}

// An entry must pass every condition, and a condition the filter does not name lets everything
// through. An empty filter therefore finds the whole journal.
bool matchesSearch(const Json &entry, const Json &filter, const std::optional<QDate> &from,
                   const std::optional<QDate> &to)
{
    const Json &request = requestOf(entry);
    const Json &result = resultOf(entry);
    const QDate date = entryDate(entry);
    // Both ends belong to the range, so the same date in fromDate and toDate finds that one day.
    if ((from && date < *from) || (to && date > *to))
        return false;
    if (excludedBy(filter, "invoiceTypes", textAt(request, "invoiceType"), invoiceTypeNumber)
        || excludedBy(filter, "transactionTypes", textAt(request, "transactionType"),
                      transactionTypeNumber))
        return false;
    const Json *payments = valueAt(filter, "paymentTypes");
    // One ticked payment is enough: a receipt paid partly in cash and partly by card is found
    // under either. A receipt without payments is not found once a payment type is ticked.
    if (payments && payments->is_array() && !payments->empty()) {
        bool any = false;
        for (const Json &payment : request.value("payment", Json::array()))
            any = any || listHolds(*payments, textAt(payment, "paymentType"), paymentTypeNumber);
        if (!any)
            return false;
    }
    const double total = numberAt(result, "totalAmount");
    // Both amount limits are inclusive, and a limit that is not a number is ignored.
    const Json *amountFrom = valueAt(filter, "amountFrom");
    if (amountFrom && amountFrom->is_number() && total < amountFrom->get<double>())
        return false;
    const Json *amountTo = valueAt(filter, "amountTo");
    if (amountTo && amountTo->is_number() && total > amountTo->get<double>())
        return false;
    // Compared exactly, letter case included; an empty text counts as a field left blank in the
    // form.
    for (const char *key : {"referentDocumentNumber", "buyerId"}) {
        const Json *wanted = valueAt(filter, key);
        if (wanted && wanted->is_string() && !textOf(*wanted).isEmpty()
            && textAt(request, key) != textOf(*wanted))
            return false;
    }
    return true;
}

// Number, type code, transaction code, time, total.
QString journalLine(const Json &entry)
{
    const Json &request = requestOf(entry);
    const Json &result = resultOf(entry);
    const QString type = textAt(request, "invoiceType");
    const QString transaction = textAt(request, "transactionType");
    // A negative code means the name has no fiscal number, and the line then shows the name
    // itself.
    const int typeCode = invoiceTypeNumber(type);
    const int transactionCode = transactionTypeNumber(transaction);
    return QStringList{entryNumber(entry), typeCode >= 0 ? QString::number(typeCode) : type,
                       transactionCode >= 0 ? QString::number(transactionCode) : transaction,
                       textAt(result, "sdcDateTime"), standinFixed(numberAt(result, "totalAmount"), 2)}
        .join(u',');
}

StandinReply searchJournal(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const QString order = request.query.queryItemValue(QStringLiteral("order"));
    // The order has to be given; there is no default.
    if (order != u"asc" && order != u"desc")
        return StandinReply::error(400, QStringLiteral("order must be asc or desc"));
    Json filter = Json::object();
    // A body of just "null" means no filter. Anything else has to be a JSON object.
    if (request.body.trimmed() != "null") {
        const std::optional<Json> body = objectBody(request);
        if (!body)
            return notAnObject(QStringLiteral("The search filter"));
        filter = *body;
    }
    // Shared by both dates, so one check after the two calls covers either being wrong.
    bool bad = false;
    const auto from = dateFilter(filter, "fromDate", &bad);
    const auto to = dateFilter(filter, "toDate", &bad);
    if (bad)
        return StandinReply::error(400, QStringLiteral("Dates are yyyy-MM-dd"));
    QStringList lines;
    for (const Json &entry : state.journal) {
        if (matchesSearch(entry, filter, from, to))
            lines.append(journalLine(entry));
    }
    // Entries are appended as they are issued, so turning the lines round puts the newest first
    // without comparing times.
    if (order == u"desc")
        std::reverse(lines.begin(), lines.end());
    // Each line ends in a line feed, the last one too. A search that finds nothing answers 200
    // with an empty body.
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    return StandinReply{200, text, "text/plain; charset=utf-8"};
}

// ---- single receipts and their documents ----

StandinReply lastInvoice(StandinState &state, const StandinRequest &, const QStringList &)
{
    // Asked first, because last() must not be called on an empty list.
    if (state.journal.isEmpty())
        return StandinReply::error(404, QStringLiteral("No invoice has been fiscalised yet"));
    return StandinReply::json(state.journal.last());
}

StandinReply invoiceByNumber(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    // The mere presence of imageFormat asks for a rendered receipt; its value is left to
    // renderedReceipt. args[0] exists because the route's pattern has one "{}".
    if (const Json *entry = state.journalEntry(args[0]))
        return request.query.hasQueryItem(QStringLiteral("imageFormat")) ? renderedReceipt(*entry, request)
                                                                          : StandinReply::json(*entry);
    return StandinReply::error(404, QStringLiteral("No invoice %1").arg(args[0]));
}

// Three head lines and one for each item, as plain text that the HTML, PDF and PNG forms share.
QStringList documentLines(const Json &entry, const QString &title)
{
    QStringList lines{title, entryNumber(entry), textAt(resultOf(entry), "sdcDateTime")};
    for (const Json &item : requestOf(entry).value("items", Json::array()))
        lines.append(QStringLiteral("%1 x %2").arg(standinFixed(numberAt(item, "quantity"), 3),
                                                   textAt(item, "name")));
    return lines;
}

StandinReply deliveryNote(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    const Json *entry = state.journalEntry(args[0]);
    if (!entry)
        return StandinReply::error(404, QStringLiteral("No invoice %1").arg(args[0]));
    const QString format = request.query.queryItemValue(QStringLiteral("imageFormat"));
    const QString layout = request.query.queryItemValue(QStringLiteral("receiptLayout"));
    // Refused before the e-mail log and the print list are touched, so a wrong format leaves no
    // trace in the state.
    if (format != u"Png" && format != u"Pdf" && format != u"Html")
        return StandinReply::error(400, QStringLiteral("Unsupported image format %1").arg(format));
    const QStringList lines = documentLines(*entry, QStringLiteral("DELIVERY NOTE (%1)").arg(layout));
    Json &ops = operations(state);
    // Fully decoded, so that an escaped character in the address, such as %2B for "+", is logged
    // as the character itself.
    const QString email = request.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded);
    if (!email.isEmpty())
        emailLogEntry(ops, QStringLiteral("DELIVERY_NOTE"), args[0], email, format);
    // Independent of the e-mail: a request may ask for both, and the document is returned as well.
    if (request.query.queryItemValue(QStringLiteral("print")) == u"true")
        keepLast(ops["printed"], Json{{"kind", "deliveryNote"}, {"number", args[0].toStdString()}});
    if (format == u"Html")
        return StandinReply{200, renderHtml(lines), "text/html; charset=utf-8"};
    return format == u"Pdf" ? StandinReply{200, renderPdf(lines), "application/pdf"}
                            : StandinReply{200, renderPng(lines), "image/png"};
}

// The receipt's image in the asked format, from its journal text: PNG and PDF documents,
// printer data for the receipt printers.
void renderReceiptImage(Json &result, const Json &body)
{
    // Only a literal true asks for an image; a missing member or the text "true" does not.
    const Json *render = valueAt(body, "renderReceiptImage");
    if (!render || !render->is_boolean() || !render->get<bool>())
        return;
    const QString format = textAt(body, "receiptImageFormat");
    // The receipt text must already be in the result, so this runs after resultJson. A format not
    // named below leaves all image members null.
    const QStringList lines = textAt(result, "journal").split(u'\n');
    const auto encoded = [](const QByteArray &bytes) { return bytes.toBase64().toStdString(); };
    if (format == u"Png")
        result["invoiceImagePngBase64"] = encoded(renderPng(lines));
    else if (format == u"Pdf")
        result["invoiceImagePdfBase64"] = encoded(renderPdf(lines));
    else if (format == u"EscPos")
        result["invoiceImageEscPosBase64"] = encoded("\x1b@" + lines.join(u'\n').toUtf8() + "\n\x1dV\x00");
    else if (format == u"Cpcl")
        result["invoiceImageCpclBase64"] = encoded("! 0 200 200 1 1\r\n" + lines.join(u'\n').toUtf8() + "\r\nPRINT\r\n");
    else if (format == u"StarGraphic")
        result["invoiceImageStarGraphicBase64"] = encoded("\x1b*rA" + lines.join(u'\n').toUtf8() + "\x1b*rB");
}

// Signs the receipt and keeps it in the journal; its result.
Json issueReceipt(StandinState &state, const Issue &issue, const Json &body)
{
    // The steps depend on each other: the result needs the number from signing, the image needs
    // the result's receipt text, and the entry is built after the image so that the journal keeps
    // it too.
    const Signed sign = signReceipt(state, issue.checked);
    Json result = resultJson(state, issue, sign);
    renderReceiptImage(result, body);
    Json entry = journalEntryJson(issue.invoice, result, body);
    // Writes over the null members of the entry. Ordinary receipts have no such keys and keep the
    // nulls.
    for (auto it = issue.advanceKeys.begin(); it != issue.advanceKeys.end(); ++it)
        entry[it.key()] = it.value();
    state.journal.append(std::move(entry));
    // A bill with an address is e-mailed as well, and the e-mail log says so.
    const QString email = textAt(issue.invoice, "email");
    if (!email.isEmpty()) {
        // The log names Pdf when the request gave no image format.
        const QString format = textAt(body, "receiptImageFormat");
        emailLogEntry(operations(state), QStringLiteral("INVOICE"), textAt(result, "invoiceNumber"), email,
                      format.isEmpty() ? QStringLiteral("Pdf") : format);
    }
    return result;
}

// ---- issuing scenarios set through the control endpoint ----

const QStringList kScenarios = {QStringLiteral("printerStatus"), QStringLiteral("pinRequired"),
                                QStringLiteral("pacMissing"), QStringLiteral("fiscalisedButFailed")};

// Takes one use of the scenario set for the issuing requests; null when none is set.
Json takeScenario(StandinState &state)
{
    // A reference into the state, so the lines below use up the stored scenario itself.
    Json &scenario = state.invoiceScenario;
    if (!scenario.is_object())
        return Json(nullptr);
    // Copied before the count changes or the scenario is cleared, as the caller still needs its
    // fields.
    const Json taken = scenario;
    // Without "times" the scenario serves one request. With 3 it serves three: the stored count
    // goes to 2, then 1, and then the scenario is removed. setScenario has made sure that the
    // value is an integer.
    const qint64 times = valueAt(scenario, "times") ? scenario.at("times").get<qint64>() : 1;
    if (times <= 1)
        scenario = Json(nullptr);
    else
        scenario["times"] = times - 1;
    return taken;
}

// {"scenario", "times", "statusCode", "message", "status", "description"}. The printer
// status changes the device status at once (until reset); the others apply to the next
// issuing requests.
StandinReply setScenario(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A scenario"));
    const QString name = textAt(*body, "scenario");
    if (!kScenarios.contains(name))
        return StandinReply::error(400, QStringLiteral("Scenarios: ") + kScenarios.join(u", "));
    // takeScenario reads "times" without looking at its type, so a wrong type has to be turned
    // away here, before anything is stored.
    for (const char *key : {"times", "statusCode", "status"}) {
        const Json *value = valueAt(*body, key);
        if (value && !value->is_number_integer())
            return StandinReply::error(400, QStringLiteral("'%1': expected integer").arg(QLatin1String(key)));
    }
    // Leaves a waiting issuing scenario as it is. Without "status" the printer's status becomes 0.
    if (name == u"printerStatus") {
        const Json *status = valueAt(*body, "status");
        state.deviceStatus["printerStatus"] =
            Json{{"status", status ? *status : Json(0)},
                 {"description", textAt(*body, "description").toStdString()}};
        return StandinReply::json(state.deviceStatus);
    }
    // Replaces an earlier scenario, even one with uses left.
    state.invoiceScenario = *body;
    return StandinReply::json(state.invoiceScenario);
}

// Unlike errorBody, takes the status code and model state as ready JSON and can carry a fiscal
// result, which the scenario answers need.
Json errorJson(const QString &message, const Json &statusCode, const Json &modelState,
               const Json &invoiceResponse = Json(nullptr))
{
    return Json{{"message", message.toStdString()},
                {"details", nullptr},
                {"modelState", modelState},
                {"statusCode", statusCode},
                {"invoiceResponse", invoiceResponse}};
}

// The journal's result for a fiscal result sent back by the client, so that a receipt
// fiscalised earlier is completed instead of fiscalised again; null when it is unknown.
const Json *resentResult(const StandinState &state, const Json &body)
{
    // Only the invoice number of what was sent is used; the answer is the journal's own result.
    // The pointer leads into the journal, so copy from it before the journal changes.
    const Json *sent = valueAt(body, "invoiceResponse");
    if (!sent || !sent->is_object())
        return nullptr;
    const Json *entry = state.journalEntry(textAt(*sent, "invoiceNumber"));
    return entry ? &resultOf(*entry) : nullptr;
}

} // namespace

// Checks the request, works out what advances have to do with it, then signs and records it. Every
// refusal comes before issueReceipt, so a refused request uses up no receipt number and adds no
// journal entry. The links between advances and the push to clients follow, since they need the
// finished receipt.
StandinReply MwStandin::fiscalise(const StandinRequest &request)
{
    // Comes before all checks, so a result sent back is answered whatever else the body holds.
    // Nothing is counted, recorded or pushed a second time.
    if (const std::optional<Json> sent = objectBody(request)) {
        if (const Json *earlier = resentResult(m_state, *sent))
            return StandinReply::json(*earlier);
    }
    const QString refused = QStringLiteral("Invalid invoice request");
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return StandinReply::error(400, QStringLiteral("The issuing request must be a JSON object"));
    StandinFieldErrors errors;
    const Json *invoice = valueAt(*body, "invoiceRequest");
    if (!invoice || !invoice->is_object()) {
        // 2800 when the member is missing, 2806 when it is there but not an object.
        errors.add(QStringLiteral("invoiceRequest"), invoice ? QStringLiteral("2806") : QStringLiteral("2800"));
        return fieldErrorReply(refused, errors);
    }
    // A Normal sale that names the last advance of its order closes the advances there: it
    // pays only what they left to pay.
    std::optional<standin_advances::Closing> closing;
    const QString advanceNumber = textAt(*body, "advanceLastInvoiceNumber");
    if (!advanceNumber.isEmpty() && textAt(*invoice, "invoiceType") == u"Normal"
        && textAt(*invoice, "transactionType") == u"Sale") {
        // Holds either the closing or a ready refusal, which is passed on unchanged.
        auto found = standin_advances::closingOf(m_state, advanceNumber);
        if (const auto *refusal = std::get_if<StandinReply>(&found))
            return *refusal;
        closing = std::get<standin_advances::Closing>(found);
    }
    // The last argument is what the advances already paid, 0 for a sale that closes none.
    const CheckedInvoice checked
        = checkInvoice(*invoice, m_state.taxRates(), errors, closing ? closing->paid : 0);
    // Looked at only when the other checks found nothing, as the total is compared here. Advances
    // of 120 against a sale of 100 are refused; 100 against 100 passes. Rounding keeps a tiny
    // floating-point remainder from refusing an exact match.
    if (errors.isEmpty() && closing && standinRound(closing->paid, 2) > checked.total)
        errors.add(QStringLiteral("items"), QStringLiteral("2805")); // the advances paid more than the sale
    if (!errors.isEmpty())
        return fieldErrorReply(refused, errors);

    // Holds copies, so the reference added below goes into the signed invoice and leaves the
    // request as it came.
    Issue issue{*invoice, checked};
    if (closing) {
        // Signed as referring to the last advance, as the final receipt of the order.
        if (textAt(issue.invoice, "referentDocumentNumber").isEmpty()) {
            // Number and time are set together, and only when the request names no document of its
            // own.
            issue.invoice["referentDocumentNumber"] = advanceNumber.toStdString();
            issue.invoice["referentDocumentDT"] = closing->lastDateTime;
        }
        issue.advancePaid = closing->paid;
        issue.advanceTax = closing->tax;
        issue.advanceKeys["advancePaid"] = standinRound(closing->paid, 2);
        issue.advanceKeys["advanceTax"] = standinRound(closing->tax, 2);
        issue.advanceKeys["advanceLastInvoiceNumber"] = advanceNumber.toStdString();
        issue.advanceKeys["advanceLastInvoiceDateTime"] = closing->lastDateTime;
    }
    QString continues;
    // Cannot meet a closing, which needs a Normal sale, so replacing advanceKeys below loses
    // nothing set above.
    if (checked.invoiceType == u"Advance") {
        standin_advances::AdvanceReceipt advance =
            standin_advances::advanceReceipt(m_state, *body, *invoice, checked, errors);
        if (!errors.isEmpty())
            return fieldErrorReply(refused, errors);
        // What gets signed is the invoice advanceReceipt made, not the one sent. The checked lines
        // and totals are replaced with it, so that the receipt text and the result match the
        // signed invoice.
        issue.invoice = std::move(advance.invoice);
        issue.checked = std::move(advance.checked);
        issue.advanceKeys = std::move(advance.entryKeys);
        issue.orderRemaining = advance.orderRemaining;
        continues = advance.continues;
    }
    // From here on the receipt exists; nothing below refuses the request.
    const Json result = issueReceipt(m_state, issue, *body);
    // Recorded after issuing, because the new receipt's number is known only then.
    if (!continues.isEmpty())
        m_state.advanceContinuedBy.insert(continues, textAt(result, "invoiceNumber"));
    if (closing) {
        // All advances of the closing point to this receipt, not just the last one that the
        // request named.
        for (const QString &advance : closing->advances)
            m_state.advanceClosedBy.insert(advance, textAt(result, "invoiceNumber"));
    }
    // Sent after the receipt is in the journal, and only for the types that isFiscalReceipt
    // accepts.
    if (isFiscalReceipt(checked.invoiceType))
        pushToAll(dumpBytes(amountSumMessage()));
    return StandinReply::json(result);
}

// Closes advances as fiscalise does for a Normal sale, but builds the invoice itself from the
// request's parts. Here too each refusal comes before issueReceipt, so it costs no receipt number.
StandinReply MwStandin::fiscaliseFinal(const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The final receipt request"));
    const QString advanceNumber = textAt(*body, "advanceLastInvoiceNumber");
    auto found = standin_advances::closingOf(m_state, advanceNumber);
    if (const auto *refusal = std::get_if<StandinReply>(&found))
        return *refusal;
    const standin_advances::Closing closing = std::get<standin_advances::Closing>(found);

    const Json invoice = finalInvoice(*body, advanceNumber, closing);
    StandinFieldErrors errors;
    const CheckedInvoice checked = checkInvoice(invoice, m_state.taxRates(), errors, closing.paid);
    // Equal amounts pass, so a sale already paid in full by its advances can still be closed.
    if (errors.isEmpty() && standinRound(closing.paid, 2) > checked.total)
        errors.add(QStringLiteral("items"), QStringLiteral("2805")); // the advances paid more than the sale
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid final receipt request"), errors);

    Issue issue{invoice, checked};
    issue.advancePaid = closing.paid;
    issue.advanceTax = closing.tax;
    // Rounded for the journal entry, while the receipt text gets the unrounded amounts set above.
    issue.advanceKeys["advancePaid"] = standinRound(closing.paid, 2);
    issue.advanceKeys["advanceTax"] = standinRound(closing.tax, 2);
    issue.advanceKeys["advanceLastInvoiceNumber"] = advanceNumber.toStdString();
    issue.advanceKeys["advanceLastInvoiceDateTime"] = closing.lastDateTime;
    // The receipt's image is asked for the same way as on any other receipt.
    Json issuing = Json{{"note", body->value("note", Json(nullptr))}};
    // issueReceipt reads the image wishes and the note from this object, but the e-mail address
    // from the invoice, where finalInvoice has put it.
    for (const char *key : {"renderReceiptImage", "receiptImageFormat"})
        issuing[key] = body->value(key, Json(nullptr));
    const Json result = issueReceipt(m_state, issue, issuing);
    // Marks the advances as closed once the final receipt has its number.
    for (const QString &advance : closing.advances)
        m_state.advanceClosedBy.insert(advance, textAt(result, "invoiceNumber"));
    // Needs no test of the type, since finalInvoice makes a Normal sale each time.
    pushToAll(dumpBytes(amountSumMessage()));
    return StandinReply::json(result);
}

void MwStandin::addInvoiceRoutes()
{
    m_routes.add("POST", QStringLiteral("invoices"), [this](const StandinRequest &request, const QStringList &) {
        // Taken before the request is looked at, so a request that is then refused uses up the
        // scenario as well.
        const Json scenario = takeScenario(m_state);
        const QString name = scenario.is_null() ? QString() : textAt(scenario, "scenario");
        const QString message = textAt(scenario, "message");
        const Json *code = scenario.is_null() ? nullptr : valueAt(scenario, "statusCode");
        // This scenario and pacMissing answer without calling fiscalise, so no number is used and
        // the journal stays as it is.
        if (name == u"pinRequired") {
            // The security element is locked: field codes, but no status code.
            return StandinReply::json(
                errorJson(message.isEmpty() ? QStringLiteral("PIN code is required") : message, Json(nullptr),
                          Json::array({{{"property", "pin"}, {"errors", {"1500"}}}})),
                400);
        }
        if (name == u"pacMissing") {
            return StandinReply::json(
                errorJson(message.isEmpty() ? QStringLiteral("VPFR: Missing VPFR PAC") : message,
                          code ? *code : Json(2210), Json(nullptr)),
                400);
        }
        StandinReply reply = fiscalise(request);
        // The receipt is signed and in the journal by now, and a refused request keeps its own
        // answer. When the client sends the result back, fiscalise finds it by its number. With
        // "times" at 2 the first resend meets the scenario again and gets this error once more;
        // the next one gets the result.
        if (name == u"fiscalisedButFailed" && reply.status == 200) {
            // Signed, but the receipt could not be completed (printed): the result comes
            // back inside the error, for the client to send again.
            const std::optional<Json> result = standin_json::parse(reply.body);
            return StandinReply::json(
                errorJson(message.isEmpty() ? QStringLiteral("Receipt printer is out of paper") : message,
                          code ? *code : Json(2400), Json(nullptr), result ? *result : Json(nullptr)),
                500);
        }
        return reply;
    });
    m_control.add("POST", QStringLiteral("__control/invoices"),
                  [this](const StandinRequest &request, const QStringList &args) {
                      return setScenario(m_state, request, args);
                  });
    // Added before "invoices/{}", which would otherwise take "last" for a receipt number.
    addStateRoute("GET", QStringLiteral("invoices/last"), lastInvoice);
    addStateRoute("GET", QStringLiteral("invoices/{}"), invoiceByNumber);
    m_routes.add("POST", QStringLiteral("invoices/final"),
                 [this](const StandinRequest &request, const QStringList &) { return fiscaliseFinal(request); });
    addStateRoute("POST", QStringLiteral("invoices/search"), searchJournal);
    // Has three segments, so the two-segment pattern above does not catch it.
    addStateRoute("GET", QStringLiteral("invoices/{}/delivery-note"), deliveryNote);
}
