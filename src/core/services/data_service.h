// The one application-state object: the bill being rung up, the line being entered, the
// signed-in and the temporarily authorised cashier, device data and terminal settings, the
// table position and its stored bill, the advance being closed or copied, the e-invoice
// being prepared and the preferences store.
//
// State flows one way: screens call members, members change the state and emit changed(),
// screens refresh. A plain write to a field does not notify; each operation says whether
// it does. The bill operations live in their own data_service_*.cpp files.
#pragma once

#include "models/auth/auth_data.h"
#include "models/auth/cashier.h"
#include "models/e_invoice/e_invoice.h"
#include "models/internal/legacy_input_data.h"
#include "models/internal/position.h"
#include "models/invoice/invoice.h"
#include "models/invoice/invoice_result.h"
#include "models/invoice/item.h"
#include "models/json_rules.h"
#include "models/timestamp.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class Preferences;

class DataService : public QObject
{
    Q_OBJECT

public:
    // Created on first use; lives for the whole process.
    static DataService *instance();

    // The path of group and category tiles entered in the sales screen's tile grid, as the
    // tiles' JSON maps.
    static inline QList<Json> commonNavigation;

    // ---- fields, with the values the object starts with ----

    // The device-local store; not owned. Opened at start-up.
    Preferences *prefs = nullptr;
    // New and merged lines go to the top of the bill.
    bool reverseReceiptItems = false;
    // Log the cashier out after each printed receipt.
    bool postPrintLogout = false;
    // The print key was pressed.
    bool f10Pressed = false;
    // The keyboard bill input holds the focus.
    bool legacyInputFocus = true;
    LegacyInputData legacyInputData;
    // The device token was obtained (absent while signing in), and the translation key of
    // the last sign-in failure.
    std::optional<bool> deviceRegistered;
    std::optional<QString> deviceRegisteredError;
    // Middleware base URL, ending with "/": base of every middleware and WebSocket address.
    std::optional<QString> mwApiUrl;
    std::optional<AuthData> authData;
    // GET device: serial number, version code, branch, ESIR number, ...
    Json deviceData = Json::object();
    // GET settings: the middleware's terminal settings.
    std::optional<Json> deviceSettings;
    // The bill may not be changed.
    bool readOnlyInvoice = false;
    // The bill closes an advance (final receipt).
    bool finalInvoice = false;
    // {"advanceRemainingAmount", "advanceRemainingByTax"} of the advance being continued.
    std::optional<Json> advanceRemaining;
    // Tabs of the transactions screen.
    int tabLength = 3;
    // The line being entered in the form bill input.
    Item currentItem = Item::blank();
    // The bill being rung up; also the invoice request sent to the fiscal processor.
    Invoice currentInvoice = Invoice::newBill();
    std::optional<Position> currentPosition;
    // The position whose bill was last stored, and the invoice JSON text stored into it.
    std::optional<qint64> savedPositionId;
    std::optional<QString> savedPositionInvoice;
    // Per position id (0 = no position): line key -> quantity last sent to the kitchen and
    // bar printers.
    QMap<qint64, QMap<QString, double>> lastPrintedOrders;
    // The bill is being prepared as an e-invoice (lines need a tax category).
    bool eInvoiceMode = false;
    // A fiscal result that came back inside an error reply; sent again with the next request.
    std::optional<InvoiceResult> pendingInvoiceResult;
    // The e-invoice being prepared.
    std::optional<EInvoice> eInvoice;
    // Raised whenever catalogue or buyer data changed; client lists reload on a change.
    int clientsRevision = 0;
    // {"advancePaid", "advanceTax"}: what earlier advance receipts paid.
    std::optional<QMap<QString, std::optional<double>>> advancePaidMap;
    // The advance amount split by tax label.
    std::optional<QList<AdvancePayment>> advancePayments;
    // The last advance receipt referred to.
    std::optional<QString> advanceLastInvoiceNumber;
    std::optional<Timestamp> advanceLastInvoiceDateTime;
    // Whole-bill discount percentage given to every new line.
    double defaultDiscount = 0;
    QString lastInvoiceNumber;
    // Base64 PDF of the last receipt when the receipt printer is the cloud PDF printer.
    std::optional<QString> lastReceiptPdf;
    // Free note of the bill, sent with the issuing request.
    QString invoiceNote;

    // ---- cashiers ----

    const std::optional<Cashier> &cashier() const { return m_cashier; }
    // Stores the cashier and forgets a temporary one. Does not notify.
    void setCashier(std::optional<Cashier> cashier);
    // A cashier signed in for a moment by an authorised person; its rights win for bill
    // editing.
    const std::optional<Cashier> &temporaryCashier() const { return m_temporaryCashier; }
    // Stores it (none clears it) and notifies.
    void setTemporaryCashier(std::optional<Cashier> cashier);
    // Rights fail closed: with nobody signed in a right does not hold.
    bool cashierHasRights(const QString &group,
                          const std::optional<QString> &right = std::nullopt) const;

    // Catalogue or buyer data changed: raises clientsRevision and notifies.
    void updateClients();

    // ---- preference- and settings-backed getters (read on every call; false while the
    // store is not open) ----

    bool isHorecaEnabled() const;          // "openAccounts"
    bool groupArticlesOnInvoice() const;   // "groupArticlesOnInvoice"
    bool inventoryCheck() const;           // "inventoryCheck"
    bool showArticleErrorDialog() const;   // "showArticleErrorDialog"
    bool showQuantityOnArticleCard() const; // "showQuantityOnArticleCard"
    // The terminal settings allow 1 to 6 of the 7 payment types.
    bool hasLimitedPaymentTypes() const;
    // Limited payment types and the preference "persistPaymentTypes".
    bool includeAllPaymentMethods() const;

    // Emits changed().
    void notifyListeners();

Q_SIGNALS:
    void changed();

private:
    DataService();

    // The preference holds exactly the text "enabled".
    bool prefEnabled(const QString &key) const;

    std::optional<Cashier> m_cashier;
    std::optional<Cashier> m_temporaryCashier;
};
