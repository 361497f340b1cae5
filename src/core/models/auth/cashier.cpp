/*
 * Reads and writes cashiers and decides whether one holds a right. The rights travel as JSON text
 * inside the JSON record, so they are decoded a second time on reading and encoded again on
 * writing. The three tests differ in what they do when a stored group lacks the right: hasRights
 * refuses, hasRightsInherited asks a parent right, and hasRightsOrDefault takes the default
 * table's value. When the whole group is missing, each of them refuses anyone but an
 * administrator.
 */
#include "core/models/auth/cashier.h"

#include <array>
#include <utility>

namespace {

constexpr std::string_view kAccessRights = "accessRights";

// (group, right) -> the right it follows while the stored group lacks it. One level deep.
struct Inherited
{
    std::string_view group;
    std::string_view right;
    std::string_view parent;
};
// A parent is tested with hasRights, which does not consult this table again, so a parent listed
// here must not rely on a parent of its own. Each pair of group and right appears once, because
// the search stops at its first match.
constexpr std::array kInherited{
    Inherited{"transactions", "eDespatchOverview", "eInvoiceOverview"},
    Inherited{"reports", "sentEmails", "transactions"},
    Inherited{"reports", "advanceReceiptsReportOpen", "advanceReceiptsReport"},
    Inherited{"reports", "advanceReceiptsReportClosed", "advanceReceiptsReport"},
    Inherited{"reports", "inventoryReportAll", "inventoryReport"},
    Inherited{"reports", "inventoryReportWithQty", "inventoryReport"},
};

AccessRights readRights(const Json &json)
{
    const Json *value = rec::find(json, kAccessRights);
    if (!value)
        return defaultAccessRights();
    if (!value->is_string())
        rec::fail(kAccessRights, "JSON text");
    // This is the second decoding: the value is a string whose content is itself JSON.
    const Json decoded = rec::parse(std::string_view(value->get_ref<const std::string &>()));
    // toJson writes the text "null" for a cashier without rights, so such a record comes back with
    // the default table.
    if (decoded.is_null())
        return defaultAccessRights();
    if (!decoded.is_object())
        rec::fail(kAccessRights, "JSON text of an object");
    return decoded;
}

// The cashier's map of the group, or nullptr when it has none (a value that is no map
// counts as none).
const Json *groupMap(const std::optional<AccessRights> &rights, const QString &group)
{
    // AccessRights is plain Json and can hold something other than an object, so the type is
    // checked before the lookup.
    if (!rights || !rights->is_object())
        return nullptr;
    const Json *map = rec::find(*rights, group.toStdString());
    return map && map->is_object() ? map : nullptr;
}

QString orNull(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace

Cashier Cashier::fromJson(const Json &json)
{
    rec::requireObject(json, "Cashier");
    Cashier c;
    c.id = rec::optInteger(json, "id");
    c.pin = rec::optText(json, "pin");
    c.name = rec::optText(json, "name");
    c.isAdmin = rec::optBool(json, "isAdmin");
    c.accessRights = readRights(json);
    return c;
}

Json Cashier::toJson() const
{
    Json json = Json::object();
    json["id"] = rec::out(id);
    json["pin"] = rec::out(pin);
    json["name"] = rec::out(name);
    json["isAdmin"] = rec::out(isAdmin);
    // The map goes out as one string, not as a nested object, because readRights accepts nothing
    // but a string here.
    json[kAccessRights] = accessRights ? rec::dump(*accessRights) : std::string("null");
    return json;
}

QString Cashier::toString() const
{
    // All three values go into one arg call, so a name that contains "%1" is not itself filled in.
    return QStringLiteral("Cashier {id: %1, name: %2, admin %3}")
        .arg(id ? QString::number(*id) : QStringLiteral("null"), orNull(name),
             isAdmin ? (*isAdmin ? QStringLiteral("true") : QStringLiteral("false"))
                     : QStringLiteral("null"));
}

bool Cashier::hasRights(const QString &group, const std::optional<QString> &right) const
{
    // This comes before the map is looked at, so an administrator passes even with no stored
    // rights.
    if (isAdmin.value_or(false))
        return true;
    const Json *map = groupMap(accessRights, group);
    if (!map)
        return false;
    if (!right) {
        // One true entry is enough: {"print": false, "scale": true} passes, while an empty group
        // does not.
        for (const auto &entry : map->items()) {
            // The type test must come first, since get<bool> throws on a value of another type.
            if (entry.value().is_boolean() && entry.value().get<bool>())
                return true;
        }
        return false;
    }
    const Json *value = rec::find(*map, right->toStdString());
    return value && value->is_boolean() && value->get<bool>();
}

bool Cashier::hasRightsInherited(const QString &group, const QString &right) const
{
    const std::string g = group.toStdString();
    const std::string r = right.toStdString();
    for (const Inherited &entry : kInherited) {
        if (entry.group != g || entry.right != r)
            continue;
        const Json *map = groupMap(accessRights, group);
        // Only an absent right follows its parent; a stored false stays false. With "reports"
        // holding just {"transactions": true}, "sentEmails" passes through "transactions".
        if (map && !map->contains(r))
            return hasRights(group, QString::fromLatin1(entry.parent.data(),
                                                        qsizetype(entry.parent.size())));
        break;
    }
    return hasRights(group, right);
}

bool Cashier::hasRightsOrDefault(const QString &right) const
{
    static const QString kInvoice = QStringLiteral("invoice");
    const Json *map = groupMap(accessRights, kInvoice);
    const std::string r = right.toStdString();
    // The default applies only when the group is stored without this right. A stored value, or a
    // missing group, goes to the ordinary test below.
    if (map && !map->contains(r)) {
        if (isAdmin.value_or(false))
            return true;
        // Indexing a const object requires the key to exist, so the default table must keep its
        // "invoice" group.
        const Json &defaults = defaultAccessRights()["invoice"];
        const Json *value = rec::find(defaults, r);
        return value && value->is_boolean() && value->get<bool>();
    }
    return hasRights(kInvoice, right);
}

AccessRights Cashier::getDefaultAccessRights()
{
    const AccessRights &table = defaultAccessRights();
    AccessRights rights = Json::object();
    // The result keeps the order of this list. Assigning copies each group, so a caller can edit
    // the result without touching the shared table.
    for (const char *group : {"invoice", "transactions", "info", "reports", "settings"}) {
        const Json *map = rec::find(table, group);
        rights[group] = map ? *map : Json::object();
    }
    return rights;
}

Cashier cashierFromJson(const QByteArray &text)
{
    return Cashier::fromJson(rec::parseObject(text));
}

QList<Cashier> cashiersFromJson(const QByteArray &text)
{
    return rec::listFromText<Cashier>(text);
}
