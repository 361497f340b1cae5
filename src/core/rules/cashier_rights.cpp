/*
 * Turns a cashier's stored rights into a complete map for editing and keeps that map valid while
 * it changes. initRights merges the stored groups with the defaults, setRight then changes one
 * entry at a time, and both end in checkRights, so an edit cannot leave the bill without an
 * allowed invoice or transaction type. rows only reads the map to list what is shown, while
 * withSummaryRights works on its own copy and computes the rights that have no row. No state is
 * held between calls; the caller owns the map.
 */
#include "core/rules/cashier_rights.h"

#include <array>
#include <string_view>

namespace cashier_rights {

namespace {

constexpr std::array kInvoiceTypes{"Normal", "Proforma", "Copy", "Training", "Advance"};
constexpr std::array kTransactionTypes{"Sale", "Refund"};
constexpr std::array kHidden{"advanceReceiptsReport", "inventoryReport", "salesman", "quantity"};

// The same parent table as Cashier::hasRightsInherited.
struct Inherited
{
    const char *group;
    const char *right;
};
constexpr std::array kInherited{
    Inherited{"transactions", "eDespatchOverview"},
    Inherited{"reports", "sentEmails"},
    Inherited{"reports", "advanceReceiptsReportOpen"},
    Inherited{"reports", "advanceReceiptsReportClosed"},
    Inherited{"reports", "inventoryReportAll"},
    Inherited{"reports", "inventoryReportWithQty"},
};

// An absent right and a value that is not a boolean both count as not allowed, so a malformed
// entry never grants anything.
bool isTrue(const Json &map, const char *right)
{
    const auto it = map.find(right);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

bool anyTrue(const Json &map, const auto &rights)
{
    for (const char *right : rights)
        if (isTrue(map, right))
            return true;
    return false;
}

} // namespace

const QStringList &groups()
{
    static const QStringList list{QStringLiteral("invoice"), QStringLiteral("transactions"),
                                  QStringLiteral("info"), QStringLiteral("reports"),
                                  QStringLiteral("settings")};
    return list;
}

AccessRights initRights(const Cashier &cashier)
{
    const Json stored = cashier.accessRights && cashier.accessRights->is_object()
        ? *cashier.accessRights
        : Json::object();
    const AccessRights defaults = Cashier::getDefaultAccessRights();
    AccessRights rights = defaults;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        rights[it.key()] = it.value();

    // The merge starts from the defaults and lays the present rights over them, so a stored value
    // wins and a missing one is filled. A stored group that is not an object contributes nothing
    // and is replaced by the defaults.
    for (auto group = defaults.begin(); group != defaults.end(); ++group) {
        Json merged = group.value();
        const Json &current = rights[group.key()];
        if (current.is_object()) {
            for (auto right = current.begin(); right != current.end(); ++right)
                merged[right.key()] = right.value();
        }
        rights[group.key()] = std::move(merged);

        // The test looks into the stored map, not the merged one: after the merge a default may
        // already stand under the inherited key, which would hide that the cashier has no value of
        // their own.
        const auto storedGroup = stored.find(group.key());
        const bool storedMap = storedGroup != stored.end() && storedGroup->is_object();
        for (const Inherited &entry : kInherited) {
            if (group.key() != entry.group)
                continue;
            if (storedMap && storedGroup->contains(entry.right))
                continue;
            rights[group.key()][entry.right]
                = cashier.hasRightsInherited(QString::fromLatin1(entry.group),
                                             QString::fromLatin1(entry.right));
        }
    }
    checkRights(rights);
    return rights;
}

// Works in place and may be repeated without further change. With "Refund" off, unticking "Sale"
// leaves no transaction type, so "Sale" is set to true again at once.
void checkRights(AccessRights &rights)
{
    Json &invoice = rights["invoice"];
    if (!invoice.is_object())
        invoice = Json::object();
    if (!anyTrue(invoice, kInvoiceTypes))
        invoice["Normal"] = true;
    if (!anyTrue(invoice, kTransactionTypes))
        invoice["Sale"] = true;
}

void setRight(AccessRights &rights, const QString &group, const QString &right, bool on)
{
    Json &map = rights[group.toStdString()];
    if (!map.is_object())
        map = Json::object();
    map[right.toStdString()] = on;
    checkRights(rights);
}

AccessRights withSummaryRights(AccessRights rights)
{
    Json &reports = rights["reports"];
    if (!reports.is_object())
        reports = Json::object();
    // Any summary value already in the map is overwritten. Open true with Closed absent gives
    // false.
    const bool advance
        = isTrue(reports, "advanceReceiptsReportOpen") && isTrue(reports, "advanceReceiptsReportClosed");
    const bool inventory
        = isTrue(reports, "inventoryReportAll") && isTrue(reports, "inventoryReportWithQty");
    reports["advanceReceiptsReport"] = advance;
    reports["inventoryReport"] = inventory;
    return rights;
}

QList<Row> rows(const AccessRights &rights, const QString &group)
{
    AccessRights shown = Cashier::getDefaultAccessRights();
    if (rights.is_object()) {
        for (auto it = rights.begin(); it != rights.end(); ++it)
            shown[it.key()] = it.value();
    }
    QList<Row> out;
    // An unknown group becomes a null entry in the local copy and so gives no rows; the caller's
    // map is not touched.
    const Json &map = shown[group.toStdString()];
    if (!map.is_object())
        return out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::string &key = it.key();
        bool hidden = false;
        for (const char *name : kHidden)
            hidden = hidden || key == name;
        if (hidden)
            continue;
        Row row;
        row.right = QString::fromStdString(key);
        // The right "reports" has the same name as a group, so its row takes another label key.
        row.labelKey = key == "reports" ? QStringLiteral("cashRegister") : row.right;
        row.checked = it.value().is_boolean() && it.value().get<bool>();
        out.append(row);
    }
    return out;
}

} // namespace cashier_rights
