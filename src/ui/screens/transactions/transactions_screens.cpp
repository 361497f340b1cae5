/*
 * Registers a factory that builds the transactions page on demand.
 */
#include "ui/screens/transactions/transactions_screens.h"

#include "ui/screens/screen_factories.h"
#include "ui/screens/transactions/transactions_screen.h"
#include "core/middleware/ws_utils.h"

#include <QPointer>

void registerTransactionsScreens(ScreenCatalog &catalog, JournalParts parts, WsUtils *ws)
{
    // The factory keeps a QPointer, so a page built after the counters are destroyed gets null and
    // shows no badges.
    QPointer<WsUtils> counters(ws);
    catalog.add(screens::kTransactions, [parts, counters](const ScreenArgs &args) -> QWidget * {
        return new Transactions(parts, args.ownBottomBarIndex >= 0, counters);
    });
}
