// A user of the register as the middleware keeps it, and the tests of its access rights.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/auth/default_access_rights.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct Cashier
{
    std::optional<qint64> id;
    std::optional<QString> pin;
    std::optional<QString> name;
    std::optional<bool> isAdmin;
    // group -> right -> truth value. On the wire the whole map is one JSON text.
    std::optional<AccessRights> accessRights;

    // A cashier read from JSON always has a rights map: absent rights (or the text "null")
    // give the default table.
    static Cashier fromJson(const Json &json);
    Json toJson() const;
    QString toString() const;

    // Administrators pass every test. Only the cashier's own map decides: a right it lacks
    // is false, and so is a value that is not a truth value. Without a right, any right of
    // the group that is true will do.
    bool hasRights(const QString &group, const std::optional<QString> &right = std::nullopt) const;
    // A few rights that the stored map lacks follow another right of their group.
    bool hasRightsInherited(const QString &group, const QString &right) const;
    // A right of the group "invoice" that the stored group lacks takes its default.
    bool hasRightsOrDefault(const QString &right) const;

    // A fresh copy of the default table, the five groups in menu order.
    static AccessRights getDefaultAccessRights();
};

// Decodes one cashier; the top level must be an object. Throws JsonReadError.
Cashier cashierFromJson(const QByteArray &text);
// Decodes a list of cashiers; the top level must be an array of objects.
QList<Cashier> cashiersFromJson(const QByteArray &text);
