// The fiscal processor's status and tax records, the PIN check's answer, the instant-payment
// gateway's records and the middleware's error body.
#include "fuzz_support.h"

#include "core/models/api_request/error_response.h"
#include "core/models/internal/ips_gateway_result.h"
#include "core/models/internal/summary_status.h"
#include "core/models/lpfr/internal_status.h"
#include "core/models/lpfr/status.h"

namespace {

void errorBody(const QByteArray &text)
{
    (void)errorResponseFromJson(text);
    (void)errorResponseFromJson(QString::fromUtf8(text));
}

const fuzz::Reader kReaders[] = {
    fuzz::readRecordAndText<Status, &statusFromJson>, // A
    fuzz::readRecordAndText<InternalStatus, &internalStatusFromJson>, // B
    fuzz::readRecordAndText<VerifyPinResponse, &verifyPinResponseFromJson>, // C
    fuzz::readRecord<TaxRate>, // D
    fuzz::readRecord<TaxCategory>, // E
    fuzz::readRecord<TaxRateGroup>, // F
    fuzz::readRecord<IpsGatewayResult>, // G
    fuzz::readRecord<IpsGatewayTransaction>, // H
    fuzz::readRecord<IpsTerminalStatus>, // I
    fuzz::readRecordAndText<SummaryStatus, &summaryStatusFromJson>, // J
    errorBody, // K
};

} // namespace

ESIR_FUZZ_SELECTOR(kReaders)
