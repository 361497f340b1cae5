// An e-despatch advice: a delivery note a supplier sent through the national e-despatch
// system. Only read; the advice keys the register does not use are still checked.
#pragma once

#include "core/models/e_invoice/stakeholder.h"
#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct EDespatchAdvice
{
    QString id;
    QString documentNumber; // empty when absent
    Stakeholder supplier;   // an absent supplier reads as an empty object
    std::optional<Timestamp> issueDate;
    std::optional<QString> status; // a DespatchStatus member name
    std::optional<QString> cancelReason;
    std::optional<QString> receiptAdviceStatus;
    std::optional<bool> isRead;   // false for an advice not read yet
    std::optional<bool> imported; // true once its lines were taken into stock

    static EDespatchAdvice fromJson(const Json &json);
};

// One advice object.
EDespatchAdvice eDespatchAdviceFromJson(const QByteArray &text);
