/*
 * Asks the middleware for one buyer's prepayment sales invoices and turns the reply into typed
 * records. A reply without success is thrown before its body is read, so only a successful one
 * reaches the list reader.
 */
#include "core/middleware/pos_mw_e_invoice_send.h"

#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/time_outs.h"

namespace PosMwUtils {

namespace {
// The document type code of a prepayment invoice.
constexpr int kPrepaymentInvoiceTypeCode = 386;
} // namespace

QCoro::Task<QList<EInvoice>> findPrepaymentInvoices(QString customerTaxId)
{
    Json search = Json::object();
    search["customerTaxId"] = customerTaxId.toStdString();
    // The codes travel as an array even for a single type, here [386].
    search["documentTypeCodes"] = Json::array({kPrepaymentInvoiceTypeCode});
    search["order"] = "desc";
    const HttpResponse response =
        co_await HttpUtils::postFromApi(url(QStringLiteral("efaktura/sales-invoice/search")), search);
    if (!isSuccess(response))
        throwError(response);
    co_return readReply(response, [&] {
        return rec::listValue<EInvoice>(decode(response), "sales e-invoices");
    });
}

} // namespace PosMwUtils
