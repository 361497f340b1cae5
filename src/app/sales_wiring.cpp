#include "app/sales_wiring.h"

#include "core/localization/localization.h"
#include "core/services/article_sale.h"
#include "core/services/bill_issuing.h"
#include "core/services/order_utils.h"
#include "core/services/data_service.h"
#include "core/services/tile_sale.h"
#include "ui/screens/bill/print_flow_dialogs.h"
#include "ui/screens/tiles/most_common.h"
#include "ui/screens/tiles/tile_edit_mode.h"
#include "ui/utils/barcode_decoding.h"
#include "ui/utils/pdf_print.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"
#include "ui/widgets/primitives/shortcut_size_slider.h"

#include <QPointer>

namespace sales_wiring {
namespace {

// The automatic work order reports its own failure, so the plain print is enough here.
QCoro::Task<bool> printWorkOrderPdf(QByteArray pdf)
{
    const pdf_print::Outcome outcome = co_await pdf_print::printPdf(nullptr, std::move(pdf));
    co_return outcome == pdf_print::Outcome::Printed;
}

// A tile's article: the variant choice first, then the sale with the tile's quantity.
QCoro::Task<bool> sellTile(Article article, double quantity, QString)
{
    article_sale::SaleEntry entry;
    entry.source = article_sale::SaleSource::Tile;
    entry.quantity = quantity;
    const std::optional<article_sale::AddResult> result =
        co_await article_sale::sellResolved(nullptr, std::move(article), entry);
    co_return result && *result == article_sale::AddResult::Added;
}

void openScanner(QWidget *context, std::function<void(QString)> onCode)
{
    BarcodeScannerPage::Options options;
    options.onScan = std::move(onCode);
    options.title = l10n::tr(QStringLiteral("scanBarcode"));
    options.formats = barcode::productFormats();
    BarcodeScannerPage::open(context, std::move(options));
}

// The grid's toolbar: the size slider with edit mode, the names and side-panel buttons and
// the categories-as-tiles tools, driving the grid.
QWidget *tileToolbar(MostCommon *grid)
{
    const QPointer<MostCommon> target(grid);
    ShortcutSizeSlider::editMode = tiles::shortcutEditMode();
    ShortcutSizeSlider::Options options;
    options.size = grid->tileSize();
    options.availableWidth = grid->width();
    options.showCategoriesButton = true;
    options.sidePanelShown = grid->kioskMode();
    options.onSizeChanged = [target](double size) {
        if (target)
            target->setTileSize(size);
    };
    options.onRefresh = [target] {
        if (target)
            target->refresh();
    };
    options.onEditModeChanged = [target](bool on) {
        tiles::setShortcutEditMode(on);
        if (target)
            target->setEditing(on);
    };
    options.onSidePanelToggle = [target](bool shown) {
        if (target)
            target->setKioskMode(shown);
    };
    auto *bar = new ShortcutSizeSlider(std::move(options));
    QObject::connect(grid, &MostCommon::stateChanged, bar, [target, bar] {
        if (!target)
            return;
        bar->setSidePanelShown(target->kioskMode());
        bar->setAvailableWidth(target->width());
    });
    return bar;
}

} // namespace

sales::Parts build(DataService *state, QObject *owner)
{
    sales::Parts parts;
    parts.state = state;
    auto *orders = new OrderUtils(state, nullptr, owner);
    orders->setPdfPrinter(&printWorkOrderPdf);
    parts.printing.issuing = new BillIssuing(state, nullptr, owner);
    parts.printing.orders = orders;
    parts.printing.dialogs = std::make_shared<WidgetPrintFlowDialogs>();
    parts.scanner = &openScanner;
    return parts;
}

void install()
{
    tile_sale::setSellArticle(&sellTile);
    MostCommon::setToolbarFactory(&tileToolbar);
    sales::setTileGridFactory([](QWidget *parent) -> QWidget * { return new MostCommon(parent); });
}

} // namespace sales_wiring
