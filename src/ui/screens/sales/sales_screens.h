// The sales menu's pages: the narrow home page and the medium and large host.
#pragma once

#include "ui/screens/sales/sales_parts.h"

#include <QString>

class QWidget;

namespace sales {
// The page of screens::kHomePage or screens::kStandardLayout built with the parts; nullptr
// for another name.
QWidget *createSalesPage(const QString &screen, const Parts &parts);
} // namespace sales
