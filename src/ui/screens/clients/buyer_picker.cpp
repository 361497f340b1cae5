/*
 * Builds the picker sheet and wires its two tabs to the caller's answers. Both tabs follow one
 * path: a choice arrives, the sheet around the page is dismissed, then the matching callback runs.
 * The callbacks are copied out of the answers because the tabs outlive this call. The opening is
 * not awaited, so the page is returned while the sheet is still up.
 */
#include "ui/screens/clients/buyer_picker.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/screens/clients/clients_list.h"
#include "ui/screens/clients/companies_search.h"

#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace clients {

namespace {

void closeSheetOf(QWidget *page)
{
    if (ModalLayer *layer = page ? ModalLayer::enclosing(page) : nullptr)
        layer->dismiss();
}

} // namespace

QWidget *showBuyerPicker(QWidget *context, DataService *state, PickerAnswers answers)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("buyerPicker"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QTabWidget(page);
    tabs->setObjectName(QStringLiteral("buyerPickerTabs"));
    column->addWidget(tabs);
    // A guarded pointer, as a choice may arrive after the page is gone; closeSheetOf then gets
    // null and does nothing.
    const QPointer<QWidget> sheet(page);

    ClientsList::Options list;
    list.isPicker = true;
    const auto onClient = answers.onClient;
    // Dismissal comes before the callback, so a sheet the caller opens in its answer is not the
    // one closed here.
    const auto pickClient = [sheet, onClient](const Client &client) {
        closeSheetOf(sheet);
        if (onClient)
            onClient(client);
    };
    list.onSelected = pickClient;
    list.onAdded = pickClient;
    tabs->addTab(new ClientsList(state, std::move(list)), l10n::tr(QStringLiteral("clients")));

    CompaniesSearch::Options search;
    search.showAdd = true;
    const auto onCompany = answers.onCompany;
    search.onSelected = [sheet, onCompany](const CompanySearch &company, QWidget *) {
        closeSheetOf(sheet);
        if (onCompany)
            onCompany(company);
    };
    tabs->addTab(new CompaniesSearch(state, std::move(search)), l10n::tr(QStringLiteral("companies")));

    MyModalOptions options;
    options.asModalOnLarge = true;
    options.isScrollable = false;
    async::startDetached(myModal(context, page, std::move(options)), QStringLiteral("buyer picker"));
    return page;
}

} // namespace clients
