// What the bill panel's header facts and totals show, worked out from the bill alone.
#pragma once

#include "core/models/invoice/item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bill_totals {

// The parameter of the discount note beside the total ("10", "12,50"): only while the
// default discount is above 0 and every line carries exactly it.
std::optional<QString> discountNote(double defaultDiscount, const QList<Item> &lines);

// The distinct promotion names of the lines, in order of first appearance.
QStringList promotionNames(const QList<Item> &lines);

} // namespace bill_totals
