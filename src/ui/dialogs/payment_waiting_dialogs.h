// What the bill panel shows while the fiscal call waits for the card terminal or the
// instant-payment gateway, and the choice between the two IPS methods before an instant
// payment. The waiting dialogs keep no timers of their own beyond the re-open after a
// refused cancellation: the payment runs inside the fiscal call, and the print flow closes
// the dialog when that call returns.
#pragma once

#include "core/models/internal/ips_gateway_result.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

class QWidget;

// The method the cashier chose for an instant payment.
enum class IpsMethod { Skeniraj, Pokazi, Cancelled };

namespace payment_waiting {

// After the cashier refused to cancel, the waiting dialog comes back this much later.
inline constexpr int kReopenDelayMs = 600;

// The transaction's amount in the price format and " RSD"; "-" in place of an amount the
// reply does not carry.
QString amountText(const IpsGatewayResult &reply);

// The IPS method choice ("ipsMethodDialog"): confirm is IPS Skeniraj, the extra button IPS
// Pokaži, cancel ends the flow. Not dismissible.
QCoro::Task<IpsMethod> chooseIpsMethod(QWidget *context);

} // namespace payment_waiting

// One waiting payment: its dialog ("cardWaitingDialog" or "ipsWaitingDialog"), the cancel
// confirmation ("cardCancelConfirmDialog", "ipsCancelConfirmDialog") and the re-open after
// "no". "yes" asks the terminal (eftpos/cancel) or the gateway (zelp/cancel/<id>) to stop;
// the fiscal call still running then ends with what the middleware reports.
//
// Lives with the context (the bill panel); closing it or finishing it closes exactly the
// dialogs it opened, never whatever is on top.
class PaymentWaiting : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Card, Ips };

    static PaymentWaiting *openCard(QWidget *context);
    // pokazi: the buyer showed a code (no QR code here, only progress).
    static PaymentWaiting *openIps(QWidget *context, IpsGatewayResult reply, bool pokazi);
    ~PaymentWaiting() override;

    // The fiscal call has returned: closes what is still open, drops a pending re-open and
    // deletes itself later.
    void finish();

    Kind kind() const { return m_kind; }
    // The cashier confirmed the cancellation.
    bool isCancelled() const { return m_cancelled; }
    // The dialog on screen now (the waiting dialog or its cancel confirmation); none while
    // a re-open is pending or after the end.
    QDialog *openDialog() const { return m_dialog; }
    bool isReopenPending() const { return m_reopen.isActive(); }

Q_SIGNALS:
    void cancelConfirmed();

private:
    PaymentWaiting(QWidget *context, Kind kind, IpsGatewayResult reply, bool pokazi);

    void showWaiting();
    void askCancel();
    void confirmCancel();
    void show(QDialog *dialog, const char *what);
    void closeOpen();

    QPointer<QWidget> m_context;
    Kind m_kind;
    IpsGatewayResult m_reply;
    bool m_pokazi = false;
    QPointer<QDialog> m_dialog;
    QTimer m_reopen;
    bool m_cancelled = false;
    bool m_finished = false;
};
