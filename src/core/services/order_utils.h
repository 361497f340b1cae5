// Kitchen and bar work orders from the lines of the current bill, rendered and printed by
// the middleware. The whole bill or, in the "changesOnly" mode, what was added since the
// last work order of the same table position (DataService keeps that record per position).
//
// The bill panel awaits autoPrintOrder after a receipt issued with result 1, before it
// closes the table position; the order dialog builds its own request from getOrderItems
// and newOrderRequest and sends it with sendOrder.
#pragma once

#include "core/models/internal/order_request.h"
#include "core/models/invoice/item.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class DataService;
class UiBridge;

class OrderUtils : public QObject
{
    Q_OBJECT

public:
    // Prints bytes (raw data on the cloud USB printer, a PDF document through the system's
    // print dialog); true when printed.
    using Printer = std::function<QCoro::Task<bool>(QByteArray bytes)>;

    explicit OrderUtils(DataService *data, UiBridge *ui = nullptr, QObject *parent = nullptr);

    // Without them a work order for the cloud printers fails (a warning toast).
    void setRawPrinter(Printer printer) { m_rawPrinter = std::move(printer); }
    void setPdfPrinter(Printer printer) { m_pdfPrinter = std::move(printer); }

    // Lines grouped by Item::uniqueId in the order of their first line, each group a copy
    // of its first line with the group's quantity, summed and brought to 3 decimals.
    static QList<Item> groupByUniqueId(const QList<Item> &lines);
    // The first PDF of the reply, decoded; none without one.
    static std::optional<QByteArray> getOrderPdf(const OrderResponse &response);

    // The lines to put on a work order now: all groups, or in "changesOnly" mode with a
    // record for the selected position only what grew since, by how much.
    QList<Item> getOrderItems() const;
    // print (outside cloud mode), cashier, image format of the cloud printer, position name.
    OrderRequest newOrderRequest() const;
    // Sends the request; in "changesOnly" mode a sent order records the whole bill as sent
    // for the selected position. None when the middleware did not take it.
    QCoro::Task<std::optional<OrderResponse>> sendOrder(OrderRequest request);
    // Prints the reply's images of the cloud USB printer's type, "receiptsDelay" seconds
    // apart; false at the first that does not print.
    QCoro::Task<bool> printOrderOnCloudUsb(OrderResponse response);

    // After a receipt: the work order of a Normal sale, or the refund order of a Normal
    // refund, when "autoPrintOrderAfterFiscal" is on. Never fails: a failure is a warning
    // toast.
    QCoro::Task<> autoPrintOrder();
    bool isAutoPrintOrderApplicable() const;
    bool isAutoPrintRefundOrderApplicable() const;

private:
    QCoro::Task<> printOrder(OrderRequest request, bool record);
    QCoro::Task<> printRefundOrder();
    void toastFailure();

    QPointer<DataService> m_data;
    UiBridge *m_ui = nullptr;
    Printer m_rawPrinter;
    Printer m_pdfPrinter;
};
