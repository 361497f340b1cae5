// The road from the bill panel's main button to an issued fiscal receipt: the checks in
// their order, the questions put to the cashier, the card-terminal and instant-payment
// steps, the issuing routine and what the panel does with its outcome.
//
// The flow belongs to its panel: when the panel goes, the flow stops at its next step and
// changes nothing more. Every dialog it opens goes through PrintFlowDialogs; toasts and
// alerts through the UI bridge.
#pragma once

#include "core/services/bill_issuing.h"
#include "core/services/order_utils.h"
#include "ui/screens/bill/bill_actions.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class PrintFlowDialogs;
class QWidget;

class PrintFlow : public BillActions
{
    Q_OBJECT
public:
    struct Parts
    {
        // One issuing routine for the whole program, so that no two panels send at once.
        QPointer<BillIssuing> issuing;
        // The work orders printed after a receipt; none prints none.
        QPointer<OrderUtils> orders;
        std::shared_ptr<PrintFlowDialogs> dialogs;
    };

    // panel: the bill panel (also the parent). embedded: it sits in a layout slot;
    // otherwise it is a modal sheet that closes itself after a receipt.
    PrintFlow(QWidget *panel, bool embedded, Parts parts);

    void printPressed(bool printMode) override;
    void sendAsEmail() override;
    bool isRunning() const override { return m_running > 0; }

private:
    class Running;

    QCoro::Task<> pressed(bool printMode);
    QCoro::Task<> emailConfirmed(QString address);
    // The checks before anything is paid: the amount limit, the version gate, the clock
    // warning, the advance split and the change rule.
    QCoro::Task<> checkAndIssue();
    QCoro::Task<bool> confirmDateTimeMismatchOrFiscalize();
    // The issuing plan: the payment dialog for a bill paid too little, the IPS method.
    QCoro::Task<> choosePayment();
    // IPS Pokaži: the buyer's code read by the camera, then payAndIssue.
    void scanBuyersCode(issuing::Plan plan);
    // The payment the plan names (the gateway's, or the terminal's waiting dialog), the
    // fiscal call and what the panel does with its outcome.
    QCoro::Task<> payAndIssue(issuing::Plan plan, std::optional<QString> ipsPokaziData);
    // A press while an earlier request of the bill has no known outcome.
    QCoro::Task<> settleUnconfirmed();
    // The fiscal call with its follow-ups, the waiting dialog (if any) closed as soon as the
    // request is answered.
    QCoro::Task<issuing::Result> issueWhileWaiting(std::optional<QString> zelpTransactionId,
                                                   QPointer<QObject> waiting);
    void handleOutcome(issuing::Result code, bool closedAdvance, bool emailed);

    void askEmail();
    // Continues in a task of its own (a dialog's callback): afterAdvance or a scanned code.
    void continueWith(QCoro::Task<> task, QString what);
    void setRunning(bool entering);

    QPointer<QWidget> m_panel;
    bool m_embedded = false;
    Parts m_parts;
    QPointer<QWidget> m_emailDialog;
    int m_running = 0;
};
