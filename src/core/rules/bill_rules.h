// The sale's pure rules for adding a line to a bill.
#pragma once

#include "core/models/invoice/item.h"

#include <QList>

#include <optional>

namespace bill_rules {

// Lines that take the same merge: name, unit price, discount, promotion and tax labels
// agree; quantity, barcode, PLU and tax category do not count.
bool isEqualLine(const Item &line, const Item &item);

// The first line of the bill the item merges into, when grouping is on.
std::optional<qsizetype> mergeTarget(const QList<Item> &lines, const Item &item, bool grouping);

// The stock the bill needs of the item's article once the item is added: every line of the
// same article plus the item; with replaceQuantity the item's quantity replaces that of the
// line it is equal to. Brought to 3 decimals.
double stockNeeded(const QList<Item> &lines, const Item &item, bool replaceQuantity);

} // namespace bill_rules
