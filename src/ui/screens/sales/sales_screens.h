// The sales menu's pages: the narrow home page and the medium and large host.
#pragma once

#include <QString>

class QWidget;
struct ScreenArgs;

namespace sales {
// The page of screens::kHomePage or screens::kStandardLayout; nullptr for another name.
QWidget *createSalesPage(const QString &screen, const ScreenArgs &args);
} // namespace sales
