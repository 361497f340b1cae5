/*
 * Maps the fiscal enums to and from their fiscal numbers and lists their members. Invoice and
 * transaction types use the declaration position as the number, so both directions are casts, with
 * a range check on the way in. Payment types go through two switches that must stay the inverse of
 * each other.
 */
#include "core/models/invoice/fiscal_enums.h"

namespace {

template<NamedEnum E>
QString afterLastDot(E value)
{
    // Without a dot lastIndexOf gives -1, so mid starts at 0 and the whole text comes back.
    const QString text = enumText(value);
    return text.mid(text.lastIndexOf(u'.') + 1);
}

template<NamedEnum E>
QList<E> allOf()
{
    QList<E> out;
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        out.append(E(i));
    return out;
}

} // namespace

int getInt(InvoiceType type)
{
    return int(type); // declared in fiscal order
}

int getInt(TransactionType type)
{
    return int(type);
}

int getInt(PaymentType type)
{
    // Declaration order will not do here: Voucher stands at index 3, yet its number is 5, and 3 is
    // Check.
    switch (type) {
    case PaymentType::Other: return 0;
    case PaymentType::Cash: return 1;
    case PaymentType::Card: return 2;
    case PaymentType::Check: return 3;
    case PaymentType::WireTransfer: return 4;
    case PaymentType::Voucher: return 5;
    case PaymentType::MobileMoney: return 6;
    }
    return 1;
}

QString toShortStringLast(InvoiceType type)
{
    return afterLastDot(type);
}

QString toShortStringLast(TransactionType type)
{
    return afterLastDot(type);
}

QString toShortStringLast(PaymentType type)
{
    return afterLastDot(type);
}

PaymentType paymentTypeFromInt(int number)
{
    switch (number) {
    case 0: return PaymentType::Other;
    case 1: return PaymentType::Cash;
    case 2: return PaymentType::Card;
    case 3: return PaymentType::Check;
    case 4: return PaymentType::WireTransfer;
    case 5: return PaymentType::Voucher;
    case 6: return PaymentType::MobileMoney;
    default: return PaymentType::Cash;
    }
}

std::optional<InvoiceType> invoiceTypeFromInt(int number)
{
    // With five members 0 to 4 pass, while -1 and 5 give nothing.
    if (number < 0 || number >= int(enumCount<InvoiceType>()))
        return std::nullopt;
    return InvoiceType(number);
}

std::optional<TransactionType> transactionTypeFromInt(int number)
{
    if (number < 0 || number >= int(enumCount<TransactionType>()))
        return std::nullopt;
    return TransactionType(number);
}

QList<InvoiceType> allInvoiceTypes()
{
    return allOf<InvoiceType>();
}

QList<TransactionType> allTransactionTypes()
{
    return allOf<TransactionType>();
}

QList<PaymentType> allPaymentTypes()
{
    return allOf<PaymentType>();
}
