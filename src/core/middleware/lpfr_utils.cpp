/*
 * Turns replies from the fiscal processor's endpoints into typed values through coroutines that
 * share no state. Paths are appended directly to the base URL, which therefore has to end with
 * "/". Since the request routine reports even a time-out as a response, each call decides by
 * status alone whether to throw, return none or false, or fill in a failure record.
 */
#include "core/middleware/lpfr_utils.h"

#include "core/models/lpfr/status_codes.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"

#include <QScopeGuard>

QString LpfrUtils::apiUrl()
{
    return HttpUtils::baseUrl();
}

QCoro::Task<Status> LpfrUtils::getStatus()
{
    const HttpResponse response = co_await HttpUtils::getFromApi(apiUrl() + QStringLiteral("status"));
    if (!PosMwUtils::isSuccess(response))
        PosMwUtils::throwError(response);
    co_return statusFromJson(response.text().toUtf8());
}

QCoro::Task<std::optional<InternalStatus>> LpfrUtils::getInternalStatus()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(apiUrl() + QStringLiteral("status/internal"));
    if (!PosMwUtils::isSuccess(response))
        co_return std::nullopt;
    try {
        co_return internalStatusFromJson(response.text().toUtf8());
    } catch (const JsonReadError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<VerifyPinResponse> LpfrUtils::verifyPin(QString pin)
{
    Json body = Json::object();
    body["pin"] = pin.toStdString();
    // The request routine masks "pin" in anything it logs; a reply or error text that quotes
    // the PIN without its key is masked while the check runs.
    const QString secretName = QStringLiteral("securityElementPin");
    HttpUtils::rememberSecrets(secretName, {pin});
    // Runs when the coroutine frame ends, so the PIN is forgotten after a normal return and also
    // when parsing the reply throws.
    const auto forget = qScopeGuard([secretName] { HttpUtils::forgetSecrets(secretName); });
    const HttpResponse response = co_await HttpUtils::postFromApi(
        apiUrl() + QStringLiteral("pin/internal"), std::move(body));
    if (response.status == 200)
        co_return verifyPinResponseFromJson(response.text().toUtf8());
    // A time-out arrives as status 408, so the caller gets "408" here; a 204 also lands here, as
    // "204".
    VerifyPinResponse failed;
    failed.statusCode = status_codes::kPinCheckFailed.toString();
    failed.secureElementStatusCode = QString::number(response.status);
    co_return failed;
}

QCoro::Task<bool> LpfrUtils::getAttention()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(apiUrl() + QStringLiteral("attention"));
    // Time-outs (408) and transport failures (500) give false, just like a refusal.
    co_return response.status == 200;
}
