// The rights editor's rules: the map it opens with (stored groups over the defaults, the
// inherited rights), the two fiscal rules that keep at least one invoice type and one
// transaction type allowed, and the summary rights computed on saving.
#pragma once

#include "core/models/auth/cashier.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cashier_rights {

// The groups in the order the editor shows them.
const QStringList &groups();

// The working map for the cashier: the default table with every stored group laid over
// it whole, each default group's missing rights filled with their defaults (defaults
// first, extra stored rights after), inherited rights that the stored group lacks taken
// from their parent right, then the fiscal rules.
AccessRights initRights(const Cashier &cashier);

// "Normal" when no invoice type is allowed, "Sale" when no transaction type is.
void checkRights(AccessRights &rights);

// One right set by a tick, then the fiscal rules.
void setRight(AccessRights &rights, const QString &group, const QString &right, bool on);

// What is stored on confirm: the summary rights "advanceReceiptsReport" (Open and Closed)
// and "inventoryReport" (All and WithQty) from the rights they sum up.
AccessRights withSummaryRights(AccessRights rights);

// A shown row of a group: the right's key, its label key and its tick.
struct Row
{
    QString right;
    QString labelKey;
    bool checked = false;

    bool operator==(const Row &) const = default;
};
// The group's rows in the default order; the summary rights and "salesman", "quantity"
// have none and keep whatever the map holds.
QList<Row> rows(const AccessRights &rights, const QString &group);

} // namespace cashier_rights
