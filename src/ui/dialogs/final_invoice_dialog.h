// The advance data of a final receipt: the amount paid in advance, the tax in it, and the
// number and date-time of the last advance receipt that the bill closes. Written into the
// state on confirmation only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class DataService;
class FieldFrame;
class QLineEdit;

class FinalInvoiceDialog : public QWidget
{
    Q_OBJECT
public:
    explicit FinalInvoiceDialog(DataService *data, QWidget *parent = nullptr);

    // Objects: the fields "advanceNumberField", "advanceDateTimeField", "advancePaidField",
    // "advanceTaxField"; their end buttons "advanceLookUp", "advanceDatePick",
    // "advancePaidClear", "advanceTaxClear"; "finalInvoiceConfirm" and "finalInvoiceCancel".

    // Confirm: checks every field, then stores them and closes; a refusal stores nothing.
    void setData();
    // The second button: empties the four fields; nothing is stored.
    void cleanForm();

Q_SIGNALS:
    // The look-ups have finished (tests and the screenshot wait for them).
    void prefixLoaded();
    void lookUpFinished();

private:
    QCoro::Task<> setRefDocNrInvoice();
    QCoro::Task<> findAndPopulate();
    QCoro::Task<> pickDateTime();
    bool readOnly() const;

    QPointer<DataService> m_data;
    QLineEdit *m_number;
    QLineEdit *m_dateTime;
    QLineEdit *m_paid;
    QLineEdit *m_tax;
    // The cashier typed into the number field before the last receipt's reply came.
    bool m_numberTyped = false;
    bool m_lookingUp = false;
};

// Opens the dialog as a sheet (or in the pane) with its help anchor.
void openFinalInvoiceDialog(QWidget *context, DataService *data);
