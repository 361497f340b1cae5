// Helpers shared by the test executables.
#pragma once

#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"

#include <QString>

namespace testing_support {

// Reads JSON text and writes it back through our writer: the canonical text of a fixture.
QString canonical(const QString &jsonText);

// A bill line of one tax label, its total quantity × unit price.
Item billLine(const QString &name, double quantity, double unitPrice, const QString &label);

} // namespace testing_support
