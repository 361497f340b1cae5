// The route table: every route name of the program and the page it builds, and the shell
// route "" with its menu argument.
#pragma once

#include "ui/layouts/navigator.h"
#include "ui/screens/sales/sales_parts.h"
#include "ui/screens/screen_factories.h"

#include <QList>
#include <QStringList>

namespace routes {

// The named routes, in table order; their pages come from the catalog (plain pages without).
QList<Navigator::Route> table(const ScreenCatalogPtr &catalog = {});
QStringList names();
// The shell: "" with the argument "selectedIndex" (an integer, or absent for menu 0).
// Throws std::invalid_argument for another name or a menu that is not an integer. The sales
// menu is built with the parts (without a state it shows its plain page).
QWidget *buildShell(const QString &name, const QVariantMap &arguments, const sales::Parts &sales = {},
                    const ScreenCatalogPtr &catalog = {});
// Installs the table and the shell route on a navigator.
void install(Navigator *navigator, ScreenCatalogPtr catalog = {}, sales::Parts sales = {});

} // namespace routes
