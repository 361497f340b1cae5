/*
 * Sends the middleware requests for backup, restore, the support report and receipts issued
 * elsewhere. Each coroutine builds a URL and, where needed, a JSON body, awaits one HTTP request,
 * checks the status and then reads the reply. Callers must know how a call reports failure: making
 * a backup gives nullopt and restoring gives false, while the cloud list, the support report and
 * the verification throw. The remote invoice look-up does both, treating an answered 404 as "not
 * found" and throwing on other failures.
 */
#include "core/middleware/pos_mw_backup.h"

#include "core/middleware/time_outs.h"

namespace PosMwUtils {

namespace {

// Shared by backupData and sendSupportReport, which both call it after their own status check. The
// object check comes before the key look-up, so a list or a bare text is refused as an unreadable
// reply.
std::optional<QString> filenameOf(const HttpResponse &response)
{
    return readReply(response, [&] {
        const Json reply = decode(response);
        rec::requireObject(reply, "backup reply");
        return rec::optText(reply, "filename");
    });
}

} // namespace

Json backupBody(bool cloud, const std::optional<QString> &filename)
{
    Json body = Json::object();
    body["cloud"] = cloud;
    // The key is written with or without a name, so the body has the same three keys in both
    // cases.
    body["filename"] = rec::out(filename);
    body["overwrite"] = true;
    return body;
}

QCoro::Task<std::optional<QString>> backupData(bool cloud, std::optional<QString> filename)
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("device/backup")), backupBody(cloud, filename));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return filenameOf(response);
}

QCoro::Task<bool> restoreData(bool cloud, QString filename)
{
    Json body = Json::object();
    body["cloud"] = cloud;
    body["filename"] = rec::out(filename);
    const HttpResponse response
        = co_await HttpUtils::postFromApi(url(QStringLiteral("device/restore")), std::move(body));
    co_return isSuccess(response);
}

QCoro::Task<QList<CloudFileInfo>> getCloudFilesList()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("device/backup/cloud")));
    if (!isSuccess(response))
        throwError(response);
    co_return readReply(response,
                        [&] { return cloudFilesInfoListFromJson(response.text().toUtf8()); });
}

QCoro::Task<std::optional<QString>> sendSupportReport(QString description, HttpClient *client)
{
    // The middleware collects and uploads its data, which can take long: no time-out; the
    // cashier may give up through the client instead.
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("device/backup")), supportReportBody(description), client,
        timeouts::kMwNoLimit);
    if (!isSuccess(response))
        throwError(response);
    co_return filenameOf(response);
}

// With number 12, format Png and no optional values the result is
// "?invoiceNumber=12&includeHeaderAndFooter=false&receiptLayout=Slip&imageFormat=Png"; a layout of
// 3 then adds "&layout=3" at the end.
QString remoteInvoiceQuery(const QString &invoiceNumber, const QString &imageFormat,
                           const std::optional<qint64> &layout,
                           const std::optional<QString> &orientation,
                           const std::optional<QString> &receiptLayout)
{
    QString query = QStringLiteral("?invoiceNumber=") + queryValue(invoiceNumber)
        + QStringLiteral("&includeHeaderAndFooter=false&receiptLayout=")
        + queryValue(receiptLayout.value_or(QStringLiteral("Slip")))
        + QStringLiteral("&imageFormat=") + queryValue(imageFormat);
    if (orientation)
        query += QStringLiteral("&orientation=") + queryValue(*orientation);
    if (layout)
        query += QStringLiteral("&layout=") + queryValue(QString::number(*layout));
    return query;
}

QCoro::Task<std::optional<TransactionResponse>>
findRemoteInvoice(QString invoiceNumber, QString imageFormat, std::optional<qint64> layout,
                  std::optional<QString> orientation, std::optional<QString> receiptLayout)
{
    const HttpResponse response = co_await HttpUtils::getFromApi(
        url(QStringLiteral("invoices/remote")
            + remoteInvoiceQuery(invoiceNumber, imageFormat, layout, orientation, receiptLayout)));
    // This test has to stand before the general one, which would throw for a 404 too. The outcome
    // is compared as well, so that the number 404 counts as "not found" only when the request was
    // really answered.
    if (response.status == 404 && response.outcome == HttpOutcome::answered)
        co_return std::nullopt;
    if (!isSuccess(response))
        throwError(response);
    co_return readReply(response,
                        [&] { return transactionResponseFromJson(response.text().toUtf8()); });
}

QCoro::Task<Json> getRemoteInvoiceVerification(QString verificationUrl)
{
    // A scanned link can hold its own "?" and "&". Unencoded, a link ending in "?a=1&b=2" would
    // lose "b=2" to the outer query.
    const HttpResponse response = co_await HttpUtils::getFromApi(
        url(QStringLiteral("invoices/remote/verification?url=") + queryValue(verificationUrl)));
    if (!isSuccess(response))
        throwError(response);
    Json reply = decode(response);
    // A list, a number or null is valid JSON and passes decode, so the type is checked here before
    // callers look up keys.
    if (!reply.is_object())
        throw UnreadableReplyError(response, "the verification reply is no JSON object");
    co_return reply;
}

} // namespace PosMwUtils
