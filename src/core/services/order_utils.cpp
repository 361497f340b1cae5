/*
 * Builds work-order requests from the lines of the current bill, sends them to the middleware and,
 * for cloud printers, prints what the reply brings back. Automatic printing starts in
 * autoPrintOrder, which takes the sale or the refund path; both end in printOrder, where the
 * record flag chooses between sendOrder and a plain middleware call. The last-printed record held
 * by DataService links two orders: getOrderItems subtracts it and sendOrder replaces it, so the
 * items must be collected before the order is sent. Coroutines that use members after a wait hold
 * a QPointer to their own object and test it first.
 */
#include "core/services/order_utils.h"

#include "core/rules/order_selection.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/text/money.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/time_outs.h"

#include <QHash>
#include <QMap>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace mw = PosMwUtils;

namespace {

constexpr mw_settings::Integer kReceiptsDelay{"receiptsDelay"};
constexpr int kDefaultReceiptsDelaySeconds = 5;

bool changesOnly(const DataService &data)
{
    // Without preferences the answer is false, so the whole bill is ordered.
    return data.prefs() && pref::kOrderPrintMode.value(*data.prefs()) == u"changesOnly";
}

std::optional<qint64> selectedPositionId(const DataService &data)
{
    // Reading and saving the record both take their key from here, so they meet on the same entry;
    // with no position selected the key is none.
    return data.currentPosition() ? data.currentPosition()->id : std::nullopt;
}

// uniqueId -> the summed quantity of all lines of the bill.
QMap<QString, double> sentQuantities(const QList<Item> &lines)
{
    QMap<QString, double> sent;
    // Grouping has to come first because QMap::insert replaces an existing value: lines of 1 and 2
    // with the same id must be stored as 3, not as 2.
    for (const Item &group : OrderUtils::groupByUniqueId(lines))
        sent.insert(group.uniqueId(), group.quantity);
    return sent;
}

} // namespace

OrderUtils::OrderUtils(DataService *data, UiBridge *ui, QObject *parent)
    : QObject(parent), m_data(data), m_ui(ui)
{
}

QList<Item> OrderUtils::groupByUniqueId(const QList<Item> &lines)
{
    QList<Item> groups;
    QHash<QString, qsizetype> at;
    // Raw sums stay apart from the groups so that rounding happens once, at the end, and not at
    // each addition.
    QList<double> sums;
    for (const Item &line : lines) {
        const QString key = line.uniqueId();
        const auto found = at.constFind(key);
        if (found == at.constEnd()) {
            // The size before the append is the index the new group is about to get, so this must
            // precede the append.
            at.insert(key, groups.size());
            groups.append(line);
            sums.append(0.0 + line.quantity);
        } else {
            sums[*found] += line.quantity;
        }
    }
    // Removes binary residue from the sum: 0.1 + 0.2 is held as 0.30000000000000004 and comes out
    // as 0.3.
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups[i].quantity = bringToDecimals(sums[i], 3);
    return groups;
}


std::optional<QByteArray> OrderUtils::getOrderPdf(const OrderResponse &response)
{
    if (!response.imagesPdfBase64 || response.imagesPdfBase64->isEmpty())
        return std::nullopt;
    return QByteArray::fromBase64(response.imagesPdfBase64->first().toLatin1());
}

QList<Item> OrderUtils::getOrderItems() const
{
    if (!m_data)
        return {};
    const QList<Item> groups = groupByUniqueId(m_data->currentInvoice().items);
    if (!changesOnly(*m_data))
        return groups;
    const std::optional<QMap<QString, double>> sent
        = m_data->getLastPrintedOrder(selectedPositionId(*m_data));
    // With nothing recorded for the position there is nothing to subtract, so the whole bill goes
    // out.
    if (!sent)
        return groups;
    QList<Item> changes;
    for (const Item &group : groups) {
        // An id missing from the record counts as 0 sent. With 2 recorded and 5 on the bill the
        // difference is 3; rounding keeps residue from passing as a change, as 0.3 - 0.1 would
        // give 0.19999999999999998 and not 0.2.
        const double difference
            = bringToDecimals(group.quantity - sent->value(group.uniqueId(), 0.0), 3);
        // Groups that stayed equal or shrank are left out, and a line removed from the bill has no
        // group here to compare.
        if (difference > 0) {
            Item change = group;
            change.quantity = difference;
            changes.append(change);
        }
    }
    return changes;
}

OrderRequest OrderUtils::newOrderRequest() const
{
    OrderRequest request;
    // Without a state the request goes back with its default values.
    if (!m_data)
        return request;
    request.print = !DataService::isCloud();
    request.cashier = m_data->currentInvoice().cashier;
    if (m_data->device()->isCloudPdfPrinter())
        request.receiptImageFormat = QStringLiteral("Pdf");
    else if (m_data->device()->isCloudUsbPrinter())
        request.receiptImageFormat = m_data->device()->cloudUsbPrinterType();
    if (m_data->currentPosition())
        request.position = m_data->currentPosition()->name;
    return request;
}

QCoro::Task<std::optional<OrderResponse>> OrderUtils::sendOrder(OrderRequest request)
{
    const QPointer<OrderUtils> self(this);
    const std::optional<OrderResponse> response = co_await mw::printOrder(std::move(request));
    // The order matters: m_data is a member and may be read only once self is known to live. The
    // reply is still returned to the caller; only the recording is skipped.
    if (!self || !m_data || !response)
        co_return response;
    // Reached only with a reply, so an order that got none leaves the old record and its lines are
    // offered again next time.
    if (changesOnly(*m_data))
        m_data->saveLastPrintedOrder(selectedPositionId(*m_data),
                                     sentQuantities(m_data->currentInvoice().items));
    co_return response;
}

QCoro::Task<bool> OrderUtils::printOrderOnCloudUsb(OrderResponse response)
{
    const QPointer<OrderUtils> self(this);
    if (!m_data || !m_rawPrinter)
        co_return false;
    const QString type = m_data->device()->cloudUsbPrinterType();
    // A type other than the two named here uses the ESC/POS images.
    const std::optional<QStringList> images = type == u"Cpcl" ? response.imagesCpclBase64
        : type == u"StarGraphic"                             ? response.imagesStarGraphicBase64
                                                             : response.imagesEscPosBase64;
    // A reply without the list for this type fails, while a list that is present but empty prints
    // nothing and counts as printed.
    if (!images)
        co_return false;
    const qint64 delaySeconds
        = kReceiptsDelay.get(m_data->deviceSettings()).value_or(kDefaultReceiptsDelaySeconds);
    // The copy lives in the coroutine's frame, so the callable stays valid while it is awaited
    // even if this object goes or another printer is set.
    const Printer printer = m_rawPrinter;
    for (qsizetype i = 0; i < images->size(); ++i) {
        // The pause lies between images, not before the first: three images at the default of 5
        // seconds mean two pauses, 10 seconds before scaling.
        if (i > 0) {
            co_await QCoro::sleepFor(timeouts::scaled(std::chrono::seconds(delaySeconds)));
            if (!self)
                co_return false;
        }
        QByteArray bytes = QByteArray::fromBase64(images->at(i).toLatin1());
        const bool printed = co_await printer(std::move(bytes));
        if (!self || !printed)
            co_return false;
    }
    co_return true;
}

bool OrderUtils::isAutoPrintOrderApplicable() const
{
    if (!m_data || !m_data->prefs() || !pref::kAutoPrintOrderAfterFiscal.isOn(*m_data->prefs()))
        return false;
    const Invoice &bill = m_data->currentInvoice();
    return bill.invoiceType == InvoiceType::Normal && bill.transactionType == TransactionType::Sale;
}

bool OrderUtils::isAutoPrintRefundOrderApplicable() const
{
    if (!m_data || !m_data->prefs() || !pref::kAutoPrintOrderAfterFiscal.isOn(*m_data->prefs()))
        return false;
    const Invoice &bill = m_data->currentInvoice();
    return bill.invoiceType == InvoiceType::Normal
        && bill.transactionType == TransactionType::Refund;
}

QCoro::Task<> OrderUtils::autoPrintOrder()
{
    if (isAutoPrintOrderApplicable()) {
        OrderRequest request = newOrderRequest();
        // In "changesOnly" mode these are the grown quantities only; when nothing is added to the
        // request, printOrder ends without sending or warning.
        for (const Item &line : getOrderItems())
            order_selection::addToOrder(request, line, line.workOrderPrinter);
        co_await printOrder(std::move(request), true);
    } else if (isAutoPrintRefundOrderApplicable()) {
        co_await printRefundOrder();
    }
}

QCoro::Task<> OrderUtils::printRefundOrder()
{
    const QPointer<OrderUtils> self(this);
    OrderRequest request = newOrderRequest();
    // Fetched once per article: uuid -> its work-order printer (none when unknown).
    QHash<QString, std::optional<QString>> printers;
    // The groups are a copy, so the bill may change during the waits in the loop without
    // disturbing it. They come straight from the bill and not from getOrderItems, so a refund
    // order ignores "changesOnly" mode.
    const QList<Item> groups = groupByUniqueId(m_data->currentInvoice().items);
    for (const Item &line : groups) {
        std::optional<QString> printer = line.workOrderPrinter;
        // A printer set on the line itself wins; the article is looked up only when the line has
        // none and carries a uuid.
        if (!printer && line.articleUuid) {
            const QString uuid = *line.articleUuid;
            if (!printers.contains(uuid)) {
                std::optional<QString> fetched;
                try {
                    const std::optional<Article> article = co_await mw::getArticleByUuid(uuid);
                    if (article)
                        fetched = article->workOrderPrinter;
                } catch (const std::exception &error) {
                    HttpUtils::debugLog(QStringLiteral("printRefundOrder: ")
                                        + QString::fromUtf8(error.what()));
                }
                if (!self)
                    co_return;
                // A failed or empty lookup is stored too, as none, so that further groups of the
                // same article do not ask the middleware again.
                printers.insert(uuid, fetched);
            }
            printer = printers.value(uuid);
        }
        Item refund = line;
        // A refunded quantity of 2 goes on the work order as -2.
        refund.quantity = -line.quantity;
        order_selection::addToOrder(request, refund, printer);
    }
    // Refunds are not recorded as sent.
    co_await printOrder(std::move(request), false);
}

QCoro::Task<> OrderUtils::printOrder(OrderRequest request, bool record)
{
    const QPointer<OrderUtils> self(this);
    // An order with nothing for the kitchen or the bar is no failure: it ends here without a
    // toast.
    if (!request.articlesForKitchen && !request.articlesForBar)
        co_return;
    bool success = false;
    try {
        std::optional<OrderResponse> response;
        if (record)
            response = co_await sendOrder(request);
        else
            response = co_await mw::printOrder(request);
        // When the object or its state went during the wait the routine ends quietly, with no
        // toast.
        if (!self || !m_data)
            co_return;
        if (!response) {
            success = false;
        } else if (m_data->device()->isCloudUsbPrinter()) {
            OrderResponse rendered = *response;
            success = co_await printOrderOnCloudUsb(std::move(rendered));
        } else if (m_data->device()->isCloudPdfPrinter()) {
            const std::optional<QByteArray> pdf = getOrderPdf(*response);
            // Without a PDF in the reply or a PDF printer success stays false, which leads to the
            // warning.
            if (pdf && m_pdfPrinter) {
                const Printer printer = m_pdfPrinter;
                QByteArray bytes = *pdf;
                success = co_await printer(std::move(bytes));
            }
        } else {
            success = true; // the middleware prints it
        }
    } catch (const std::exception &error) {
        // A print that throws did not print.
        HttpUtils::debugLog(QStringLiteral("printOrder: ") + QString::fromUtf8(error.what()));
        success = false;
    }
    // The printing above may have outlived this object, and toastFailure reads a member.
    if (!self)
        co_return;
    if (!success)
        toastFailure();
}

void OrderUtils::toastFailure()
{
    // Falls back to the shared bridge; when there is none either, the failure shows no toast.
    UiBridge *ui = m_ui ? m_ui : UiBridge::instance();
    if (ui)
        ui->toast(l10n::tr(QStringLiteral("autoPrintOrderError")), UiBridge::ToastKind::Warning,
                  UiBridge::kDefaultToastMs);
}
