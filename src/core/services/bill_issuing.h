// Issuing the bill being rung up: the printer check, the default payment, the local
// validation, the receipt image format, the instant-payment data of a proforma, the fiscal
// request and what its outcome means for the cashier, as one result code.
//
// One sale gives one receipt. Before the request leaves, the journal's newest entry is
// noted and the request is kept (DataService::holdUnconfirmedReceipt, in the preferences
// store). When no answer comes (a time-out, a connection lost on the way, a success reply
// that cannot be read) the middleware may have signed it all the same: a payment it holds
// on the card terminal or the gateway is stopped first, then the journal is asked, and
// only a newer entry holding the same bill counts as its receipt. Until the outcome is
// known the bill cannot be changed, cleared or replaced; every press asks the journal
// again and then sends the very same request under its first RequestId, which the
// middleware answers with the first one's result instead of signing twice.
//
// The bill panel and the fiscal journal's copy call it; they show a blocking overlay for the
// whole call and act on the result. Alerts go through the UI bridge and are awaited before
// the result comes back.
#pragma once

#include "core/models/api_request/error_response.h"
#include "core/models/internal/unconfirmed_receipt.h"
#include "core/models/invoice/invoice_result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class DataService;
class OrderUtils;
class UiBridge;

namespace issuing {

// What issuing the bill came to.
enum class Result : int {
    // Signed and completed: the caller prints work orders, closes the table position and
    // clears the bill.
    Issued = 1,
    // Signed, but not completed (the middleware's error carried the fiscal result, or the
    // cloud USB print failed): the caller clears the bill and shows its print-error dialog.
    NotCompleted = 0,
    // The security element's PIN or the virtual processor's PAC is missing: the caller
    // opens "cardPin".
    NeedsPin = -1,
    // The local validation refused the bill; its message has been shown.
    Invalid = -2,
    // Not issued, or its outcome not known yet (the bill is then kept read-only); the alert
    // has been shown.
    NotIssued = -3,
    // Another issuing is still running; this press did nothing.
    Busy = -4,
};

// How the bill is paid when it is issued.
enum class PaymentRoute {
    Plain,        // nothing waits for a payment
    CardTerminal, // a card payment: the middleware waits for the terminal
    Gateway,      // an instant payment through the gateway, started before the request
    NoIpsMethod,  // an instant payment the terminal allows no IPS method for
};

// What a press must hold before its request, worked out once.
struct Plan
{
    // A Normal or Training sale with payments that cover less than its total: the cashier
    // completes the payment first.
    bool paidTooLittle = false;
    PaymentRoute route = PaymentRoute::Plain;
    // The instant-payment methods the register can offer: the buyer scans the register's
    // code ("IPS Skeniraj"), or shows one that the register's camera reads ("IPS Pokaži").
    bool ipsScan = false;
    bool ipsShow = false;
    // A card route on a register whose payment terminal is switched on shows the
    // terminal's waiting dialog.
    bool showCardWaiting = false;
};

} // namespace issuing

class BillIssuing : public QObject
{
    Q_OBJECT

public:
    // Prints raw printer data on the cloud variant's USB receipt printer; true when printed.
    using RawPrinter = std::function<QCoro::Task<bool>(QByteArray bytes)>;

    // ui: the bridge alerts go to; none takes the installed one at each alert.
    explicit BillIssuing(DataService *data, UiBridge *ui = nullptr, QObject *parent = nullptr);

    // Without one, cloud USB printing fails (result kNotCompleted).
    void setRawPrinter(RawPrinter printer) { m_rawPrinter = std::move(printer); }

    // Issues DataService::currentInvoice. share: a receipt to be shared or e-mailed (no
    // printer check, nothing printed). zelpTransactionId: the instant-payment gateway's
    // transaction. While an earlier request of the bill has no known outcome, nothing new
    // is built: the held payment is stopped, the journal asked, and the same request sent
    // again. Never throws: every failure ends as an alert and kNotIssued.
    QCoro::Task<issuing::Result> printInvoice(std::optional<bool> share = std::nullopt,
                                  std::optional<QString> zelpTransactionId = std::nullopt);

    // The bill panel's issue button: printInvoice, then what becomes of the bill. Issued
    // (1): the work orders (when orders is given) from the bill just fiscalised, then the
    // table position is closed and a new bill started. Fiscalised but not completed (0): a
    // new bill. Every other result leaves the bill as it is. The panel goes on from the
    // result (a cloud PDF receipt, "cardPin", the logout after a receipt).
    QCoro::Task<issuing::Result> issueCurrentBill(std::optional<bool> share,
                                      std::optional<QString> zelpTransactionId,
                                      OrderUtils *orders);

    bool isRunning() const { return m_running; }

    // What this press must hold before its request: paid too little, the payment route and
    // the IPS methods (asked of the gateway once here). Never throws; asks nothing of the
    // cashier.
    QCoro::Task<issuing::Plan> plan();

    // The local checks of printInvoice without the request: the printer is ready (unless
    // nothing is printed here) and the bill passes the local fiscal rules. kIssued when
    // the bill may go; otherwise the alert has been shown and the code is the one
    // printInvoice would give. A payment that must not start for a bill that cannot be
    // sent (the instant-payment gateway) asks this first.
    QCoro::Task<issuing::Result> checkBeforeIssuing(std::optional<bool> share = std::nullopt);
    // Whether the last printInvoice sent its fiscal request; false while none ran.
    bool lastRequestSent() const { return m_requestSent; }
    // An earlier request of the bill has no known outcome (the bill is read-only).
    bool hasUnconfirmed() const;

    // A request left by a run that stopped while it was on its way (a crash, a power cut):
    // its payment is stopped, the journal asked, and the cashier told what became of that
    // bill: issued (the bill and its table are closed), or not known yet (the bill is shown
    // read-only until a press settles it). Run once, before the first sale; nothing is sent.
    QCoro::Task<> settleLeftOver();

Q_SIGNALS:
    void runningChanged(bool running);
    // The fiscal request has its answer (or has failed), before any alert about it: a
    // dialog waiting for the terminal or the gateway can go.
    void requestAnswered();

private:
    QCoro::Task<issuing::Result> issue(std::optional<bool> share, std::optional<QString> zelpTransactionId);
    // Sends the held request (again) under its RequestId and acts on the answer.
    QCoro::Task<issuing::Result> send(UnconfirmedReceipt request);
    // The held request got no answer (afterPress false) or the cashier pressed again
    // (true): stops its payment, asks the journal and, on a press, sends it again.
    QCoro::Task<issuing::Result> settle(bool afterPress);
    // Stops the payment the middleware holds the request for; true when nothing can sign
    // it behind the cashier's back any more. The held request notes it.
    QCoro::Task<bool> settleHeldPayment();
    QCoro::Task<> tellLeftOver();
    // Alerts and gives false when the receipt printer is not ready.
    QCoro::Task<bool> printerReady(bool shared);
    QCoro::Task<issuing::Result> issued(InvoiceResult result);
    QCoro::Task<issuing::Result> issuedAccordingToJournal(TransactionResponse entry);
    QCoro::Task<issuing::Result> failed(ErrorResponse error);
    QCoro::Task<bool> printOnUsb(InvoiceResult result);
    QCoro::Task<> alert(QString message, std::optional<QString> title = std::nullopt,
                        std::optional<QString> details = std::nullopt);
    void setRunning(bool running);

    QPointer<DataService> m_data;
    UiBridge *m_ui = nullptr;
    RawPrinter m_rawPrinter;
    bool m_running = false;
    bool m_requestSent = false;
};
