// Users: the cashiers, who sign in by PIN.
#include "mw_standin.h"
#include "standin_operations.h"

#include <QRegularExpression>

using namespace standin_json;
using namespace standin_operations;

namespace {

// Serves the users paths by reading and editing state.users directly. A create or update requires
// an object body, checks the fields, looks for a duplicate PIN and only then writes, so a refused
// request leaves the stored cashiers as they were. kCashierFields names both what is checked and
// what is stored: in full for a create, possibly narrowed for an update.
const QStringList kCashierFields = {"pin", "name", "isAdmin", "accessRights"};

// Has the same field-error shape and code as a malformed PIN, so only the message text tells the
// two apart.
StandinReply pinTakenReply()
{
    StandinFieldErrors errors;
    errors.add(QStringLiteral("pin"), QStringLiteral("2805"));
    return fieldErrorReply(QStringLiteral("Another cashier already has this PIN"), errors);
}

StandinReply noCashier(const QString &id)
{
    return StandinReply::error(404, QStringLiteral("No cashier with id %1").arg(id));
}

// A name made only of spaces fails, yet trimming is for the test alone: " Ana " is stored with its
// spaces.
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

// The PIN length every cashier's PIN has; 4 while the settings name none.
qint64 pinLength(const Json &settings)
{
    const Json *length = valueAt(settings, "pinLength");
    return length && length->is_number_integer() ? length->get<qint64>() : 4;
}

void checkPin(const Json &body, qint64 length, StandinFieldErrors &errors)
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
    const QString text = textOf(*pin);
    // With length 4, "0427" passes while "427" and "04a7" fail; the PIN stays text, so leading
    // zeros count.
    if (!digits.match(text).hasMatch() || text.size() != length)
        errors.add(QStringLiteral("pin"), QStringLiteral("2805"));
}

// Cashiers sign in by PIN alone, so two of them cannot share one.
bool pinTaken(const Json &body, const Json &users, std::optional<qint64> ownId)
{
    const Json *pin = valueAt(body, "pin");
    if (!pin || !pin->is_string())
        return false;
    for (const Json &other : users) {
        // Skips the cashier's own record, so saving cashier 3 again with an unchanged PIN is
        // accepted.
        if (ownId && other.at("id").get<qint64>() == *ownId)
            continue;
        if (valueAt(other, "pin") && other.at("pin") == *pin)
            return true;
    }
    return false;
}

// Checks the given fields of a cashier body against the stored cashiers; ownId is the
// cashier being changed (none when adding).
void checkCashier(const Json &body, const QStringList &fields, qint64 length, StandinFieldErrors &errors)
{
    if (fields.contains(QLatin1String("name")))
        checkName(body, errors);
    if (fields.contains(QLatin1String("pin")))
        checkPin(body, length, errors);
    // May be left out, unlike name and pin; cashierValue then stores null.
    if (fields.contains(QLatin1String("isAdmin"))) {
        const Json *admin = valueAt(body, "isAdmin");
        if (admin && !admin->is_boolean())
            errors.add(QStringLiteral("isAdmin"), QStringLiteral("2806"));
    }
    if (fields.contains(QLatin1String("accessRights"))) {
        // The rights travel as one JSON text holding an object (or null).
        const Json *rights = valueAt(body, "accessRights");
        // Absent rights pass, and so does the text "{}" or "null". The text "[1]" fails, as does
        // an object sent bare instead of inside a string.
        bool ok = !rights;
        if (rights && rights->is_string()) {
            const std::optional<Json> decoded = parse(rights->get_ref<const std::string &>());
            ok = decoded && (decoded->is_object() || decoded->is_null());
        }
        if (!ok)
            errors.add(QStringLiteral("accessRights"), QStringLiteral("2806"));
    }
}

// Turns an absent field into null, so a new cashier holds all four keys. In an update, a selected
// field missing from the body replaces the old value with null.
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
    checkCashier(*body, kCashierFields, pinLength(state.settings), errors);
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid cashier"), errors);
    if (pinTaken(*body, state.users, std::nullopt))
        return pinTakenReply();
    Json cashier = Json::object();
    // Drawn after the checks, so a refused cashier uses up no id.
    cashier["id"] = state.nextUserId();
    for (const QString &field : kCashierFields)
        cashier[field.toStdString()] = cashierValue(*body, field);
    state.users.push_back(cashier);
    return StandinReply::json(cashier);
}

StandinReply getCashier(StandinState &state, const StandinRequest &, const QStringList &args)
{
    // An id that cannot be read and one that no cashier has end in the same 404.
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
    // Names outside kCashierFields are dropped silently: "name,foo" changes the name, while "foo"
    // alone changes nothing and returns the cashier as stored. Matching is exact, so a space after
    // the comma loses that field.
    if (!properties.isEmpty()) {
        fields.clear();
        for (const QString &name : properties.split(QLatin1Char(','))) {
            if (kCashierFields.contains(name))
                fields.append(name);
        }
    }
    StandinFieldErrors errors;
    checkCashier(*body, fields, pinLength(state.settings), errors);
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid cashier"), errors);
    // A PIN in the body counts only when pin is among the selected fields.
    if (fields.contains(QLatin1String("pin")) && pinTaken(*body, state.users, id))
        return pinTakenReply();
    for (const QString &field : fields)
        (*cashier)[field.toStdString()] = cashierValue(*body, field);
    return StandinReply::json(*cashier);
}

StandinReply deleteCashier(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const auto id = idFrom(args[0]);
    // Walks the array itself because erase needs an iterator; an unreadable id skips the loop and
    // gets the 404.
    for (auto it = state.users.begin(); id && it != state.users.end(); ++it) {
        if (it->at("id").get<qint64>() == *id) {
            const Json *admin = valueAt(*it, "isAdmin");
            // isAdmin may be stored as null, on which get<bool> would throw, hence the type test
            // first.
            if (admin && admin->is_boolean() && admin->get<bool>())
                return StandinReply::error(403, QStringLiteral("An administrator cannot be deleted"));
            // Erasing invalidates the iterator, so the loop has to be left at once.
            state.users.erase(it);
            return StandinReply::noContent();
        }
    }
    return noCashier(args[0]);
}

} // namespace

void MwStandin::addUserRoutes()
{
    // The {} part reaches the handlers as args[0], so those that read it need it in their path.
    // POST both adds and changes; the id decides which.
    addStateRoute("GET", QStringLiteral("users"), listCashiers);
    addStateRoute("POST", QStringLiteral("users"), createCashier);
    addStateRoute("GET", QStringLiteral("users/{}"), getCashier);
    addStateRoute("POST", QStringLiteral("users/{}"), updateCashier);
    addStateRoute("DELETE", QStringLiteral("users/{}"), deleteCashier);
}
