/*
 * Maps a payment type to its icon path and decides whether the instant-payment image stands beside
 * it. paymentSuffixImage() decides from plain values; getSuffixImage() takes those values from a
 * bill and the terminal settings.
 */
#include "core/rules/payment_type_icons.h"

#include "core/models/json_rules.h"
#include "core/prefs/preference_keys.h"

namespace {

// The gateway is set up when its address, terminal and key are in the terminal settings
// (an empty text counts).
bool gatewayConfigured(const std::optional<Json> &settings)
{
    // One missing entry is enough to hide the suffix image.
    return mw_settings::kZelpUrl.isPresent(settings) && mw_settings::kZelpTerminalId.isPresent(settings)
           && mw_settings::kZelpTerminalApiKey.isPresent(settings);
}

} // namespace

QString getIcons(PaymentType type)
{
    switch (type) {
    case PaymentType::Cash:
        return QStringLiteral(":/assets/images/payment/cash.svg");
    case PaymentType::Card:
        return QStringLiteral(":/assets/images/payment/card.svg");
    case PaymentType::Check:
        return QStringLiteral(":/assets/images/payment/check.svg");
    case PaymentType::Voucher:
        return QStringLiteral(":/assets/images/payment/voucher.svg");
    case PaymentType::WireTransfer:
        return QStringLiteral(":/assets/images/payment/wire_transfer.svg");
    case PaymentType::MobileMoney:
        return QStringLiteral(":/assets/images/payment/mobile_money.svg");
    // Shares the final return with values outside the enum, so a path always comes back. With no
    // default label, compilers can warn about an enumerator that has no case.
    case PaymentType::Other:
        break;
    }
    return QStringLiteral(":/assets/images/payment/other.svg");
}

std::optional<QString> paymentSuffixImage(PaymentType type, InvoiceType invoiceType,
                                          TransactionType transactionType,
                                          bool gatewayConfigured)
{
    const bool gatewayType = invoiceType == InvoiceType::Normal
                             || invoiceType == InvoiceType::Advance;
    // Each condition alone rules the image out: a MobileMoney refund gets none, nor does a Card
    // sale.
    if (type != PaymentType::MobileMoney || !gatewayType
        || transactionType != TransactionType::Sale || !gatewayConfigured)
        return std::nullopt;
    return QStringLiteral(":/assets/images/payment/ips_icon.svg");
}

std::optional<QString> getSuffixImage(PaymentType type, const Invoice &bill,
                                      const std::optional<Json> &deviceSettings)
{
    // Evaluated here because inside paymentSuffixImage() the parameter hides the function of the
    // same name.
    return paymentSuffixImage(type, bill.invoiceType, bill.transactionType,
                              gatewayConfigured(deviceSettings));
}
