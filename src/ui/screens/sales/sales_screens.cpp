/*
 * Chooses a sales page by its screen name and creates it without passing a parent, so the caller
 * has to take ownership.
 */
#include "ui/screens/sales/sales_screens.h"

#include "ui/screens/sales/home_page.h"
#include "ui/screens/sales/standard_layout.h"
#include "ui/screens/screen_factories.h"

namespace sales {

QWidget *createSalesPage(const QString &screen, const Parts &parts)
{
    if (screen == screens::kHomePage)
        return new HomePage(parts);
    if (screen == screens::kStandardLayout)
        return new StandardLayout(parts);
    return nullptr;
}

} // namespace sales
