#include "core/middleware/pos_mw_gateway.h"

#include "core/middleware/pos_mw_utils.h"

namespace PosMwUtils {

namespace {

std::optional<IpsGatewayResult> g_ipsStatusCache;

// The reason is for the log, never for the cashier: a page or a transport text carries no
// message, so the screen shows its own translated error.
IpsGatewayResult failedResult(const HttpResponse &response, const QString &reason)
{
    HttpUtils::debugLog(QStringLiteral("Gateway reply not read (status %1): ").arg(response.status)
                        + HttpUtils::maskedBodyText(reason.left(2000)));
    IpsGatewayResult result;
    result.outcome = response.outcome == HttpOutcome::answered ? HttpOutcome::unreadableReply
                                                               : response.outcome;
    result.errorResponse = IpsGatewayError{response.status, std::nullopt};
    return result;
}

// true when absent: a terminal that does not say forbids nothing.
bool flagOf(const std::optional<IpsGatewayResult> &result,
            std::optional<bool> IpsTerminalStatus::*flag)
{
    if (!result || !result->ipsStatus)
        return true;
    return ((*result->ipsStatus).*flag).value_or(true);
}

QCoro::Task<bool> allowed(std::optional<bool> IpsTerminalStatus::*flag)
{
    if (g_ipsStatusCache && g_ipsStatusCache->ipsStatus)
        co_return flagOf(g_ipsStatusCache, flag);
    const IpsGatewayResult result = co_await ipsGatewayStatus();
    // A reply that was no status record says nothing about the terminal.
    if (result.outcome != HttpOutcome::answered)
        co_return true;
    g_ipsStatusCache = result;
    co_return flagOf(g_ipsStatusCache, flag);
}

// No answer that says what became of the request: it may have arrived.
bool answerLost(const HttpResponse &response)
{
    return response.outcome == HttpOutcome::timedOut
        || response.outcome == HttpOutcome::transportFailure
        || response.outcome == HttpOutcome::unreadableReply;
}

} // namespace

IpsGatewayResult ipsGatewayResultOf(const HttpResponse &response)
{
    const QString text = response.text();
    Json json;
    try {
        json = rec::parse(text.toUtf8());
    } catch (const std::exception &) {
        // The routine's transport failure ("Error: ...") or a page that is no JSON: the
        // text itself is the reason.
        return failedResult(response, text.isEmpty() ? QStringLiteral("Empty reply") : text);
    }
    if (!json.is_object())
        return failedResult(response, QStringLiteral("The gateway reply is no JSON object: ")
                                          + text.left(200));
    try {
        IpsGatewayResult result = IpsGatewayResult::fromJson(json);
        result.outcome = response.outcome;
        // A refusal of the middleware itself comes in its own error body, not the gateway's.
        if (!result.success && !result.errorResponse && !isSuccess(response)
            && response.outcome == HttpOutcome::answered) {
            if (const std::optional<QString> message = rec::optText(json, "message");
                message && !message->isEmpty())
                result.errorResponse = IpsGatewayError{response.status, *message};
        }
        return result;
    } catch (const JsonReadError &error) {
        return failedResult(response, QStringLiteral("Unreadable gateway reply: ")
                                          + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<IpsGatewayResult> ipsGatewayPayment(std::optional<QString> ipsPokaziData,
                                                double amount)
{
    Json body = Json::object();
    body["amount"] = amount;
    body["ipsPokaziData"] = rec::out(ipsPokaziData);
    const QString requestUrl = url(QStringLiteral("zelp/payment"));
    const QByteArray requestId = HttpUtils::newRequestId();
    HttpResponse response = co_await HttpUtils::postOnceFromApi(requestUrl, body, std::nullopt, requestId);
    if (answerLost(response)) {
        // The payment may have started: asked again under the same RequestId, the middleware
        // answers with the payment it started instead of starting another, so the one
        // started is known and can be stopped.
        response = co_await HttpUtils::postOnceFromApi(requestUrl, body, std::nullopt, requestId);
    }
    co_return ipsGatewayResultOf(response);
}

QCoro::Task<IpsGatewayResult> ipsGatewayCancel(QString transactionId)
{
    if (const auto refused = refusedPathValues({transactionId}))
        co_return ipsGatewayResultOf(*refused);
    const HttpResponse response = co_await HttpUtils::getFromApi(
        url(QStringLiteral("zelp/cancel/") + pathSegment(transactionId)));
    co_return ipsGatewayResultOf(response);
}

QCoro::Task<IpsGatewayResult> ipsGatewayStatus()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("zelp/status/ips")));
    co_return ipsGatewayResultOf(response);
}

QCoro::Task<bool> isIpsSkenirajAllowed()
{
    return allowed(&IpsTerminalStatus::allowIpsSkeniraj);
}

QCoro::Task<bool> isIpsPokaziAllowed()
{
    return allowed(&IpsTerminalStatus::allowIpsPokazi);
}

const std::optional<IpsGatewayResult> &ipsStatusCache()
{
    return g_ipsStatusCache;
}

void forgetIpsStatusForTests()
{
    g_ipsStatusCache.reset();
}

QCoro::Task<bool> cancelInvoice()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("eftpos/cancel")));
    co_return isSuccess(response);
}

QCoro::Task<bool> stopCardPayment()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("eftpos/cancel")));
    co_return response.outcome == HttpOutcome::answered;
}

} // namespace PosMwUtils
