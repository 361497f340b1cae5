// Users: the cashiers, who sign in by PIN.
#include "mw_standin.h"
#include "standin_operations.h"

#include <QRegularExpression>

using namespace standin_json;
using namespace standin_operations;

namespace {

const QStringList kCashierFields = {"pin", "name", "isAdmin", "accessRights"};

StandinReply noCashier(const QString &id)
{
    return StandinReply::error(404, QStringLiteral("No cashier with id %1").arg(id));
}

void checkName(const Json &body, StandinFieldErrors &errors)
{
    const Json *name = valueAt(body, "name");
    if (!name)
        errors.add(QStringLiteral("name"), QStringLiteral("2800"));
    else if (!name->is_string())
        errors.add(QStringLiteral("name"), QStringLiteral("2806"));
    else if (textOf(*name).trimmed().isEmpty())
        errors.add(QStringLiteral("name"), QStringLiteral("2805"));
}

void checkPin(const Json &body, const Json &users, std::optional<qint64> ownId,
              StandinFieldErrors &errors)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const Json *pin = valueAt(body, "pin");
    if (!pin) {
        errors.add(QStringLiteral("pin"), QStringLiteral("2800"));
        return;
    }
    if (!pin->is_string()) {
        errors.add(QStringLiteral("pin"), QStringLiteral("2806"));
        return;
    }
    if (!digits.match(textOf(*pin)).hasMatch()) {
        errors.add(QStringLiteral("pin"), QStringLiteral("2805"));
        return;
    }
    // Cashiers sign in by PIN alone, so two of them cannot share one.
    for (const Json &other : users) {
        if (ownId && other.at("id").get<qint64>() == *ownId)
            continue;
        if (valueAt(other, "pin") && other.at("pin") == *pin) {
            errors.add(QStringLiteral("pin"), QStringLiteral("2805"));
            return;
        }
    }
}

// Checks the given fields of a cashier body against the stored cashiers; ownId is the
// cashier being changed (none when adding).
void checkCashier(const Json &body, const QStringList &fields, const Json &users,
                  std::optional<qint64> ownId, StandinFieldErrors &errors)
{
    if (fields.contains(QLatin1String("name")))
        checkName(body, errors);
    if (fields.contains(QLatin1String("pin")))
        checkPin(body, users, ownId, errors);
    if (fields.contains(QLatin1String("isAdmin"))) {
        const Json *admin = valueAt(body, "isAdmin");
        if (admin && !admin->is_boolean())
            errors.add(QStringLiteral("isAdmin"), QStringLiteral("2806"));
    }
    if (fields.contains(QLatin1String("accessRights"))) {
        // The rights travel as one JSON text holding an object (or null).
        const Json *rights = valueAt(body, "accessRights");
        bool ok = !rights;
        if (rights && rights->is_string()) {
            const std::optional<Json> decoded = parse(rights->get_ref<const std::string &>());
            ok = decoded && (decoded->is_object() || decoded->is_null());
        }
        if (!ok)
            errors.add(QStringLiteral("accessRights"), QStringLiteral("2806"));
    }
}

Json cashierValue(const Json &body, const QString &key)
{
    const Json *value = valueAt(body, key.toStdString());
    return value ? *value : Json(nullptr);
}

StandinReply listCashiers(StandinState &state, const StandinRequest &, const QStringList &)
{
    return StandinReply::json(state.users);
}

StandinReply createCashier(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A cashier"));
    StandinFieldErrors errors;
    checkCashier(*body, kCashierFields, state.users, std::nullopt, errors);
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid cashier"), errors);
    Json cashier = Json::object();
    cashier["id"] = state.nextUserId();
    for (const QString &field : kCashierFields)
        cashier[field.toStdString()] = cashierValue(*body, field);
    state.users.push_back(cashier);
    return StandinReply::json(cashier);
}

StandinReply getCashier(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const auto id = idFrom(args[0]);
    const Json *cashier = id ? state.user(*id) : nullptr;
    return cashier ? StandinReply::json(*cashier) : noCashier(args[0]);
}

// With "?properties=a,b" only those fields change; without, the whole cashier.
StandinReply updateCashier(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    const auto id = idFrom(args[0]);
    Json *cashier = id ? state.user(*id) : nullptr;
    if (!cashier)
        return noCashier(args[0]);
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A cashier"));
    QStringList fields = kCashierFields;
    const QString properties =
        request.query.queryItemValue(QStringLiteral("properties"), QUrl::FullyDecoded);
    if (!properties.isEmpty()) {
        fields.clear();
        for (const QString &name : properties.split(QLatin1Char(','))) {
            if (kCashierFields.contains(name))
                fields.append(name);
        }
    }
    StandinFieldErrors errors;
    checkCashier(*body, fields, state.users, id, errors);
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid cashier"), errors);
    for (const QString &field : fields)
        (*cashier)[field.toStdString()] = cashierValue(*body, field);
    return StandinReply::json(*cashier);
}

StandinReply deleteCashier(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const auto id = idFrom(args[0]);
    for (auto it = state.users.begin(); id && it != state.users.end(); ++it) {
        if (it->at("id").get<qint64>() == *id) {
            state.users.erase(it);
            return StandinReply::noContent();
        }
    }
    return noCashier(args[0]);
}

} // namespace

void MwStandin::addUserRoutes()
{
    addStateRoute("GET", QStringLiteral("users"), listCashiers);
    addStateRoute("POST", QStringLiteral("users"), createCashier);
    addStateRoute("GET", QStringLiteral("users/{}"), getCashier);
    addStateRoute("POST", QStringLiteral("users/{}"), updateCashier);
    addStateRoute("DELETE", QStringLiteral("users/{}"), deleteCashier);
}
