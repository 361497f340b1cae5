/*
 * Sends the e-invoice requests to the middleware and decodes the replies. Each function awaits one
 * HTTP call, tests the status first and reads the body only on success. They differ in how failure
 * reaches the caller: the two lookups give nothing, the search throws, and the sending returns an
 * error record as a value.
 */
#include "core/utils/pos_mw_e_invoice_send.h"

#include "core/utils/http_utils.h"
#include "core/utils/pos_mw_utils.h"
#include "core/utils/time_outs.h"

namespace PosMwUtils {

namespace {
// The document type code of a prepayment invoice.
constexpr int kPrepaymentInvoiceTypeCode = 386;
} // namespace

QCoro::Task<std::optional<QList<UnitMeasures>>> getUnitMeasures()
{
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("efaktura/unit-measures")));
    if (!isSuccess(response))
        co_return std::nullopt;
    // A success status does not prove a readable body. The caller gets the same empty result for
    // both failures and cannot tell them apart.
    try {
        co_return unitMeasuresFromJson(response.text().toUtf8());
    } catch (const JsonReadError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<EInvoice>> getLastEInvoice()
{
    const HttpResponse response =
        co_await HttpUtils::getFromApi(url(QStringLiteral("efaktura/sales-invoice/last")));
    if (!isSuccess(response))
        co_return std::nullopt;
    try {
        co_return eInvoiceFromJson(response.text().toUtf8());
    } catch (const JsonReadError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<EInvoice>> findPrepaymentInvoices(QString customerTaxId)
{
    // toStdString yields UTF-8, the encoding the JSON library expects of its strings.
    Json search = Json::object();
    search["customerTaxId"] = customerTaxId.toStdString();
    search["documentTypeCodes"] = Json::array({kPrepaymentInvoiceTypeCode});
    search["order"] = "desc";
    const HttpResponse response =
        co_await HttpUtils::postFromApi(url(QStringLiteral("efaktura/sales-invoice/search")), search);
    // A failure status leaves as an exception, so it is not mistaken for a buyer without
    // prepayment invoices.
    if (!isSuccess(response))
        throwError(response);
    co_return readReply(response, [&] {
        return rec::listValue<EInvoice>(decode(response), "sales e-invoices");
    });
}

QCoro::Task<std::variant<Json, ErrorResponse>> printEInvoice(Json body)
{
    const HttpResponse response =
        co_await HttpUtils::postFromApi(url(QStringLiteral("efaktura/sales-invoice")), body,
                                        nullptr, timeouts::kMwEInvoiceSend);
    // A failure becomes the second alternative of the variant; the sender tells the outcome by
    // which alternative is held.
    if (!isSuccess(response))
        co_return ErrorResponse::fromHttpResponse(response);
    try {
        co_return decode(response);
    } catch (const JsonReadError &) {
        co_return Json(nullptr); // only "not an error record" matters to the sender
    }
}

} // namespace PosMwUtils
