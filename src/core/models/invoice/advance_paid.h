// What earlier advance receipts paid, as the final receipt carries it: {"advancePaid",
// "advanceTax"}, each a value or none.
#pragma once

#include <QMap>
#include <QString>

#include <optional>

using AdvancePaidMap = QMap<QString, std::optional<double>>;
