#include "app/sales_wiring.h"

#include "core/localization/localization.h"
#include "core/services/article_sale.h"
#include "core/services/bill_issuing.h"
#include "core/services/order_utils.h"
#include "core/services/data_service.h"
#include "ui/dialogs/email_dialog.h"
#include "ui/screens/bill/bill_panel.h"
#include "ui/screens/bill/print_flow.h"
#include "ui/screens/bill/print_flow_dialogs.h"
#include "ui/screens/horeca/horeca_button.h"
#include "ui/screens/horeca/horeca_positions.h"
#include "ui/screens/sales/sales_hooks.h"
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
    co_return outcome == pdf_print::Outcome::Printed;
}

// The screens hand over the article they resolved and the values typed for the line; the
// sale rules (rights, price lock, sellability, keypad bookkeeping) decide.
QCoro::Task<bool> addUnderTheRules(Article article, sales::PendingValues pending, sales::AddSource)
{
    DataService *data = DataService::instance();
    const article_sale::AddResult result = article_sale::addArticle(
        *data, article, pending.discount, pending.price.value_or(article.price), pending.quantity);
    co_return result == article_sale::AddResult::Handed;
}

void openScanner(QWidget *context, std::function<void(QString)> onCode)
{
    BarcodeScannerPage::Options options;
    options.onScan = std::move(onCode);
    options.title = l10n::tr(QStringLiteral("scanBarcode"));
    options.formats = barcode::productFormats();
    BarcodeScannerPage::open(context, std::move(options));
}

// One issuing routine (and one work-order printer) per application state, shared by every
// bill panel, so that two panels never send a receipt at once.
PrintFlow::Parts printFlowParts()
{
    static QPointer<DataService> issuingFor;
    static QPointer<BillIssuing> issuing;
    static QPointer<OrderUtils> orders;
    static const std::shared_ptr<PrintFlowDialogs> dialogs = std::make_shared<WidgetPrintFlowDialogs>();
    DataService *data = DataService::instance();
    if (issuingFor != data || !issuing || !orders) {
        issuingFor = data;
        issuing = new BillIssuing(data, nullptr, data);
        orders = new OrderUtils(data, nullptr, data);
        orders->setPdfPrinter(&printWorkOrderPdf);
    }
    return {issuing, orders, dialogs};
}

} // namespace

void install()
{
    bill_panel::setActionsFactory([](QWidget *panel, bool embedded) -> BillActions * {
        return new PrintFlow(panel, embedded, printFlowParts());
    });
    // The e-mailed receipt asks only for the address: no formats, no attachments.
    print_flow::setEmailAsker([](QWidget *context, std::function<void(QString)> onConfirm) -> QWidget * {
        EmailDialog::Options options;
        options.onConfirm = [onConfirm = std::move(onConfirm)](QString address, std::optional<QString>) {
            onConfirm(std::move(address));
        };
        return EmailDialog::open(context, std::move(options));
    });
    sales::setAddArticle(&addUnderTheRules);
    sales::setScannerOpener(&openScanner);
    sales::setBillPanelFactory(&BillPanel::create);
    sales::setBillSheetFactory(&BillPanel::createSheet);
    sales::setPositionsFactory(
        [](QWidget *parent) -> QWidget * { return new HorecaPositions(*DataService::instance(), false, parent); });
    sales::setHorecaButtonFactory([](QWidget *parent) -> QWidget * {
        return new HorecaButton(*DataService::instance(), 56, std::nullopt, true, parent);
    });
}

} // namespace sales_wiring
