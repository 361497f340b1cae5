// The action menu of a fiscal receipt's preview and its actions: a copy printed or
// e-mailed, the delivery note, saving the rendering, a refund, re-opening the receipt as a
// new bill (duplicate, a first or next advance, the final receipt), and the verification
// page. Every preview makes its own.
#pragma once

#include "core/models/invoice/invoice_result.h"
#include "core/rules/receipt_options.h"
#include "ui/widgets/transactions/journal_parts.h"

#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

class PreviewUtils
{
public:
    explicit PreviewUtils(JournalParts parts);

    // The entries in menu order, as key and translated label.
    QList<QPair<QString, QString>> previewOptions(const TransactionResponse &receipt, bool remote) const;

    // Runs an entry. refresh: runs after a copy (the journal that opened the preview reloads).
    QCoro::Task<> onMenuOptionSelected(QWidget *context, QString key, TransactionResponse receipt,
                                       std::function<void()> refresh);
    // The same on a copy of its own: for an action started and not awaited, whose starter
    // (a menu, a dialog) may be gone before it ends.
    static QCoro::Task<> run(PreviewUtils utils, QWidget *context, QString key, TransactionResponse receipt,
                             std::function<void()> refresh);

    // The verification host of the configuration ("VERIFICATION_HOST"), the real one when
    // it names none.
    static QString verificationHost();

private:
    QCoro::Task<> copy(QWidget *context, TransactionResponse receipt, std::optional<QString> email,
                       std::function<void()> refresh);
    void emailCopy(QWidget *context, TransactionResponse receipt, std::function<void()> refresh);
    static QCoro::Task<> emailedCopy(PreviewUtils utils, QWidget *context, TransactionResponse receipt,
                                     QString address, std::function<void()> refresh);
    QCoro::Task<> save(QWidget *context, TransactionResponse receipt);
    QCoro::Task<> refund(QWidget *context, TransactionResponse receipt);
    QCoro::Task<> reopen(QWidget *context, TransactionResponse receipt, std::optional<InvoiceType> type,
                         bool readOnly);
    QCoro::Task<> openVerification(QWidget *context, TransactionResponse receipt);
    QCoro::Task<> showDispatch(QWidget *context, TransactionResponse receipt);
    void openBillPanel(QWidget *context, bool clearOnClose);
    bool hasRight(const QString &key) const;

    JournalParts m_parts;
};

namespace delivery_note {
// Prints the note on the middleware's printer, or has it e-mailed; failures are alerted.
QCoro::Task<> print(QWidget *context, DataService *state, QString number);
void email(QWidget *context, DataService *state, QString number);
} // namespace delivery_note
