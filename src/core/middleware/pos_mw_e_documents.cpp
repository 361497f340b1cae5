/*
 * Talks to the middleware about electronic documents in two parallel families: e-invoices,
 * addressed by a kind and a numeric id, and despatch advices, addressed by a text id. Calls for a
 * single document check the id first, then build the path, send the request, test the status and
 * read the reply. Searches, file downloads, e-mails and imports share their helpers across both
 * families. Failures surface in different forms, as exceptions, nullopt, false or an error record
 * in the result, so a caller has to check which form its call uses.
 */
#include "core/middleware/pos_mw_e_documents.h"

#include "core/middleware/time_outs.h"

namespace PosMwUtils {

namespace {

// Query values are text, so the flags are written out as words: a refresh flag that is off is sent
// as "refresh=false", not omitted.
QString truth(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Kind "sales", id 42 and rest "/pdf" give "efaktura/sales-invoice/42/pdf". The rest is appended
// as it stands, because it may hold slashes or a query; callers must encode any variable part of
// it themselves.
QString eInvoicePath(const QString &kind, qint64 id, const QString &rest = {})
{
    return QStringLiteral("efaktura/") + pathSegment(kind + QStringLiteral("-invoice")) + u'/'
        + pathSegment(QString::number(id)) + rest;
}

// The id must pass refusedPathValues first.
QString advicePath(const QString &id, const QString &rest = {})
{
    return QStringLiteral("eotpremnica/despatch-advice/") + pathSegment(id) + rest;
}

// Shared by the PDF and XML downloads, whose replies are then read with bytesOf. The URL is taken
// by value so that the coroutine owns it while it is suspended.
QCoro::Task<HttpResponse> getBytes(QString requestUrl)
{
    co_return co_await HttpUtils::callFromApi(std::nullopt, nullptr, std::move(requestUrl),
                                              std::nullopt, QStringLiteral("get"), true);
}

// Accepts both forms a reply can have. Asking isBytes first matters, since std::get throws when
// the variant holds something else. Callers check the status beforehand, or an error text would be
// handed out as a document.
QByteArray bytesOf(const HttpResponse &response)
{
    return response.isBytes() ? std::get<QByteArray>(response.data) : response.text().toUtf8();
}

// A search reply: any JSON but null.
Json pageOf(const HttpResponse &response)
{
    Json page = decode(response);
    // null is valid JSON and passes decode, so it needs a check of its own. Objects and lists are
    // both let through, and the caller has to deal with either.
    if (page.is_null())
        throw UnreadableReplyError(response, "the search reply is null");
    return page;
}

// Turns a reply into an answer that holds either the rows or an error, never both. A failed status
// is therefore data for the dialog, not an exception.
ImportAnswer importAnswerOf(const HttpResponse &response)
{
    if (!isSuccess(response)) {
        // The dialog names the failure by its code: a record without one takes the reply's.
        ErrorResponse error = errorOf(response);
        if (!error.statusCode)
            error.statusCode = response.status;
        return ImportAnswer{std::nullopt, std::move(error)};
    }
    return readReply(response, [&] {
        const Json rows = decode(response);
        // Checked inside the readReply callback, like the decoding itself, so a reply of the wrong
        // type is handled as an unreadable one.
        if (!rows.is_array())
            rec::fail("import", "array");
        QList<std::optional<ImportResult>> out;
        out.reserve(qsizetype(rows.size()));
        // One entry is appended for each row, in the order of the reply. The element type allows
        // an empty entry, so readers must test an entry before using it, and positions still match
        // the rows.
        for (const Json &row : rows)
            out.append(ImportResult::fromJson(row));
        return ImportAnswer{std::move(out), std::nullopt};
    });
}

} // namespace

// Used for e-invoices and despatch advices alike. The formats are found by a case-sensitive text
// search: "pdf,xml" sets both flags, "xml" sets only the second, and "PDF" sets neither. Both keys
// are always sent.
Json eDocumentEmailBody(const QString &email, const QString &formats)
{
    Json body = Json::object();
    body["email"] = rec::out(email);
    body["pdf"] = formats.contains(u"pdf");
    body["xml"] = formats.contains(u"xml");
    return body;
}

// ---- code lists and issuing ----

QCoro::Task<OrError<QList<VatExemptionReason>>> getVatExemptionReason(QString category)
{
    const HttpResponse response = co_await HttpUtils::getFromApi(
        url(QStringLiteral("efaktura/vat-exemption-reasons?category=") + queryValue(category)));
    // The failure is returned as a record, so the caller can show the middleware's message;
    // getUnitMeasures below gives a bare nullopt instead.
    if (!isSuccess(response))
        co_return errorOf(response);
    co_return readReply(response,
                        [&] { return vatListExemptionReasonFromJson(response.text().toUtf8()); });
}

QCoro::Task<std::optional<QList<UnitMeasures>>> getUnitMeasures()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("efaktura/unit-measures")));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return readReply(response, [&] { return unitMeasuresFromJson(response.text().toUtf8()); });
}

// A failed request gives nullopt, whatever its status, so the caller cannot tell "no invoice yet"
// from a middleware that is down.
QCoro::Task<std::optional<EInvoice>> getLastEInvoice()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("efaktura/sales-invoice/last")));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return readReply(response, [&] { return eInvoiceFromJson(response.text().toUtf8()); });
}

QCoro::Task<OrError<Json>> printEInvoice(Json eInvoice)
{
    // Issuing has an effect that must not happen twice, so it goes through postOnceFromApi instead
    // of the postFromApi used for searches, and it has its own time limit. Keep both when changing
    // this call.
    const HttpResponse response = co_await HttpUtils::postOnceFromApi(
        url(QStringLiteral("efaktura/sales-invoice")), std::move(eInvoice), timeouts::kMwEInvoice);
    if (!isSuccess(response))
        co_return errorOf(response);
    // Any JSON is passed on, null included, so the caller has to check the type before looking up
    // keys.
    co_return decode(response);
}

// ---- e-invoices ----

QCoro::Task<Json> getETransactions(QString kind, Json search)
{
    // The path is built here because eInvoicePath needs an id and a search has none. The kind and
    // its suffix are encoded together and form one segment, such as "purchase-invoice".
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("efaktura/") + pathSegment(kind + QStringLiteral("-invoice"))
            + QStringLiteral("/search")),
        std::move(search));
    if (!isSuccess(response))
        throwError(response);
    co_return pageOf(response);
}

QCoro::Task<EInvoice> getETransaction(qint64 id, QString kind, bool refresh)
{
    // A refused id is thrown like a failed reply, but before a request is sent, so callers need
    // just one error path.
    if (const auto refused = refusedDocumentId(id))
        throwError(*refused);
    const HttpResponse response = co_await HttpUtils::getFromApi(
        url(eInvoicePath(kind, id, QStringLiteral("?refresh=") + truth(refresh))));
    if (!isSuccess(response))
        throwError(response);
    co_return readReply(response, [&] { return eInvoiceFromJson(response.text().toUtf8()); });
}

QCoro::Task<std::optional<QByteArray>> getETransactionPdf(qint64 id, QString kind)
{
    // For the PDF both a refused id and a failed request become nullopt, while the XML and
    // attachment downloads throw. Callers cannot swap one for the other without changing their
    // error handling.
    if (refusedDocumentId(id))
        co_return std::nullopt;
    const HttpResponse response = co_await getBytes(url(eInvoicePath(kind, id, QStringLiteral("/pdf"))));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return bytesOf(response);
}

QCoro::Task<QByteArray> getETransactionXml(qint64 id, QString kind)
{
    if (const auto refused = refusedDocumentId(id))
        throwError(*refused);
    const HttpResponse response = co_await getBytes(url(eInvoicePath(kind, id, QStringLiteral("/xml"))));
    if (!isSuccess(response))
        throwError(response);
    co_return bytesOf(response);
}

QCoro::Task<QByteArray> getETransactionAttachmentPdf(qint64 id, QString kind, qint64 attachment)
{
    if (const auto refused = refusedDocumentId(id))
        throwError(*refused);
    // The attachment number is encoded on its own because it goes into the unescaped rest of the
    // path. Id 42 of kind "sales" with attachment 3 gives
    // "efaktura/sales-invoice/42/attachment/3/pdf".
    const HttpResponse response = co_await getBytes(
        url(eInvoicePath(kind, id,
                         QStringLiteral("/attachment/") + pathSegment(QString::number(attachment))
                             + QStringLiteral("/pdf"))));
    if (!isSuccess(response))
        throwError(response);
    co_return bytesOf(response);
}

QCoro::Task<> emailEInvoice(qint64 id, QString kind, QString email, QString formats)
{
    if (const auto refused = refusedDocumentId(id))
        throwError(*refused);
    // The reply body is ignored: returning without an exception means that the middleware accepted
    // the request.
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(eInvoicePath(kind, id, QStringLiteral("/email"))), eDocumentEmailBody(email, formats));
    if (!isSuccess(response))
        throwError(response);
}

QCoro::Task<bool> markAllETransactionsAsRead()
{
    // The path is fixed to purchase invoices and names no id, so one call covers them all and
    // sales invoices are not addressed.
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("efaktura/purchase-invoice/markAsRead")), std::nullopt);
    co_return isSuccess(response);
}

QCoro::Task<ImportAnswer> getImportFromEInvoice(qint64 id, bool dryRun)
{
    // The refusal is packed into the same type as a failed reply, so the dialog handles both
    // alike.
    if (const auto refused = refusedDocumentId(id))
        co_return ImportAnswer{std::nullopt, errorOf(*refused)};
    // The kind is fixed to "purchase", so an id from a sales list must not be passed in. The
    // dryRun flag is always written, as true or false.
    const HttpResponse response = co_await HttpUtils::getFromApi(url(
        eInvoicePath(QStringLiteral("purchase"), id, QStringLiteral("/import?dryRun=") + truth(dryRun))));
    co_return importAnswerOf(response);
}

QCoro::Task<bool> syncEInvoices()
{
    // The empty body and the null client are there to reach the last parameter, the time limit
    // meant for synchronising.
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("efaktura/sync")), std::nullopt, nullptr, timeouts::kMwEDocumentSync);
    co_return isSuccess(response);
}

// ---- e-despatch advices ----

QCoro::Task<Json> getEDespatchAdvices(Json search)
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("eotpremnica/despatch-advice/search")), std::move(search));
    if (!isSuccess(response))
        throwError(response);
    co_return pageOf(response);
}

QCoro::Task<EDespatchAdvice> getEDespatchAdvice(QString id, bool refresh)
{
    // advicePath relies on this check having been made, so it must stay ahead of the request. Here
    // the id is text, which is why refusedPathValues is used and not the numeric check of the
    // e-invoices.
    if (const auto refused = refusedPathValues({id}))
        throwError(*refused);
    const HttpResponse response = co_await HttpUtils::getFromApi(
        url(advicePath(id, QStringLiteral("?refresh=") + truth(refresh))));
    if (!isSuccess(response))
        throwError(response);
    co_return readReply(response,
                        [&] { return eDespatchAdviceFromJson(response.text().toUtf8()); });
}

QCoro::Task<std::optional<QByteArray>> getEDespatchAdvicePdf(QString id)
{
    // As with the e-invoice PDF, a refused id and a failed download both give nullopt; the XML
    // variant below throws.
    if (refusedPathValues({id}))
        co_return std::nullopt;
    const HttpResponse response = co_await getBytes(url(advicePath(id, QStringLiteral("/pdf"))));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return bytesOf(response);
}

QCoro::Task<QByteArray> getEDespatchAdviceXml(QString id)
{
    if (const auto refused = refusedPathValues({id}))
        throwError(*refused);
    const HttpResponse response = co_await getBytes(url(advicePath(id, QStringLiteral("/xml"))));
    if (!isSuccess(response))
        throwError(response);
    co_return bytesOf(response);
}

QCoro::Task<> changeEDespatchAdviceStatus(QString id, QString action, QString comment)
{
    // The action becomes part of the path just like the id, so both are checked together. Id "A1"
    // with action "accept" leads to "eotpremnica/despatch-advice/A1/accept".
    if (const auto refused = refusedPathValues({id, action}))
        throwError(*refused);
    Json body = Json::object();
    // The key is sent even when the comment is empty, so the body has the same form for each
    // action.
    body["comment"] = rec::out(comment);
    // A status change is an action, not a query, so it uses postOnceFromApi and its own time
    // limit, as issuing an invoice does.
    const HttpResponse response = co_await HttpUtils::postOnceFromApi(
        url(advicePath(id, u'/' + pathSegment(action))), std::move(body),
        timeouts::kMwEDespatchStatus);
    if (!isSuccess(response))
        throwError(response);
}

QCoro::Task<> emailEDespatchAdvice(QString id, QString email, QString formats)
{
    if (const auto refused = refusedPathValues({id}))
        throwError(*refused);
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(advicePath(id, QStringLiteral("/email"))), eDocumentEmailBody(email, formats));
    if (!isSuccess(response))
        throwError(response);
}

QCoro::Task<bool> markAllEDespatchAdvicesAsRead()
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("eotpremnica/despatch-advice/markAsRead")), std::nullopt);
    // Success is judged by the status alone and failure is not thrown, so a caller that ignores
    // the result will not notice it.
    co_return isSuccess(response);
}

QCoro::Task<ImportAnswer> getImportFromEDespatchAdvice(QString id, bool dryRun)
{
    if (const auto refused = refusedPathValues({id}))
        co_return ImportAnswer{std::nullopt, errorOf(*refused)};
    const HttpResponse response = co_await HttpUtils::getFromApi(
        url(advicePath(id, QStringLiteral("/import?dryRun=") + truth(dryRun))));
    // The same conversion as for e-invoices, so one dialog can show the rows or the error of
    // either kind of document.
    co_return importAnswerOf(response);
}

QCoro::Task<bool> syncEDespatchAdvices()
{
    // Uses the same time limit as syncEInvoices. The result says whether the request succeeded;
    // changed advices have to be read with a new search.
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("eotpremnica/sync")), std::nullopt, nullptr,
        timeouts::kMwEDocumentSync);
    co_return isSuccess(response);
}

} // namespace PosMwUtils
