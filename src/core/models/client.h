// A buyer as the middleware keeps it.
#pragma once

#include "core/models/json_rules.h"

#include <QString>

#include <optional>

struct CompanySearch;

struct Client
{
    std::optional<QString> uuid;
    qint64 status = 1;
    QString clientName;
    // Buyer identification "<type code>:<value>", e.g. "10:" and the tax id.
    std::optional<QString> clientNumber;
    std::optional<QString> street;
    std::optional<QString> city;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> identificationNumber; // company registration number
    bool cir = false; // e-invoices go to the CIR register
    std::optional<QString> externalId;
    std::optional<double> defaultDiscount; // percent, offered as the whole-bill discount

    // Reads the snake_case spellings first, the camelCase ones when those are absent.
    static Client fromJson(const Json &json);
    Json toJson() const;

    // A new client (fresh uuid) for a picked company; always "10:" and the tax id.
    static Client fromCompany(const CompanySearch &company);
};
