// The invoice details of the bill being rung up: the referent receipt, the buyer ID and
// cost centre with their type codes, the date of issue of an advance, a note, and on a
// proforma sale the instant-payment (IPS) QR data. Works on its own texts and writes them
// into the bill only when a confirmation passes every check; taking the tax off for a
// diplomat buyer (code 31) is the one step that acts on the bill at once.
#pragma once

#include "core/models/client.h"

#include "ui/widgets/settings/settings_page.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class DataService;
class FieldFrame;
class KitButton;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class DetailsDialog : public SettingsPage
{
    Q_OBJECT
public:
    explicit DetailsDialog(DataService *data, QWidget *parent = nullptr);

    // Objects: "refDocNrField" with "refDocLookUp", "refDocDateField" with "refDocDatePick",
    // "buyerIdType" (menu items "buyerIdCode<c>"), "buyerIdField", "buyerIdClear", the buyer
    // picker's button "buyerIdPicker",
    // "removeTaxButton", "costCenterType" (items "costCenterCode<c>"), "costCenterField",
    // "costCenterClear", "issueDateField" with "issueDatePick", "noteField", "noteClear",
    // the IPS section "ipsSection" with "ipsPaymentCodeField", "ipsPurposeFiscal",
    // "ipsPurposeField", "ipsModelField", "ipsReferenceField", "ipsReferenceClear"; the
    // buttons "detailsConfirm" and "detailsCancel".

    // The bill's own state decides what may be changed (read-only fields), not a right.
    bool allowed() const override { return true; }

    // The buyer from a picked client's number ("<code>:<value>", any integer code).
    void setBuyerId(const QString &clientNumber);
    // A registry company: code 10 and its tax number.
    void setBuyerIdCompany(const std::optional<QString> &taxId);
    // The buyer picker's answer of a client: remembered for its default discount.
    void takePickedClient(const Client &client);

    // Reads the bill's details into the fields, then the referent number's prefix.
    QCoro::Task<> load() override;
    // The fields back to what the bill holds.
    void reset() override;
    // Confirm: the checks in order; the first failure is a toast and nothing is written.
    void setData();
    // The second button: empties the text fields; codes and IPS stay.
    void cleanForm();

Q_SIGNALS:
    void prefixLoaded();
    void lookUpFinished();

protected:
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override;

private:
    void showBill();
    QCoro::Task<> setRefDocNrInvoice();
    QCoro::Task<> findAndPopulate();
    QCoro::Task<> removeTax();
    QCoro::Task<> pickDateTime(QLineEdit *field);
    bool readOnly() const;
    bool ipsApplies() const;
    void setBuyerIdType(std::optional<int> code);
    void setCostCenterType(std::optional<int> code);
    void showCodes();
    QToolButton *codeButton(const QString &name, const QList<int> &codes, bool buyer);

    QPointer<DataService> m_data;
    QLineEdit *m_refDocNr;
    QLineEdit *m_refDocDate;
    QLineEdit *m_buyerId;
    QLineEdit *m_costCenter;
    QLineEdit *m_issueDate;
    QPlainTextEdit *m_note;
    QLineEdit *m_ipsCode;
    QCheckBox *m_ipsPurposeFiscal;
    QLineEdit *m_ipsPurpose;
    QLineEdit *m_ipsModel;
    QLineEdit *m_ipsReference;
    QToolButton *m_buyerIdTypeButton = nullptr;
    QToolButton *m_costCenterTypeButton = nullptr;
    FieldFrame *m_buyerIdFrame = nullptr;
    FieldFrame *m_costCenterFrame = nullptr;
    FieldFrame *m_ipsPurposeFrame = nullptr;
    KitButton *m_removeTax = nullptr;
    std::optional<int> m_buyerIdType;
    std::optional<int> m_costCenterType;
    std::optional<Client> m_selectedClient;
    QString m_refNrPrefix;
    bool m_refDocNrTyped = false;
    bool m_lookingUp = false;
};

// Opens the dialog as a sheet (or in the pane) with its help anchor.
void openDetailsDialog(QWidget *context, DataService *data);
