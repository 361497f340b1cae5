// The transactions screen in the catalog, with the parts its journal acts through.
#pragma once

#include "ui/widgets/transactions/journal_parts.h"

class ScreenCatalog;
class WsUtils;

// ws: the pushed unread counters the e-document tabs show.
void registerTransactionsScreens(ScreenCatalog &catalog, JournalParts parts, WsUtils *ws = nullptr);
