// Helpers shared by the test executables.
#pragma once

#include "models/json_rules.h"

#include <QString>

namespace testing_support {

// Reads JSON text and writes it back through our writer: the canonical text of a fixture.
QString canonical(const QString &jsonText);

} // namespace testing_support
