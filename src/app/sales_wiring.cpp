/*
 * Creates the issuing routine, the work orders and the print dialogs once and bundles them, with a
 * scanner function, in a sales::Parts whose copies share them by pointer.
 */
#include "app/sales_wiring.h"

#include "core/localization/localization.h"
#include "core/services/article_sale.h"
#include "core/services/bill_issuing.h"
#include "core/services/order_utils.h"
#include "core/services/data_service.h"
#include "ui/screens/bill/print_flow_dialogs.h"
#include "ui/utils/barcode_decoding.h"
#include "ui/utils/pdf_print.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"

#include <QPointer>

namespace sales_wiring {
namespace {

// The automatic work order reports its own failure, so the plain print is enough here.
QCoro::Task<bool> printWorkOrderPdf(QByteArray pdf)
{
    const pdf_print::Outcome outcome = co_await pdf_print::printPdf(nullptr, std::move(pdf));
    // An outcome other than Printed becomes false, without its reason.
    co_return outcome == pdf_print::Outcome::Printed;
}

void openScanner(QWidget *context, std::function<void(QString)> onCode)
{
    BarcodeScannerPage::Options options;
    options.onScan = std::move(onCode);
    options.title = l10n::tr(QStringLiteral("scanBarcode"));
    options.formats = barcode::productFormats();
    BarcodeScannerPage::open(context, std::move(options));
}

} // namespace

sales::Parts build(DataService *state, QObject *owner, ScreenCatalogPtr screens)
{
    sales::Parts parts;
    parts.state = state;
    // owner deletes this object and the issuing routine, so copies of the parts must not use them
    // after owner is gone.
    auto *orders = new OrderUtils(state, nullptr, owner);
    orders->setPdfPrinter(&printWorkOrderPdf);
    parts.printing.issuing = new BillIssuing(state, nullptr, owner);
    parts.printing.orders = orders;
    // This is the last use of screens, so it is moved; copies of the parts share this one dialogs
    // object.
    parts.printing.dialogs = std::make_shared<WidgetPrintFlowDialogs>(std::move(screens));
    parts.scanner = &openScanner;
    return parts;
}

} // namespace sales_wiring
