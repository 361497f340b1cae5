// The icon of each payment type, and the instant-payment suffix image.
#pragma once

#include "core/models/invoice/fiscal_enums.h"
#include "core/models/invoice/invoice.h"
#include "core/models/json_rules.h"

#include <QString>

#include <optional>

// Resource path of the payment type's icon (":/assets/images/payment/...svg").
QString getIcons(PaymentType type);

// The suffix image shown beside the instant payment while the gateway can take it: only
// for MobileMoney on a Normal or Advance sale with the gateway configured.
std::optional<QString> paymentSuffixImage(PaymentType type, InvoiceType invoiceType,
                                          TransactionType transactionType,
                                          bool gatewayConfigured);
// The same for a bill and the terminal settings that may configure the gateway.
std::optional<QString> getSuffixImage(PaymentType type, const Invoice &bill,
                                      const std::optional<Json> &deviceSettings);
