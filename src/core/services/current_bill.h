// The bill being rung up: its lines and payments, the advance it continues or closes, the
// e-invoice being prepared and the bill's own flags.
//
// Every change of the lines emits exactly the matching line signals, so a table view can
// follow in place: lineAboutToBeInserted(row) and lineInserted(row) around a line put at
// row, lineChanged(row) after the line at row changed, lineAboutToBeRemoved(row) and
// lineRemoved(row) around the line at row going, billReset() after the whole bill was
// replaced or reset; between "about to" and its pair the lines are still the old ones.
// eInvoiceModeChanged() when the e-invoice mode turns, which changes how every line is
// named. paymentsChanged() follows every change of the payment list. These signals are the
// only ones this part emits; DataService::changed() stays the coarse one.
#pragma once

#include "core/models/e_invoice/e_invoice.h"
#include "core/models/invoice/advance_paid.h"
#include "core/models/invoice/invoice.h"
#include "core/models/invoice/invoice_result.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class CurrentBill : public QObject
{
    Q_OBJECT

public:
    using AdvancePaidMap = ::AdvancePaidMap;

    explicit CurrentBill(QObject *parent = nullptr);

    // Also the invoice request sent to the fiscal processor.
    const Invoice &invoice() const { return m_invoice; }
    const QList<Item> &lines() const { return m_invoice.items; }
    const QList<Payment> &payments() const { return m_invoice.payment; }

    // ---- the whole bill ----

    // The bill becomes this one (lines and payments included). billReset(), then
    // paymentsChanged(). What belonged to the bill it replaces goes with it: the pending
    // fiscal result.
    void replace(Invoice invoice);

    // ---- lines ----

    // Puts the line at row (0 <= row <= size). lineInserted(row).
    void insertLine(qsizetype row, Item line);
    void appendLine(Item line) { insertLine(m_invoice.items.size(), std::move(line)); }
    // The line at row becomes this one. lineChanged(row).
    void setLine(qsizetype row, Item line);
    // Takes the line at row out. lineRemoved(row).
    Item takeLine(qsizetype row);
    // Moves the line at row to the top: lineRemoved(row), then lineInserted(0); nothing
    // for row 0.
    void moveLineToTop(qsizetype row);
    // The lines become these. billReset() when there were lines before or after.
    void setLines(QList<Item> lines);

    // ---- payments ----

    // The payments become these, in order. paymentsChanged().
    void setPayments(QList<Payment> payments);

    // ---- the bill's header (none of these emits) ----

    void setCashierName(std::optional<QString> name);
    void setInvoiceType(InvoiceType type);
    void setTransactionType(TransactionType type);

    // ---- the bill's flags and the advance (none of these emits) ----

    // The bill may not be changed: the journal made it so, or its receipt may have been
    // signed (DataService holds the unconfirmed request and locks it).
    bool readOnly() const { return m_readOnly || m_locked; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    // The bill closes an advance (final receipt).
    bool finalInvoice() const { return m_finalInvoice; }
    void setFinalInvoice(bool final) { m_finalInvoice = final; }
    // {"advanceRemainingAmount", "advanceRemainingByTax"} of the advance being continued.
    const std::optional<Json> &advanceRemaining() const { return m_advanceRemaining; }
    void setAdvanceRemaining(std::optional<Json> remaining) { m_advanceRemaining = std::move(remaining); }
    const std::optional<AdvancePaidMap> &advancePaidMap() const { return m_advancePaidMap; }
    void setAdvancePaidMap(std::optional<AdvancePaidMap> map) { m_advancePaidMap = std::move(map); }
    // The advance amount split by tax label.
    const std::optional<QList<AdvancePayment>> &advancePayments() const { return m_advancePayments; }
    void setAdvancePayments(std::optional<QList<AdvancePayment>> parts) { m_advancePayments = std::move(parts); }
    // The last advance receipt referred to.
    const std::optional<QString> &advanceLastInvoiceNumber() const { return m_advanceLastInvoiceNumber; }
    const std::optional<Timestamp> &advanceLastInvoiceDateTime() const { return m_advanceLastInvoiceDateTime; }
    void setAdvanceLastInvoice(std::optional<QString> number, std::optional<Timestamp> dateTime);
    // Whole-bill discount percentage given to every new line.
    double defaultDiscount() const { return m_defaultDiscount; }
    void setDefaultDiscount(double percent) { m_defaultDiscount = percent; }
    // Free note of the bill, sent with the issuing request.
    const QString &note() const { return m_note; }
    void setNote(QString note) { m_note = std::move(note); }
    // A fiscal result that came back inside an error reply; sent again with the next request.
    const std::optional<InvoiceResult> &pendingInvoiceResult() const { return m_pendingInvoiceResult; }
    void setPendingInvoiceResult(std::optional<InvoiceResult> result) { m_pendingInvoiceResult = std::move(result); }
    // The instant-payment data of a proforma; completed while the bill is issued.
    void setNbsIpsQrCodeData(std::optional<NbsIpsQrCodeData> data) { m_invoice.nbsIpsQrCodeData = std::move(data); }
    // The address the receipt is e-mailed to instead of printed; none prints it.
    void setEmail(std::optional<QString> email) { m_invoice.email = std::move(email); }
    // The bill is being prepared as an e-invoice (lines need a tax category).
    bool eInvoiceMode() const { return m_eInvoiceMode; }
    void setEInvoiceMode(bool on);
    // The e-invoice being prepared.
    const std::optional<EInvoice> &eInvoice() const { return m_eInvoice; }
    void setEInvoice(std::optional<EInvoice> draft) { m_eInvoice = std::move(draft); }
    // Forgets the advance, the discount, the note, the pending result, the e-invoice draft
    // and the flags.
    void clearExtras();

    // ---- the invoice details of the bill's header (none of these emits) ----

    void setReferentDocument(std::optional<QString> number, std::optional<Timestamp> dateTime);
    void setBuyerIds(std::optional<QString> buyerId, std::optional<QString> costCenterId);
    void setDateAndTimeOfIssue(std::optional<Timestamp> dateTime);
    void setIpsQrCodeData(std::optional<NbsIpsQrCodeData> data);

Q_SIGNALS:
    void lineAboutToBeInserted(int row);
    void lineInserted(int row);
    void lineChanged(int row);
    void lineAboutToBeRemoved(int row);
    void lineRemoved(int row);
    void eInvoiceModeChanged();
    void billReset();
    void paymentsChanged();

private:
    Invoice m_invoice = Invoice::newBill();
    bool m_readOnly = false;
    bool m_locked = false;
    bool m_finalInvoice = false;
    std::optional<Json> m_advanceRemaining;
    std::optional<AdvancePaidMap> m_advancePaidMap;
    std::optional<QList<AdvancePayment>> m_advancePayments;
    std::optional<QString> m_advanceLastInvoiceNumber;
    std::optional<Timestamp> m_advanceLastInvoiceDateTime;
    double m_defaultDiscount = 0;
    QString m_note;
    std::optional<InvoiceResult> m_pendingInvoiceResult;
    bool m_eInvoiceMode = false;
    std::optional<EInvoice> m_eInvoice;
};
