// The e-invoice exchanged with the national e-invoice system through the middleware: the
// body the register issues and the record the middleware returns. Reading and writing are
// not symmetric: some keys are only read, two are written only when set, and the dates are
// written as the date alone.
#pragma once

#include "core/models/e_invoice/stakeholder.h"
#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct EItem
{
    QString name;
    QString taxCategory;
    double taxPercent = 0;
    double totalAmount = 0;
    QString unitCode;
    double unitPrice = 0;
    double quantity = 0;
    std::optional<QString> taxExemptionReasonCode;
    std::optional<double> discount;       // percent
    std::optional<double> discountAmount;
    std::optional<QString> externalId;

    static EItem fromJson(const Json &json);
    Json toJson() const;
};

// The tax of one category on an advance invoice.
struct ETaxSubtotal
{
    QString taxCategory;
    double taxPercent = 0;
    double taxableAmount = 0;
    double taxAmount = 0;

    static ETaxSubtotal fromJson(const Json &json);
    Json toJson() const;
};

// An advance invoice that a final invoice settles.
struct EPrepayment
{
    QString invoiceNumber;
    Timestamp issueDate;
    bool issuedOutsideSef = false;
    QList<ETaxSubtotal> taxSubtotals;

    static EPrepayment fromJson(const Json &json);
    Json toJson() const;
};

// An attached document. The middleware lists attachments by their bare ids; the record is
// written as {id, data} and reads that form too.
struct Attachments
{
    std::optional<QString> id;
    std::optional<QString> data; // Base64

    static Attachments fromJson(const Json &id);
    Json toJson() const;
};

struct EInvoice
{
    Stakeholder supplier;
    Stakeholder customer;
    QString invoiceNumber;
    QString type;
    std::optional<qint64> invoiceId;
    std::optional<Timestamp> actualDeliveryDate;
    std::optional<Timestamp> paymentDueDate;
    std::optional<Timestamp> issueDate;
    std::optional<QString> invoicePeriodCode;
    std::optional<double> totalAmount; // required on reading; unset on an issued one
    std::optional<QString> currency;
    std::optional<QString> note;
    std::optional<QString> buyerReference;
    std::optional<QString> orderReference;
    std::optional<QString> contractDocumentReference;
    std::optional<QString> payeeFinancialAccount;
    QList<EItem> items;
    std::optional<QString> status;
    std::optional<QString> comment;
    std::optional<QString> cancelComment;
    std::optional<QString> stornoComment;
    std::optional<Timestamp> lastModifiedUtc; // required on reading
    std::optional<QString> invoicePdfBase64;
    std::optional<bool> isRead;
    std::optional<bool> sendToCir;
    QList<Attachments> attachments;
    std::optional<bool> imported;
    std::optional<QString> documentType;             // written only when set
    std::optional<QList<EPrepayment>> prepayments;   // written only when set
    std::optional<qint64> documentTypeCode;          // read only
    std::optional<double> prepaidAmount;             // read only

    static EInvoice fromJson(const Json &json);
    Json toJson() const;

    // The comment that belongs to the status; empty when none.
    QString getComment() const;
    // Translation key of the title.
    QString titleKey() const;
};

// Decodes the text; the top level must be an object. Throws JsonReadError.
EInvoice eInvoiceFromJson(const QByteArray &text);
