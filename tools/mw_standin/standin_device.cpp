// Device, terminal settings and users (cashiers).
#include "mw_standin.h"

#include <QRegularExpression>

namespace {

const QStringList kCashierFields = {"pin", "name", "isAdmin", "accessRights"};

StandinReply notAnObject(const QString &what)
{
    return StandinReply::error(400, QStringLiteral("%1 must be a JSON object").arg(what));
}

std::optional<qint64> userId(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

StandinReply noCashier(const QString &id)
{
    return StandinReply::error(404, QStringLiteral("No cashier with id %1").arg(id));
}

// Checks the given fields of a cashier body against the stored cashiers; ownId is the
// cashier being changed (none when adding).
void checkCashier(const Json &body, const QStringList &fields, const Json &users,
                  std::optional<qint64> ownId, StandinFieldErrors &errors)
{
    if (fields.contains(QLatin1String("name"))) {
        const Json *name = rec::find(body, "name");
        if (!name)
            errors.add(QStringLiteral("name"), QStringLiteral("2800"));
        else if (!name->is_string())
            errors.add(QStringLiteral("name"), QStringLiteral("2806"));
        else if (QString::fromStdString(name->get<std::string>()).trimmed().isEmpty())
            errors.add(QStringLiteral("name"), QStringLiteral("2805"));
    }
    if (fields.contains(QLatin1String("pin"))) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        const Json *pin = rec::find(body, "pin");
        if (!pin) {
            errors.add(QStringLiteral("pin"), QStringLiteral("2800"));
        } else if (!pin->is_string()) {
            errors.add(QStringLiteral("pin"), QStringLiteral("2806"));
        } else if (!digits.match(QString::fromStdString(pin->get<std::string>())).hasMatch()) {
            errors.add(QStringLiteral("pin"), QStringLiteral("2805"));
        } else {
            // Cashiers sign in by PIN alone, so two of them cannot share one.
            for (const Json &other : users) {
                if (ownId && other.at("id").get<qint64>() == *ownId)
                    continue;
                if (rec::find(other, "pin") && other.at("pin") == *pin) {
                    errors.add(QStringLiteral("pin"), QStringLiteral("2805"));
                    break;
                }
            }
        }
    }
    if (fields.contains(QLatin1String("isAdmin"))) {
        const Json *admin = rec::find(body, "isAdmin");
        if (admin && !admin->is_boolean())
            errors.add(QStringLiteral("isAdmin"), QStringLiteral("2806"));
    }
    if (fields.contains(QLatin1String("accessRights"))) {
        // The rights travel as one JSON text holding an object (or null).
        const Json *rights = rec::find(body, "accessRights");
        bool ok = !rights;
        if (rights && rights->is_string()) {
            try {
                const Json decoded = rec::parse(rights->get<std::string>());
                ok = decoded.is_object() || decoded.is_null();
            } catch (const JsonReadError &) {
            }
        }
        if (!ok)
            errors.add(QStringLiteral("accessRights"), QStringLiteral("2806"));
    }
}

Json cashierValue(const Json &body, const char *key)
{
    const Json *value = rec::find(body, key);
    return value ? *value : Json(nullptr);
}

} // namespace

void MwStandin::addDeviceRoutes()
{
    m_routes.add("GET", QStringLiteral("device"), [this](const StandinRequest &, const QStringList &) {
        return StandinReply::json(m_state.device);
    });
    m_routes.add("GET", QStringLiteral("device/"), [this](const StandinRequest &, const QStringList &) {
        return StandinReply::json(m_state.deviceStatus);
    });
    m_routes.add("GET", QStringLiteral("device/token"),
                 [this](const StandinRequest &, const QStringList &) {
                     if (m_state.deviceToken.is_null())
                         return StandinReply::error(404, QStringLiteral("The device is not registered"));
                     return StandinReply::json(m_state.deviceToken);
                 });
    m_routes.add("GET", QStringLiteral("device/data"),
                 [this](const StandinRequest &, const QStringList &) {
                     if (m_state.deviceData.is_null())
                         return StandinReply::error(404, QStringLiteral("No device data"));
                     return StandinReply::json(m_state.deviceData);
                 });
    // The real middleware fetches the data anew from its server; ours has nothing newer.
    m_routes.add("PATCH", QStringLiteral("device/data"),
                 [](const StandinRequest &, const QStringList &) { return StandinReply::noContent(); });

    m_routes.add("GET", QStringLiteral("settings"), [this](const StandinRequest &, const QStringList &) {
        return StandinReply::json(m_state.settings);
    });
    // Partial: keys the body does not name keep their values, also inside "printerSettings"
    // and "lpfr".
    m_routes.add("POST", QStringLiteral("settings"),
                 [this](const StandinRequest &request, const QStringList &) {
                     const std::optional<Json> body = objectBody(request);
                     if (!body)
                         return notAnObject(QStringLiteral("The settings"));
                     for (auto it = body->begin(); it != body->end(); ++it) {
                         Json &current = m_state.settings[it.key()];
                         const bool nested = it.key() == "printerSettings" || it.key() == "lpfr";
                         if (nested && current.is_object() && it.value().is_object()) {
                             for (auto sub = it.value().begin(); sub != it.value().end(); ++sub)
                                 current[sub.key()] = sub.value();
                         } else {
                             current = it.value();
                         }
                     }
                     return StandinReply::json(m_state.settings);
                 });

    m_routes.add("GET", QStringLiteral("users"), [this](const StandinRequest &, const QStringList &) {
        return StandinReply::json(m_state.users);
    });
    m_routes.add("POST", QStringLiteral("users"),
                 [this](const StandinRequest &request, const QStringList &) {
                     const std::optional<Json> body = objectBody(request);
                     if (!body)
                         return notAnObject(QStringLiteral("A cashier"));
                     StandinFieldErrors errors;
                     checkCashier(*body, kCashierFields, m_state.users, std::nullopt, errors);
                     if (!errors.isEmpty())
                         return fieldErrorReply(QStringLiteral("Invalid cashier"), errors);
                     Json cashier = Json::object();
                     cashier["id"] = m_state.nextUserId();
                     for (const QString &field : kCashierFields)
                         cashier[field.toStdString()] = cashierValue(*body, field.toUtf8().constData());
                     m_state.users.push_back(cashier);
                     return StandinReply::json(cashier);
                 });
    m_routes.add("GET", QStringLiteral("users/{}"),
                 [this](const StandinRequest &, const QStringList &args) {
                     const auto id = userId(args[0]);
                     const Json *cashier = id ? m_state.user(*id) : nullptr;
                     return cashier ? StandinReply::json(*cashier) : noCashier(args[0]);
                 });
    // With "?properties=a,b" only those fields change; without, the whole cashier.
    m_routes.add("POST", QStringLiteral("users/{}"),
                 [this](const StandinRequest &request, const QStringList &args) {
                     const auto id = userId(args[0]);
                     Json *cashier = id ? m_state.user(*id) : nullptr;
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
                     checkCashier(*body, fields, m_state.users, id, errors);
                     if (!errors.isEmpty())
                         return fieldErrorReply(QStringLiteral("Invalid cashier"), errors);
                     for (const QString &field : fields)
                         (*cashier)[field.toStdString()] = cashierValue(*body, field.toUtf8().constData());
                     return StandinReply::json(*cashier);
                 });
    m_routes.add("DELETE", QStringLiteral("users/{}"),
                 [this](const StandinRequest &, const QStringList &args) {
                     const auto id = userId(args[0]);
                     for (auto it = m_state.users.begin(); id && it != m_state.users.end(); ++it) {
                         if (it->at("id").get<qint64>() == *id) {
                             m_state.users.erase(it);
                             return StandinReply::noContent();
                         }
                     }
                     return noCashier(args[0]);
                 });
}
