// The transactions screen in the catalog, with the parts its journal acts through.
#pragma once

#include "ui/widgets/transactions/journal_parts.h"

class ScreenCatalog;

void registerTransactionsScreens(ScreenCatalog &catalog, JournalParts parts);
