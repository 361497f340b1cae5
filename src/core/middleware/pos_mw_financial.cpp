// Cash summary, reports, sent e-mails, device actions and e-invoice status changes.
#include "core/middleware/pos_mw_utils.h"

#include "core/middleware/time_outs.h"

namespace PosMwUtils {

namespace {

// Both status changes start from this body; the sales one adds its storno key on top.
Json commentBody(const QString &comment)
{
    Json body = Json::object();
    body["comment"] = rec::out(comment);
    return body;
}

// For kind "sales-invoice", id 42 and action "storno" this gives efaktura/sales-invoice/42/storno.
// A missing id would be written as 0, so callers must run refusedDocumentId first, and
// refusedPathValues on the action.
QString eInvoicePath(const char *kind, const std::optional<qint64> &invoiceId,
                     const QString &action)
{
    return QStringLiteral("efaktura/") + QLatin1String(kind) + u'/'
        + pathSegment(QString::number(invoiceId.value_or(0))) + u'/' + pathSegment(action);
}

} // namespace

QCoro::Task<Json> getSummary()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("financial/summary")));
    // A failure reply says why, rather than failing later on a map it does not hold.
    if (!isSuccess(response))
        throwError(response);
    co_return decode(response);
}

// The query is added only for resetCash, so a plain call leaves the choice to the path without it.
// A refusal comes back as false and is not thrown, unlike in getSummary.
QCoro::Task<bool> deleteSummary(bool resetCash)
{
    const QString requestUrl = url(QStringLiteral("financial/summary")
                                   + (resetCash ? QStringLiteral("?resetCash=true") : QString()));
    HttpUtils::debugLog(requestUrl);
    const HttpResponse response = co_await HttpUtils::deleteFromApi(requestUrl);
    co_return isSuccess(response);
}

// Goes through the send-once routine, as does postWithdraw: a cash movement that was repeated
// after a lost answer could be booked twice. False therefore does not prove that nothing was
// booked, since the answer alone may have been lost.
QCoro::Task<bool> postDeposit(Json deposit)
{
    const HttpResponse response = co_await HttpUtils::postOnceFromApi(
        url(QStringLiteral("financial/deposit")), std::move(deposit));
    co_return isSuccess(response);
}

QCoro::Task<bool> postWithdraw(Json withdrawal)
{
    const HttpResponse response = co_await HttpUtils::postOnceFromApi(
        url(QStringLiteral("financial/withdraw")), std::move(withdrawal));
    co_return isSuccess(response);
}

// The name becomes a path segment, so an unusable one is refused before anything is sent. The
// request runs under kMwNoLimit, because a report may take long to build.
QCoro::Task<Json> getReport(QString name, Json parameters, HttpClient *client,
                            std::optional<QString> progressId)
{
    if (const auto refused = refusedPathValues({name}))
        throwError(*refused);
    // The caller's map stays as it was: the body is a copy.
    Json body = parameters;
    // Without a progressId the parameters go out as they came, whatever their JSON type. With one,
    // the body has to be an object to hold the key: null parameters become {"progressId": ...},
    // and an array or a plain value is replaced the same way.
    if (progressId) {
        if (!body.is_object())
            body = Json::object();
        body["progressId"] = rec::out(*progressId);
    }
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("financial/report/") + pathSegment(name)), std::move(body), client,
        timeouts::kMwNoLimit);
    if (!isSuccess(response))
        throwError(response);
    co_return decode(response);
}

QCoro::Task<QList<EmailLogEntry>> getEmailLog(EmailLogQuery query)
{
    // The order is written even when empty, so the question mark is in place and each later filter
    // can start with an ampersand. An empty filter is left out altogether rather than sent as an
    // empty value.
    QString path = QStringLiteral("email-log?order=") + queryValue(query.order);
    if (!query.fromDate.isEmpty())
        path += QStringLiteral("&fromDate=") + queryValue(query.fromDate);
    if (!query.toDate.isEmpty())
        path += QStringLiteral("&toDate=") + queryValue(query.toDate);
    if (!query.email.isEmpty())
        path += QStringLiteral("&email=") + queryValue(query.email);
    if (!query.documentNumber.isEmpty())
        path += QStringLiteral("&documentNumber=") + queryValue(query.documentNumber);
    const HttpResponse response = co_await HttpUtils::getFromApi(url(path));
    if (!isSuccess(response))
        throwError(response);
    co_return readReply(response,
                        [&] { return emailLogEntriesFromJson(response.text().toUtf8()); });
}

QCoro::Task<bool> getOpenDrawer()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("device/drawer/open")));
    co_return isSuccess(response);
}

// A refusal is returned as the error side of the result, so the caller can show it without
// catching anything.
QCoro::Task<OrError<Json>> getScale()
{
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("scale")));
    if (!isSuccess(response))
        co_return errorOf(response);
    co_return decode(response);
}

// A display event that fails gives false and does not throw, so it cannot interrupt the caller's
// work.
QCoro::Task<bool> postDisplayEvent(Json event)
{
    const HttpResponse response
        = co_await HttpUtils::postFromApi(url(QStringLiteral("display/event")), std::move(event));
    co_return isSuccess(response);
}

// True is the only value ever returned; a failure is thrown with the middleware's reply.
QCoro::Task<bool> printImage(QString imagePngBase64)
{
    Json body = Json::object();
    body["imagePngBase64"] = rec::out(imagePngBase64);
    const HttpResponse response
        = co_await HttpUtils::postFromApi(url(QStringLiteral("device/print")), std::move(body));
    if (!isSuccess(response))
        throwError(response);
    co_return true;
}

QCoro::Task<bool> changeSalesInvoiceStatus(std::optional<qint64> invoiceId, QString action,
                                           QString comment, std::optional<QString> stornoNumber)
{
    // Both checks come before the body is built and sent. With a bad action and a bad id together,
    // the action's refusal is the one thrown.
    if (const auto refused = refusedPathValues({action}))
        throwError(*refused);
    if (const auto refused = refusedDocumentId(invoiceId))
        throwError(*refused);
    Json body = commentBody(comment);
    // Only a storno carries this key, and then it is present even without a number: " 12 " is sent
    // as "12", a missing or blank one as null.
    if (action == u"storno") {
        const QString number = stornoNumber.value_or(QString()).trimmed();
        body["stornoNumber"] = number.isEmpty() ? Json(nullptr) : Json(number.toStdString());
    }
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(eInvoicePath("sales-invoice", invoiceId, action)), std::move(body));
    if (!isSuccess(response))
        throwError(response);
    co_return true;
}

// There is no result to test: returning without an exception means that the middleware accepted
// the change.
QCoro::Task<> changePurchaseInvoiceStatus(std::optional<qint64> invoiceId, QString action,
                                          QString comment)
{
    if (const auto refused = refusedPathValues({action}))
        throwError(*refused);
    if (const auto refused = refusedDocumentId(invoiceId))
        throwError(*refused);
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(eInvoicePath("purchase-invoice", invoiceId, action)), commentBody(comment));
    if (!isSuccess(response))
        throwError(response);
}

} // namespace PosMwUtils
