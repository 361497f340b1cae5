// Creates, edits and deletes one buyer of the middleware's client register. The same form
// serves every road to a buyer: the "clientsForm" page, a sheet from a picker's add button,
// and a sheet from a registry company's add button. It is told what to edit and whom to
// tell when the buyer is stored.
#pragma once

#include "core/models/client.h"
#include "core/rules/client_form.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ActionButtons;
class DataService;
class FieldFrame;
class QCheckBox;
class QLineEdit;
class QToolButton;

class ClientForm : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // The buyer to edit, or a prefilled buyer to store (from a company).
        std::optional<Client> client;
        // Store as a new buyer even though a client is given.
        bool isNewClient = false;
        // With the stored record after a successful save; the form then lives in a sheet.
        std::function<void(const Client &)> onSaved;
    };

    // Objects: "clientForm"; the fields "clientName", "buyerIdValue" (type menu
    // "buyerIdType" with items "buyerIdCode<c>", clear "buyerIdClear", company search
    // "buyerIdCompanySearch"), "budgetClient", "identificationNumber", "street", "city",
    // "email", "phone", "externalId", "clientDefaultDiscount", each in its frame
    // "<name>Frame"; the buttons "clientConfirm" and "clientDelete" or "clientCancel".
    ClientForm(DataService *state, Options options, QWidget *parent = nullptr);

    // The registry company's data in place of the form's (type 12 with the budget id for a
    // budget user, else 10).
    void takeCompany(const CompanySearch &company);

    // The delay between the confirm press and the save.
    static constexpr int kSaveDelayMs = 300;

Q_SIGNALS:
    // A save or a deletion has ended; ok when it was stored (tests wait for it).
    void saveFinished(bool ok);
    void deleteFinished(bool ok);

private:
    client_form::Fields readFields() const;
    void showFields(const client_form::Fields &fields);
    void setBuyerIdType(std::optional<int> type);
    void openCompanySearch();
    void confirmPressed();
    QCoro::Task<> save();
    QCoro::Task<> deleteClient();
    void close();
    bool readOnlyBill() const;

    QPointer<DataService> m_state;
    Options m_options;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, FieldFrame *> m_frames;
    QToolButton *m_typeButton = nullptr;
    QCheckBox *m_cir = nullptr;
    ActionButtons *m_buttons = nullptr;
    std::optional<int> m_buyerIdType;
    bool m_saving = false;
};
