/*
 * Puts a category list or an article list on a modal sheet and passes the pick to the caller. The
 * list takes its options on construction, yet the callback in them has to close the sheet around
 * that same list. A shared holder, empty at first and filled right after construction, bridges
 * this gap.
 */
#include "ui/screens/reports/report_pickers.h"

#include "core/platform/async_utils.h"
#include "ui/dialogs/my_modal.h"
#include "ui/screens/reports/report_utils.h"
#include "ui/screens/sales/articles_list.h"
#include "ui/widgets/articles/categories_list.h"

#include <QPointer>

namespace report_pickers {

namespace {

// The modal is started without waiting for it, so the openers can return the page while the sheet
// is still up.
void openSheet(QWidget *context, QWidget *page)
{
    MyModalOptions options;
    options.asModalOnLarge = true;
    options.isScrollable = false;
    async::startDetached(myModal(context, page, options), QStringLiteral("Report picker"));
}

} // namespace

QWidget *openCategoryPicker(QWidget *context, DataService *state,
                            std::function<void(const Category &)> onPicked)
{
    // The program's one category picker.
    auto holder = std::make_shared<QPointer<QWidget>>();
    CategoriesList::Options options;
    options.selectOnly = true;
    // The caller hears of the pick first, then the sheet closes. If the callback has already led
    // to the list's deletion, the guarded pointer is null and closeHolder does nothing.
    options.onSelected = [holder, onPicked](const Category &category) {
        if (onPicked)
            onPicked(category);
        report_output::closeHolder(*holder);
    };
    auto *picker = new CategoriesList(state, std::move(options));
    *holder = picker;
    openSheet(context, picker);
    return picker;
}

QWidget *openArticlePicker(QWidget *context, DataService *state,
                           std::function<void(const Article &)> onPicked)
{
    ArticlesList::Options options;
    auto holder = std::make_shared<QPointer<QWidget>>();
    // The holder is captured as a shared pointer because it is still empty here; a plain copy of
    // the guarded pointer would stay null.
    options.onSelect = [holder, onPicked](const Article &article) {
        if (onPicked)
            onPicked(article);
        report_output::closeHolder(*holder);
    };
    options.forSale = true;
    auto *list = new ArticlesList(state, std::move(options));
    *holder = list;
    openSheet(context, list);
    return list;
}

} // namespace report_pickers
