// The one application-state object: the bill being rung up, the line being entered, the
// signed-in and the temporarily authorised cashier, device data and terminal settings, the
// table position and its stored bill, the advance being closed or copied, the e-invoice
// being prepared and the preferences store.
//
// State flows one way: screens call members, members change the state and emit changed(),
// screens refresh. A plain write to a field does not notify; each operation says whether
// it does. The bill operations live in their own data_service_*.cpp files.
#pragma once

#include "core/models/auth/auth_data.h"
#include "core/models/auth/cashier.h"
#include "core/models/e_invoice/e_invoice.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/models/internal/position.h"
#include "core/models/invoice/invoice.h"
#include "core/models/invoice/invoice_result.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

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

    // ---- bill lifecycle, payments, sums, position clearing (data_service_bill.cpp) ----

    // Opens the preferences store once and builds the first bill (which notifies). A second
    // call returns at once. Unreadable store content has been moved aside by then; the
    // notice waits in takePreferencesNotice() until somebody can show it. An I/O failure of
    // the store propagates.
    QCoro::Task<> ensureInitialized();
    // The translated notice that the store's content was moved aside; given once.
    std::optional<QString> takePreferencesNotice();
    // initInvoice, then clearPosition (started, not awaited), then notify.
    void clearInvoice();
    // Resets the bill in place to a new bill with its defaults; keeps its cashier name,
    // invoice number and options. Does not notify.
    void initInvoice();
    // A new blank line being entered. Does not notify.
    void clearCurrentItem();

    // Fiscal numbers of the types the cashier may choose, ascending, without duplicates;
    // with includeCurrent the bill's own type is among them. Never empty. Throws
    // std::invalid_argument for a stored entry that is no integer text.
    QList<int> getAllowedInvoiceTypes(bool includeCurrent) const;
    QList<int> getAllowedTransactionTypes(bool includeCurrent) const;
    InvoiceType getFirstAvailableInvoiceType() const;
    TransactionType getFirstAvailableTransactionType() const;

    // One payment of the amount still to pay in that type; notifies.
    void setPaymentType(PaymentType type);
    // The bill's payments become these, in order; notifies.
    void setPayments(const QList<Payment> &payments);
    // Exactly one payment, of one of these types.
    bool isAnyPaymentType(const QList<PaymentType> &types) const;
    // A single payment follows the amount still to pay (notifies when there is exactly one
    // payment); several payments or none stay as they are.
    void updatePaymentAmount();

    // Sums brought to 2 decimals once, after adding the unrounded terms.
    double currentSum() const;
    double currentToBePaidSum() const;   // lines minus what earlier advances paid
    double currentPaymentSum() const;    // payments plus what earlier advances paid
    double currentCash() const;          // the first cash payment, 0 without one
    // "maxInvoiceAmount", 1000000 when absent.
    double getMaxInvoiceAmount() const;

    // The text the cashier sees for the first broken fiscal rule of the bill; none when the
    // bill may be sent.
    std::optional<QString> validateInvoice() const;

    // Empties the stored bill of the current HoReCa position at the middleware. Does not
    // notify.
    QCoro::Task<> clearPosition();
    // Per position id (none = 0): line key -> quantity last sent to the work-order
    // printers. None of these notify.
    std::optional<QMap<QString, double>> getLastPrintedOrder(std::optional<qint64> positionId) const;
    void saveLastPrintedOrder(std::optional<qint64> positionId, const QMap<QString, double> &order);
    void clearLastPrintedOrder(std::optional<qint64> positionId);

    // ---- device sign-in, device settings, customer display (data_service_device.cpp) ----

    // The device sign-in: device data (many attempts, for a middleware still starting),
    // then the device token. Sets deviceRegistered, and on failure deviceRegisteredError to
    // "deviceRegisteredErrorAuthFailed", "deviceRegisteredErrorConflict" or
    // "deviceRegisteredErrorOther"; notifies at the end either way. Never throws.
    QCoro::Task<> getAuthData(bool forceFetch = false);
    // deviceData from GET device, up to 150 attempts 1 s apart; the last failure propagates.
    QCoro::Task<> getDeviceData();
    // GET device/token, up to 3 attempts 2 s apart; only the first passes forceFetch. The
    // last failure propagates (HttpException for a failure status).
    QCoro::Task<AuthData> getTokenRetry(bool forceFetch);
    // deviceSettings from GET settings; an error reply keeps the previous ones. Does not
    // notify.
    QCoro::Task<> loadDeviceSettings();

    // Device data getters; a value of another JSON type throws JsonReadError.
    std::optional<QString> serialNumber() const;
    qint64 versionCode() const; // 1 when absent
    std::optional<QString> branch() const;
    std::optional<QString> esirNr() const; // "posId"
    // The model named in "info" after "Model:" up to a comma; else the whole "info".
    QString model() const;
    // The middleware's interface language ("applicationLanguage"), when it gives one.
    std::optional<QString> applicationLanguage() const;

    // The configuration key CLOUD is exactly "true".
    static bool isCloud();
    bool isCloudPdfPrinter() const;
    bool isCloudUsbPrinter() const;
    QString cloudUsbPrinterType() const; // "EscPos" when not set
    QStringList getAvailablePrinters() const;
    QStringList getAvailablePrinterTypes() const;
    // A desktop register has no built-in receipt printer.
    bool hasInternalPrinter() const { return false; }

    // Tab kinds of the transactions screen: "fiscal", "purchase", "sales", "despatch".
    QStringList transactionTabKinds() const;
    bool hasEDespatchOverviewRight() const;
    // tabLength = the number of tab kinds. Does not notify.
    void setTabLength();

    bool hasEfakturaAndApi() const;
    bool hasEOtpremnicaAndApi() const;
    bool isZelpEnabled() const;

    // What an instant payment of this bill would carry.
    double instantPaymentAmount() const;
    bool hasInstantPaymentForIps() const;
    bool isCardTerminalInvoice() const;

    // Sets f10Pressed and notifies.
    void f10IsPressed();
    // Only while the keyboard bill input is in use; notifies then.
    void setLegacyInputFocus(bool value);
    bool isExtendedBarcode27() const;
    void setExtendedBarcode27(bool value);

    // Customer display feed, when "displayEnabled" is on; never waits, never reports.
    // The event of a line added (or merged) into the bill.
    void sendToExternal(const Item &item);
    // The event of a line removed from the bill.
    void sendRemoveExternal(const Item &item);
    // Back to the display's welcome screen.
    void cleanExternal();
    // Nothing to check on a desktop register; completes at once.
    QCoro::Task<> checkExternalApps();
    // The events themselves, for the feed and its tests.
    Json receiptUpdatedEvent(const Item &item) const;
    static Json receiptRemovedEvent(const Item &item, double totalAmount);

    // ---- adding and removing lines, refund/copy/duplicate, whole-bill discount, table
    //      positions (data_service_lines.cpp, data_service_positions.cpp) ----

    // Adds the line (a new sale), or with replaceQuantity puts back a line being edited
    // whose quantity is the line's whole new quantity. True when added or merged; every
    // refusal has told the user why. Notifies when added. Callers need not await it.
    QCoro::Task<bool> addToInvoice(Item item, bool replaceQuantity = false);
    // Removes the line at that index of the bill; a Sale bill left without lines starts
    // anew. Notifies.
    void removeItemFromInvoice(qsizetype index);

    // The checks screens run before they change the bill. A refusal shows its dialog
    // (without waiting for it) and answers false.
    bool checkSellable(const QString &name, bool sellable);
    bool checkCanSwitchToSale();
    bool checkArticlePrice(const Article &article, double price);
    bool checkPriceChange(double oldPrice, double newPrice);
    bool checkCanChangePrice();
    bool checkCanRemoveItems();
    bool checkCanDiscardInvoice();

    // Bill-editing rights: the temporary cashier's first, then the signed-in cashier's.
    bool canChangePrice() const;
    bool canRemoveItems() const;
    bool canDiscardInvoice() const;
    bool canRequestInvoiceEdit() const;
    // "removeItems" and "changePrice" as far as the signed-in cashier lacks them.
    QStringList missingInvoiceEditRights() const;
    bool hasInvoiceEditRight(const QString &right) const;

    // An article problem met while ringing up: an alert or a toast, by
    // showArticleErrorDialog. Completes when the alert has closed, at once for a toast.
    QCoro::Task<> showArticleError(QString message, int durationMs = 3000);

    // A journal entry becomes the bill: a refund of it, a copy of it, or a duplicate whose
    // lines take the catalogue's current tax category. The bill gets its own copy of the
    // entry's lines. None notifies.
    void refundInvoice(const TransactionResponse &entry);
    void copyInvoice(const TransactionResponse &entry);
    QCoro::Task<> duplicateInvoice(TransactionResponse entry);

    // One discount percentage for every line (0 removes them). Notifies.
    void calculateDiscount(double percent);
    // Takes the tax out of every unit price and moves the lines to the zero-rate label of
    // the current tax rates. Notifies when it changed the lines.
    void removeTaxFromArticles();

    // Table positions (HoReCa). Selecting loads the position's bill; each change of the bill
    // is stored back by updatePositionInvoice.
    QCoro::Task<> selectDefaultPosition();
    QCoro::Task<> selectPosition(std::optional<qint64> id);
    QCoro::Task<> updatePositionInvoice();
    QCoro::Task<> updatePosition(Position position);
    // After a receipt: empties a named table, deletes a nameless open bill. True when a
    // position was closed.
    QCoro::Task<bool> closePosition();
    // A bill read back from JSON lacks its lines' price lock, sellability, tax category,
    // exemption reason and unit of measure: takes them from the catalogue again.
    QCoro::Task<> restoreLineDetails();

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
