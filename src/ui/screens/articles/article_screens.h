// The catalogue's pages: the article list ("articles"), the article form's page and its bare
// form for the pane ("articleForm"), and the category list and the stock editor that the
// article settings open.
#pragma once

#include "core/rules/stock_rules.h"

class DataService;
class QWidget;
class ScreenCatalog;

void registerArticleScreens(ScreenCatalog &catalog, DataService *state);

namespace articles_menu {

// The category list (managing) on a sheet, or in the pane on the large layout.
void openCategories(QWidget *context, DataService *state);
// The stock editor in one of its modes, the same way.
void openStockEditor(QWidget *context, DataService *state, stock_rules::Mode mode);

} // namespace articles_menu
