// A query of the company register search, and one of its hits.
#pragma once

#include "core/models/json_rules.h"

#include <QString>

#include <optional>

struct Client;

struct CompanySearch
{
    std::optional<QString> name;
    std::optional<QString> address; // hits only
    std::optional<QString> city;    // hits only
    std::optional<QString> taxId;
    std::optional<QString> registrationId;
    std::optional<QString> budgetId; // empty or absent unless a budget user
    std::optional<QString> bankAccount;

    static CompanySearch fromJson(const Json &json);
    Json toJson() const;

    // The hit as a client without uuid; a budget user gets "12:<taxId>:<budgetId>".
    Client client() const;
};
