// The support report and the security element's certificate.
#include "core/middleware/pos_mw_utils.h"

#include "core/middleware/pos_mw_backup.h"

namespace PosMwUtils {

// The description is trimmed first, so "  no paper " is sent as "no paper" and one made only of
// spaces becomes null.
Json supportReportBody(const QString &description)
{
    const QString trimmed = description.trimmed();
    Json body = Json::object();
    body["cloud"] = true;
    body["filename"] = nullptr;
    body["overwrite"] = true;
    body["support"] = true;
    body["problemDescription"] = trimmed.isEmpty() ? Json(nullptr) : rec::out(trimmed);
    return body;
}

QCoro::Task<std::optional<QString>> sendSupportReport(QString description)
{
    // The two-argument overload does the work; whatever it throws passes through to the caller.
    co_return co_await sendSupportReport(std::move(description), nullptr);
}

QCoro::Task<OrError<Json>> getCertificate()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("certificate")));
    // A refusal comes back as a value, but an unreadable success body still throws, from decode or
    // below.
    if (!isSuccess(response))
        co_return errorOf(response);
    Json certificate = decode(response);
    // A bare null is valid JSON, so decode accepts it and it has to be rejected here.
    if (certificate.is_null())
        throw UnreadableReplyError(response, "the certificate reply is null");
    co_return certificate;
}

} // namespace PosMwUtils
