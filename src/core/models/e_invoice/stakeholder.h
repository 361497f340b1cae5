// A party of an e-invoice: the supplier or the customer.
#pragma once

#include "core/models/json_rules.h"

#include <QString>

#include <optional>

struct Stakeholder
{
    QString name;           // empty when absent
    std::optional<QString> city;
    std::optional<QString> email;
    QString registrationId; // company registration number; empty when absent
    QString taxId;          // empty when absent
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> bankAccount; // JSON key "bank_account"

    static Stakeholder fromJson(const Json &json);
    Json toJson() const;
};
