// A prepayment invoice entered by hand for a final e-invoice: its number, issue date and
// whether it was issued outside the national e-invoice system. Also asks for the issue
// date alone of an invoice found without one (the number is then given and fixed).
#pragma once

#include "core/rules/e_invoice_prepayments.h"
#include "ui/dialogs/kit_dialog.h"

#include <qcoro/qcorotask.h>

#include <optional>

class DateTimeField;
class QCheckBox;
class QLineEdit;
class SettingsField;

class ManualPrepaymentDialog : public KitDialog
{
    Q_OBJECT

public:
    // Fields: "prepaymentNumber", "prepaymentIssueDate", the check box
    // "prepaymentOutsideSef"; buttons "prepaymentConfirm" and "prepaymentBack".
    explicit ManualPrepaymentDialog(std::optional<QString> fixedNumber = std::nullopt,
                                    QWidget *parent = nullptr);

    std::optional<EInvoicePrepaymentEntry> result() const { return m_result; }

private:
    void confirm();

    QLineEdit *m_number;
    QLineEdit *m_date;
    SettingsField *m_numberField;
    DateTimeField *m_dateField;
    QCheckBox *m_outsideSef;
    std::optional<EInvoicePrepaymentEntry> m_result;
};

// The entry, or nothing when the dialog is left.
QCoro::Task<std::optional<EInvoicePrepaymentEntry>>
askManualPrepayment(QWidget *context, std::optional<QString> fixedNumber = std::nullopt);
