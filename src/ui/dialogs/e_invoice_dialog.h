// The e-invoice form for the lines of the current bill: document type, number, dates, tax
// period, buyer, references, the advance amounts of a prepayment invoice or the prepayments
// of a final one. Confirming builds the e-invoice, holds it in the bill (so a failed or
// cancelled send can be taken up again), asks once more and sends it.
#pragma once

#include "core/models/client.h"
#include "core/models/company_search.h"
#include "core/models/e_invoice/e_invoice.h"
#include "core/models/e_invoice/unit_measures.h"
#include "core/models/lpfr/status.h"
#include "core/rules/e_invoice_prepayments.h"
#include "core/rules/e_invoice_request.h"
#include "core/rules/e_invoice_totals.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ActionButtons;
class DataService;
class DateTimeField;
class EInvoicePrepaymentsSection;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SettingsField;

class EInvoiceDialog : public QWidget
{
    Q_OBJECT

public:
    // Fills itself from the e-invoice the bill holds, else from the defaults; the units of
    // measure and the last e-invoice are asked for at once (ready() follows).
    explicit EInvoiceDialog(DataService *data, QWidget *parent = nullptr);

    // The attachments' Base64 contents, as the attachments list reports them.
    void setAttachments(QStringList attachments) { m_attachments = std::move(attachments); }
    QStringList attachments() const { return m_attachments; }
    // A buyer taken from the client list or the company register.
    void selectClient(const Client &client);
    void selectCompany(const CompanySearch &company);

    // The confirm button.
    QCoro::Task<> setData();

    // Object names: "eInvoiceDocumentType" and "eInvoiceTaxDate" (choices), the text fields
    // by their label keys ("eInvoiceNumber", "clientName", "pib", ...), the dates
    // "eInvoiceActualDeliveryDate" and "eInvoiceDueDate", "eInvoiceCir", "eInvoiceLast",
    // the advance fields "advanceAmount" (property "groupKey"), the buttons
    // "eInvoiceConfirm" and "eInvoiceClear".

Q_SIGNALS:
    // The form is filled: both middleware answers are in.
    void ready();
    // The e-invoice was issued and the bill cleared.
    void sent();

private:
    QCoro::Task<> initPrefs();
    QCoro::Task<> fetchMissingTaxRates();
    QCoro::Task<> confirmForm();
    void setDocumentType(const QString &type);
    void cleanForm();
    void refreshForType();
    void rebuildPeriodChoices();
    void rebuildAdvanceFields();
    bool validateForm();
    e_invoice_request::Form form() const;
    e_invoice_request::Sources sources() const;
    QString confirmationText(const std::optional<QList<EPrepayment>> &prepayments) const;
    QCoro::Task<bool> sendEInvoice();
    QCoro::Task<> confirmAndSend(EInvoice record);
    void closeAfterSuccess();
    bool isPrepaymentInvoice() const;
    bool isFinalInvoice() const;
    QLineEdit *addTextField(QVBoxLayout *column, const char *key, bool required,
                            Qt::InputMethodHints hints = Qt::ImhNone);

    QPointer<DataService> m_data;
    QString m_documentType = QString::fromLatin1(e_invoice_request::kInvoice);
    std::optional<QString> m_periodCode;
    bool m_sendToCir = false;
    QString m_numberPrefix;
    QString m_numberSuffix;
    QMap<QString, QLineEdit *> m_fields; // by label key
    QList<SettingsField *> m_checkedFields;
    QLineEdit *m_deliveryDate = nullptr;
    QLineEdit *m_dueDate = nullptr;
    DateTimeField *m_deliveryField = nullptr;
    DateTimeField *m_dueField = nullptr;
    QComboBox *m_typeChoice = nullptr;
    QComboBox *m_periodChoice = nullptr;
    QLabel *m_lastLabel = nullptr;
    QCheckBox *m_cir = nullptr;
    QWidget *m_prepaymentBasisRow = nullptr;
    SettingsField *m_prepaymentBasisField = nullptr;
    QWidget *m_advanceSection = nullptr;
    QVBoxLayout *m_advanceFields = nullptr;
    QMap<QString, QLineEdit *> m_advanceAmounts;
    QList<EInvoicePrepaymentEntry> m_prepayments;
    EInvoicePrepaymentsSection *m_prepaymentsSection = nullptr;
    ActionButtons *m_buttons = nullptr;
    EInvoiceTotals m_totals;
    std::optional<EInvoice> m_lastEInvoice;
    std::optional<QList<UnitMeasures>> m_unitMeasures;
    std::optional<QList<TaxRate>> m_taxRates;
    QStringList m_attachments;
    bool m_confirming = false;
};

// The e-invoice button's press: "emptyInvoice" for a bill without lines, else the form on a
// sheet. Completes when the sheet has closed.
QCoro::Task<> openEInvoiceDialog(QWidget *context, DataService *data);
