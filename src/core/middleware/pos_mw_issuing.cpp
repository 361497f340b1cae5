/*
 * Sorts the reply to one GET into three answers. An answered 404 means an empty journal and a
 * readable success body gives the receipt. Everything else keeps the default Unknown.
 */
#include "core/middleware/pos_mw_issuing.h"

#include "core/middleware/pos_mw_utils.h"

namespace PosMwUtils {

QCoro::Task<LastReceiptAnswer> askLastTransaction()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("invoices/last")));
    LastReceiptAnswer answer;
    if (response.outcome == HttpOutcome::answered && response.status == 404) {
        answer.kind = LastReceiptAnswer::Kind::Empty;
        co_return answer;
    }
    if (!isSuccess(response) || response.outcome != HttpOutcome::answered)
        co_return answer;
    try {
        answer.entry = transactionResponseFromJson(response.text().toUtf8());
        // Set only after the parse, so a throw leaves the answer Unknown.
        answer.kind = LastReceiptAnswer::Kind::Found;
    } catch (const std::exception &) {
        answer.entry.reset();
    }
    co_return answer;
}

} // namespace PosMwUtils
