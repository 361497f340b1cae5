// The instant-payment gateway behind the middleware and the cancelling of a payment that
// waits on the card terminal. Conventions as in pos_mw_utils.h.
//
// The gateway calls read the reply as an IpsGatewayResult whatever the status: the
// gateway's own failures travel inside it. A reply that is no gateway record (the request
// routine's transport failure, a body that is no JSON object or does not fit) gives a
// failed result whose error carries the HTTP status and the reason, with the routine's
// outcome; these calls never throw.
#pragma once

#include "core/models/internal/ips_gateway_result.h"
#include "core/middleware/http_utils.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace PosMwUtils {

// POST zelp/payment, sent exactly once. ipsPokaziData: the code scanned from the buyer's
// phone; none when the register shows its own QR code. When no answer says what became of
// it, it is asked once more under the same RequestId, which the middleware answers with
// the payment it started (if any) instead of starting a second one; a result still
// without an answer (outcome not answered) means the payment may have started unseen.
QCoro::Task<IpsGatewayResult> ipsGatewayPayment(std::optional<QString> ipsPokaziData,
                                                double amount);
// GET zelp/cancel/<id>. An empty id (no transaction held) is not sent: it fails with
// outcome notSent.
QCoro::Task<IpsGatewayResult> ipsGatewayCancel(QString transactionId);
// GET zelp/status/ips.
QCoro::Task<IpsGatewayResult> ipsGatewayStatus();

// Whether the buyer may scan the register's QR code / show one on a phone. Answered from
// ipsStatusCache when it holds a status; otherwise the status is asked and kept (a reply
// without a status is asked again next time). An absent flag allows; a failed request
// keeps the cache as it was and allows.
QCoro::Task<bool> isIpsSkenirajAllowed();
QCoro::Task<bool> isIpsPokaziAllowed();

// The last IPS status reply the two questions above asked for; none at first. Kept for
// the rest of the process.
const std::optional<IpsGatewayResult> &ipsStatusCache();
// Each test starts from a process without a kept status.
void forgetIpsStatusForTests();

// The gateway result a reply gives (see above).
IpsGatewayResult ipsGatewayResultOf(const HttpResponse &response);

// B. GET eftpos/cancel: stop the payment waiting on the card terminal.
QCoro::Task<bool> cancelInvoice();
// GET eftpos/cancel, for a request whose answer was lost: true once the middleware has
// answered at all, a refusal included (nothing was waiting then), so that no late
// approval can sign the request any more; false when the cancel itself got no answer.
QCoro::Task<bool> stopCardPayment();

} // namespace PosMwUtils
