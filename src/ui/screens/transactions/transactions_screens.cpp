#include "ui/screens/transactions/transactions_screens.h"

#include "ui/screens/screen_factories.h"
#include "ui/screens/transactions/transactions_screen.h"

void registerTransactionsScreens(ScreenCatalog &catalog, JournalParts parts)
{
    catalog.add(screens::kTransactions, [parts](const ScreenArgs &args) -> QWidget * {
        return new Transactions(parts, args.ownBottomBarIndex >= 0);
    });
}
