// The fiscal invoice request, which is also the bill being rung up.
#pragma once

#include "core/models/invoice/fiscal_enums.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct Payment
{
    double amount = 0;
    PaymentType paymentType = PaymentType::Cash;

    static Payment fromJson(const Json &json);
    Json toJson() const;
};

// Flags passed to the fiscal processor as they are (1 = omit).
struct Options
{
    std::optional<qint64> omitQRCodeGen;
    std::optional<qint64> omitTextualRepresentation;

    static Options fromJson(const Json &json);
    Json toJson() const;
};

// Payee data of the instant-payment QR code printed on a proforma.
struct NbsIpsQrCodeData
{
    // The account's digits as one integer. Read from a number (a stored bill) or from a
    // text (the instant-payment settings); a text that is no integer gives none.
    std::optional<qint64> accountNumber;
    std::optional<QString> businessName;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> paymentCode;
    std::optional<QString> paymentPurpose;
    std::optional<QString> referenceNumber;

    static NbsIpsQrCodeData fromJson(const Json &json);
    Json toJson() const;
};

// The part of an advance paid under one tax label.
struct AdvancePayment
{
    QString label;
    double amount = 0;

    static AdvancePayment fromJson(const Json &json);
    Json toJson() const;
};

struct Invoice
{
    std::optional<Timestamp> dateAndTimeOfIssue;
    InvoiceType invoiceType = InvoiceType::Normal;
    TransactionType transactionType = TransactionType::Sale;
    QList<Payment> payment;
    std::optional<QString> cashier;
    std::optional<QString> buyerId; // type code, ":", value
    std::optional<QString> email;
    std::optional<QString> buyerCostCenterId;
    std::optional<QString> invoiceNumber; // carried through, never set here
    std::optional<QString> referentDocumentNumber;
    std::optional<Timestamp> referentDocumentDT;
    QList<Item> items;
    std::optional<Options> options;
    std::optional<NbsIpsQrCodeData> nbsIpsQrCodeData;

    // The bill the application state starts with: Normal sale, no payments or lines,
    // options 1/0.
    static Invoice newBill();

    static Invoice fromJson(const Json &json);
    Json toJson() const;
};

// The text forms (a table position keeps its open bill as this text).
Invoice invoiceFromJson(const QByteArray &text);
QByteArray invoiceToJson(const Invoice &invoice);
