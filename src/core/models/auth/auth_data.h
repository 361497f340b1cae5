// The device-token reply: who this register is as the middleware knows it.
#pragma once

#include "core/models/json_rules.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct Profile
{
    QString baseUrl;
    std::optional<QString> companyName;
    std::optional<QString> deviceName;
    std::optional<QString> deviceModel;

    static Profile fromJson(const Json &json);
    Json toJson() const;
};

struct AuthData
{
    Profile profile;

    static AuthData fromJson(const Json &json);
    Json toJson() const;
};

// Decodes the reply text; the top level must be an object. Throws JsonReadError.
AuthData authDataFromJson(const QByteArray &text);
