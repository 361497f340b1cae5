// The pickers of the report parameters: a category of the tree and an article of the
// catalogue, each on a sheet that closes when something is picked. The forms open them
// only through these, so a new picker needs one change here.
#pragma once

#include "core/models/article.h"
#include "core/models/category.h"

#include <functional>

class DataService;
class QWidget;

namespace report_pickers {

// The sheet's page is returned, for tests; the callback runs once, then the sheet closes.
QWidget *openCategoryPicker(QWidget *context, DataService *state,
                            std::function<void(const Category &)> onPicked);
QWidget *openArticlePicker(QWidget *context, DataService *state,
                           std::function<void(const Article &)> onPicked);

} // namespace report_pickers
