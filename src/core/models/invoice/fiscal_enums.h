// The fiscal enumerations. Member order is the order of every list shown to the user;
// the fiscal numbers (getInt) are separate, since for payment types they differ.
#pragma once

#include "core/text/enum_utils.h"

#include <QList>
#include <QString>

enum class InvoiceType { Normal, Proforma, Copy, Training, Advance };
enum class TransactionType { Sale, Refund };
// MobileMoney is the instant payment (IPS QR code).
enum class PaymentType { Cash, Card, Check, Voucher, WireTransfer, MobileMoney, Other };

template<>
struct EnumInfo<InvoiceType>
{
    static constexpr std::string_view name = "InvoiceType";
    static constexpr std::array<std::string_view, 5> members = {"Normal", "Proforma", "Copy",
                                                                "Training", "Advance"};
};

template<>
struct EnumInfo<TransactionType>
{
    static constexpr std::string_view name = "TransactionType";
    static constexpr std::array<std::string_view, 2> members = {"Sale", "Refund"};
};

template<>
struct EnumInfo<PaymentType>
{
    static constexpr std::string_view name = "PaymentType";
    static constexpr std::array<std::string_view, 7> members = {
        "Cash", "Card", "Check", "Voucher", "WireTransfer", "MobileMoney", "Other"};
};

// Fiscal numbers.
int getInt(InvoiceType type);
int getInt(TransactionType type);
int getInt(PaymentType type);

// The part of the text form after its last "."; for these members the member name.
QString toShortStringLast(InvoiceType type);
QString toShortStringLast(TransactionType type);
QString toShortStringLast(PaymentType type);

// A stored fiscal number back to a payment type; unknown numbers give Cash.
PaymentType paymentTypeFromInt(int number);
// Fiscal numbers of invoice and transaction types; unknown numbers give nothing.
std::optional<InvoiceType> invoiceTypeFromInt(int number);
std::optional<TransactionType> transactionTypeFromInt(int number);

// All members in display order.
QList<InvoiceType> allInvoiceTypes();
QList<TransactionType> allTransactionTypes();
QList<PaymentType> allPaymentTypes();
