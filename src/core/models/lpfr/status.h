// The fiscal processor's general status with the tax rates it applies, and its answer to a
// PIN check.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One tax label with its percentage.
struct TaxRate
{
    double rate = 0; // percent
    QString label;

    static TaxRate fromJson(const Json &json);
    Json toJson() const;

    // "А (20.0%)": the rate in its shortest form, ".0" kept for whole numbers.
    QString labelAndPercentage() const;

    // The label names the rate; the percentage is not compared.
    friend bool operator==(const TaxRate &a, const TaxRate &b) { return a.label == b.label; }
};

struct TaxCategory
{
    QString name;
    // The JSON value's text form: a text as it stands, 1 as "1", absent or null as "null".
    QString categoryType;
    QList<TaxRate> taxRates;
    qint64 orderId = 0;

    static TaxCategory fromJson(const Json &json);
    Json toJson() const;
};

// The tax rates valid from one moment.
struct TaxRateGroup
{
    Timestamp validFrom;
    qint64 groupId = 0;
    QList<TaxCategory> taxCategories;

    static TaxRateGroup fromJson(const Json &json);
    Json toJson() const;
};

struct Status
{
    std::optional<bool> isPinRequired;
    std::optional<bool> auditRequired;
    Timestamp sdcDateTime; // required
    std::optional<QString> lastInvoiceNumber;
    std::optional<QString> protocolVersion;
    std::optional<QString> secureElementVersion;
    std::optional<QString> hardwareVersion;
    std::optional<QString> softwareVersion;
    std::optional<QString> deviceSerialNumber;
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<QList<Json>> mssc; // manufacturer-specific codes, carried as they came
    std::optional<QStringList> gsc;  // general status codes, such as "1500"
    QStringList supportedLanguages;
    std::optional<QString> uid;
    std::optional<QString> taxCoreApi;
    std::optional<TaxRateGroup> currentTaxRates;
    std::optional<QList<TaxRateGroup>> allTaxRates;

    static Status fromJson(const Json &json);
    Json toJson() const;

    bool hasGeneralCode(const QString &code) const { return gsc && gsc->contains(code); }
};

// The answer to a PIN check; "0100" in statusCode means the PIN was accepted.
struct VerifyPinResponse
{
    std::optional<QString> statusCode;
    std::optional<QString> secureElementStatusCode;
    std::optional<qint64> attemptsLeft;

    static VerifyPinResponse fromJson(const Json &json);
    Json toJson() const;
};

// Decode the text (an object is required) and read it. Throw JsonReadError.
Status statusFromJson(const QByteArray &text);
VerifyPinResponse verifyPinResponseFromJson(const QByteArray &text);
