// The signed-in cashiers the settings tests use.
#pragma once

#include "core/models/auth/cashier.h"

namespace test_cashiers {

// An administrator with the default rights.
inline Cashier admin()
{
    Cashier c;
    c.id = 1;
    c.name = QStringLiteral("Марко Петровић");
    c.isAdmin = true;
    c.accessRights = Cashier::getDefaultAccessRights();
    return c;
}

} // namespace test_cashiers
