// The one application-state object: the bill being rung up (CurrentBill), the cashier
// session (CashierSession) and the device state (DeviceState) behind one facade, with the
// line being entered, the table position and its stored bill and the preferences store.
//
// State flows one way: screens read through accessors and change the state only through
// the operations below; each says whether it emits changed(). The parts emit their own
// finer signals on every change. The bill operations live in their own data_service_*.cpp
// files.
#pragma once

#include "core/models/internal/legacy_input_data.h"
#include "core/models/internal/position.h"
#include "core/models/invoice/invoice.h"
#include "core/models/invoice/invoice_result.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/middleware/mw_result.h"
#include "core/services/cashier_session.h"
#include "core/services/current_bill.h"
#include "core/services/device_state.h"
#include "core/services/keypad_pending.h"
#include "core/models/internal/invoice_details_data.h"
#include "core/services/unconfirmed_issuing.h"
#include "core/rules/promotion_utils.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class PositionStore;
class Preferences;
struct TransactionResponse;
struct Article;
namespace PosMwUtils {
struct IssuingState;
}
namespace pref {
class Switch;
}

class DataService : public QObject
{
    Q_OBJECT

public:
    // A fresh state on the given store (not owned; none while it is not open), with a new
    // bill (no lines, no payments) that has not notified.
    explicit DataService(Preferences *prefs = nullptr, QObject *parent = nullptr);
    ~DataService() override;

    // The installed state; a bare one without a store is installed on first use.
    static DataService *instance();
    // Installs a fresh state (start-up, tests) and returns it. The one it replaces is
    // kept alive: tasks started on it may still reach it.
    static DataService *install(std::unique_ptr<DataService> fresh);
    // For objects that outlive a state: calls follow with the installed state now and with
    // every state installed later, as long as context lives.
    static void followInstalled(QObject *context, std::function<void(DataService *)> follow);

    // Decides the promotion of each new line; promotion_utils::applyPromotion unless
    // replaced (an empty one restores it).
    void setPromotionApplier(promotion_utils::Applier applier);

    // Whether the device has a camera: asked of the middleware until it first answers, then
    // kept (a camera never comes or goes while the program runs). False while unknown.
    QCoro::Task<bool> hasCamera();

    // ---- the parts ----

    CurrentBill *bill() const { return m_bill; }
    CashierSession *session() const { return m_session; }
    DeviceState *device() const { return m_device; }
    UnconfirmedIssuing *unconfirmed() const { return m_unconfirmed; }
    // The keypad's pending values and its hold on the keyboard; notifies by itself.
    KeypadPending *keypad() const { return m_keypad; }
    // Stores the selected table's bill after its changes came to rest.
    PositionStore *positionStore() const { return m_positionStore; }

    // ---- reading the state ----

    // The device-local store; not owned.
    Preferences *prefs() const { return m_prefs; }
    // The bill being rung up; also the invoice request sent to the fiscal processor.
    const Invoice &currentInvoice() const { return m_bill->invoice(); }
    // The line being entered in the form bill input.
    const Item &currentItem() const { return m_currentItem; }
    const LegacyInputData &legacyInputData() const { return m_keypad->values(); }
    // New and merged lines go to the top of the bill.
    bool reverseReceiptItems() const { return m_reverseReceiptItems; }
    // Log the cashier out after each printed receipt.
    bool postPrintLogout() const { return m_postPrintLogout; }
    // The keyboard bill input holds the focus.
    bool legacyInputFocus() const { return m_keypad->focus(); }
    // Tabs of the transactions screen.
    int tabLength() const { return m_tabLength; }
    const std::optional<Position> &currentPosition() const { return m_currentPosition; }
    // The position whose bill was last stored, and the invoice JSON text stored into it.
    const std::optional<qint64> &savedPositionId() const { return m_savedPositionId; }
    const std::optional<QString> &savedPositionInvoice() const { return m_savedPositionInvoice; }
    // Raised whenever catalogue or buyer data changed (catalogueChanged()).
    int clientsRevision() const { return m_clientsRevision; }
    const QString &lastInvoiceNumber() const { return m_lastInvoiceNumber; }
    // Base64 PDF of the last receipt when the receipt printer is the cloud PDF printer.
    const std::optional<QString> &lastReceiptPdf() const { return m_lastReceiptPdf; }
    // The path of group and category tiles entered in the sales screen's tile grid, as the
    // tiles' JSON maps.
    const QList<Json> &commonNavigation() const { return m_commonNavigation; }

    // Shortcuts into the parts.
    const std::optional<Cashier> &cashier() const { return m_session->cashier(); }
    const std::optional<Cashier> &temporaryCashier() const { return m_session->temporaryCashier(); }
    const Json &deviceData() const { return m_device->deviceData(); }
    const std::optional<Json> &deviceSettings() const { return m_device->deviceSettings(); }
    const std::optional<AuthData> &authData() const { return m_device->authData(); }

    // ---- plain settings of the state (none of these notifies) ----

    // The receipt-order preferences the root read at start.
    void setReverseReceiptItems(bool reverse) { m_reverseReceiptItems = reverse; }
    void setPostPrintLogout(bool logout) { m_postPrintLogout = logout; }
    void setCurrentItem(Item item) { m_currentItem = std::move(item); }
    // The keypad part tells its listeners (KeypadPending::changed()).
    void setLegacyInputData(LegacyInputData data) { m_keypad->set(std::move(data)); }
    void setCommonNavigation(QList<Json> path) { m_commonNavigation = std::move(path); }
    // The receipt just issued: its number and, for the cloud PDF printer, its PDF.
    void rememberLastReceipt(QString number, std::optional<QString> pdf);

    // An issuing request of the bill is about to leave: until its outcome is known the
    // bill is read-only and cannot be cleared or replaced, and the request is kept in the
    // store, for a restart too. Does not notify.
    void holdUnconfirmedReceipt(UnconfirmedReceipt receipt);
    // Its outcome is known: the bill may be changed again. Does not notify.
    void releaseUnconfirmedReceipt();
    // While a request's outcome is unknown: the cashier is told that the bill cannot be
    // changed, and true. Every operation that changes, clears or replaces the bill asks it.
    bool refusedWhileUnconfirmed();

    // ---- cashiers ----

    // The cashier signs in: stored without the PIN (a temporary one forgotten), the
    // transactions screen's tabs counted for them and their name put on the bill. Does not
    // notify; cashierChanged() follows.
    void signIn(std::optional<Cashier> cashier);
    // Nobody is signed in any more, neither the cashier nor a temporary one, so no right of
    // theirs holds; the bill keeps its cashier name. Does not notify; cashierChanged()
    // follows.
    void signOut();
    // Stores it without the PIN (none clears it) and notifies.
    void setTemporaryCashier(std::optional<Cashier> cashier);
    // Rights fail closed: with nobody signed in a right does not hold.
    bool cashierHasRights(const QString &group,
                          const std::optional<QString> &right = std::nullopt) const;

    // Catalogue or buyer data changed: raises clientsRevision, emits catalogueChanged() and
    // notifies. Nothing else calls it: lists search again on it.
    void updateClients();

    // ---- device data and settings (none of these notifies; deviceChanged() follows) ----

    void setDeviceData(Json device);
    void setDeviceSettings(std::optional<Json> settings);
    // What every settings form saves with: POSTs the partial map and, only once the
    // middleware confirmed it, changes the keys it names in deviceSettings (one level deeper
    // under "printerSettings" and "lpfr"); then deviceChanged() and changed(). A refusal or a
    // lost answer leaves the copy as it was and is answered.
    QCoro::Task<MwResult<bool>> saveDeviceSettings(Json partial);
    // The device token obtained outside the device sign-in.
    void setAuthData(std::optional<AuthData> auth);
    // The status the fiscal processor just reported.
    void setLpfrStatus(Status status);
    const std::optional<Status> &lpfrStatus() const { return m_device->lpfrStatus(); }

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

    // initInvoice, then clearPosition (started, not awaited), then notify.
    void clearInvoice();
    // Resets the bill in place to a new bill with its defaults; keeps its cashier name,
    // invoice number and options. Does not notify; billReset() follows.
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
    // What the issuing request takes of the state besides the bill.
    PosMwUtils::IssuingState issuingState() const;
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

    // The configuration key CLOUD is exactly "true" (DeviceState::isCloud).
    static bool isCloud();

    // Tab kinds of the transactions screen: "fiscal", "purchase", "sales", "despatch".
    QStringList transactionTabKinds() const;
    // tabLength := the number of tab kinds now (rights or settings may have changed).
    void setTabLength() { countTabs(); }
    bool hasEDespatchOverviewRight() const;

    // What an instant payment of this bill would carry.
    double instantPaymentAmount() const;
    bool hasInstantPaymentForIps() const;
    bool isCardTerminalInvoice() const;

    // Only while the keyboard bill input is in use; the keypad part tells its listeners
    // then (KeypadPending::focusChanged()).
    void setLegacyInputFocus(bool value);
    bool isExtendedBarcode27() const;
    // Whether the store kept it; false without a store.
    bool setExtendedBarcode27(bool value);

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
    // A new line gives lineInserted (row 0 in reverse order, else the last row); a merge
    // gives lineChanged of the line it merged into, in reverse order followed by
    // lineRemoved(row) and lineInserted(0) when that line moves to the top.
    QCoro::Task<bool> addToInvoice(Item item, bool replaceQuantity = false);
    // Whether adding this new line asks for its promotions: not on a refund or an e-invoice,
    // only for an article's line without a discount or promotion of its own.
    bool asksForPromotion(const Item &item) const;
    // Removes the line at that index of the bill; a Sale bill left without lines starts
    // anew. Notifies.
    void removeItemFromInvoice(qsizetype index);
    // The line at row becomes the edited one (its quantity the line's whole new quantity):
    // the refusals of addToInvoice with replaceQuantity are checked first, and only then is
    // the old line taken out and the new one placed, so a refused edit leaves the bill, its
    // lines and its payments as they were. True when placed. Callers need not await it.
    QCoro::Task<bool> replaceLine(qsizetype row, Item item);
    // The advance split by tax label that an Advance bill is issued with. Does not notify.
    void setAdvancePayments(QList<AdvancePayment> parts);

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
    // entry's lines. None notifies; billReset() follows.
    void refundInvoice(const TransactionResponse &entry);
    void copyInvoice(const TransactionResponse &entry);
    QCoro::Task<> duplicateInvoice(TransactionResponse entry);
    // The journal's "re-open as a new bill": duplicateInvoice, then, with a type, the bill
    // refers to the entry, has no date of issue and no payments; Normal from an Advance is
    // the final receipt that closes the advances (no referent, the entry's total advance
    // paid), Advance from an Advance the next advance (the entry's remaining amounts).
    // The bill takes the entry's note and the read-only flag. Does not notify.
    QCoro::Task<> reopenInvoice(TransactionResponse entry, std::optional<InvoiceType> type, bool readOnly);
    // The e-mail address the receipt of the bill goes to. Does not notify.
    void setInvoiceEmail(std::optional<QString> email);

    // One discount percentage for every line (0 removes them). Notifies; lineChanged()
    // follows for every line.
    void calculateDiscount(double percent);
    // Takes the tax out of every unit price and moves the lines to the zero-rate label of
    // the current tax rates. Notifies when it changed the lines.
    void removeTaxFromArticles();

    // ---- the bill header's choices (data_service_header.cpp) ----

    // A fiscal type: e-invoice mode goes off and the bill takes the type; a Proforma drops
    // the payments, the other types keep them. Notifies.
    void selectInvoiceType(InvoiceType type);
    // E-invoice mode goes on: no default discount, and every line without discount or
    // promotion at the plain, unrounded quantity x unit price. The type and the payments
    // stay. Answers the name of the first line without a tax category, if any. Notifies.
    std::optional<QString> selectEInvoiceMode();
    // A new bill panel that cannot issue fiscal receipts turns the bill into an e-invoice:
    // only the mode goes on, the lines stay. Notifies.
    void switchToEInvoiceMode();
    // Sale asks checkCanSwitchToSale() first; false when that refused. Notifies when the
    // type was set.
    bool selectTransactionType(TransactionType type);

    // The selected table is forgotten (its bill stays stored at the middleware), so that a
    // reset of the bill does not empty it. Does not notify.
    void forgetPosition();
    // The table now selected, with the bill last stored into it (id and invoice text; none
    // when not known). Does not notify.
    void setCurrentPosition(std::optional<Position> position,
                            std::optional<qint64> savedId = std::nullopt,
                            std::optional<QString> savedInvoice = std::nullopt);

    // Table positions (HoReCa). Selecting another table stores the current bill into its
    // table first, then loads the position's bill; each change of the bill is stored back by
    // updatePositionInvoice.
    QCoro::Task<> selectDefaultPosition();
    QCoro::Task<> selectPosition(std::optional<qint64> id);
    // One store at a time: a call while another is on its way waits for its answer, so a
    // store that then fails is sent again rather than taken as done.
    QCoro::Task<> updatePositionInvoice();
    QCoro::Task<> updatePosition(Position position);
    // Renames, recolours or moves a position: only "position", "name" and "color" are
    // written, so its stored bill stays. The current position takes the change, keeping
    // its bill. False (and a toast) when the middleware did not take it.
    QCoro::Task<bool> updatePositionDetails(Position position);
    // After a receipt: empties a named table, deletes a nameless open bill. True when a
    // position was closed.
    QCoro::Task<bool> closePosition();
    // A bill read back from JSON lacks its lines' price lock, sellability, tax category,
    // exemption reason and unit of measure: takes them from the catalogue again.
    QCoro::Task<> restoreLineDetails();

    // ---- the final receipt's advance data and the invoice details (data_service_final.cpp) ----

    // A confirmed final-receipt form: the advance paid (none: no advance on this bill), and
    // the number and date-time of the last advance receipt (each none: the stored one
    // stays). Notifies.
    void setFinalInvoiceData(std::optional<CurrentBill::AdvancePaidMap> advancePaidMap,
                             std::optional<QString> lastNumber,
                             std::optional<Timestamp> lastDateTime);
    // A confirmed invoice details form: the header fields and the note, and, when given, the
    // IPS data last confirmed (preference "currentIpsQrData"). Notifies.
    void setInvoiceDetails(InvoiceDetailsData details, std::optional<Json> ipsPreference);
    // A buyer picked for the bill: its identification becomes the bill's buyer ID; the cost
    // centre stays. Refused (false) while the bill is read-only. Notifies.
    bool chooseBuyer(QString buyerId);

    // Emits changed().
    void notifyListeners();

Q_SIGNALS:
    void changed();
    // Catalogue or buyer data changed (updateClients()).
    void catalogueChanged();
    // A table's bill store came back (stored or not).
    void positionStoreSettled();

private:
    // updatePaymentAmount without the notice, for operations that notify once at their end:
    // every notice lays out and repaints the bill's panel. True when the payment changed.
    bool followPaymentAmount();
    // The switch as its readers take it; off without a store.
    bool isOn(const pref::Switch &key) const;
    // tabLength = the number of tab kinds.
    void countTabs();

    Preferences *m_prefs = nullptr;
    promotion_utils::Applier m_promotionApplier = &promotion_utils::applyPromotion;
    std::optional<bool> m_hasCamera;
    CurrentBill *m_bill = nullptr;
    CashierSession *m_session = nullptr;
    DeviceState *m_device = nullptr;
    UnconfirmedIssuing *m_unconfirmed = nullptr;
    bool m_reverseReceiptItems = false;
    bool m_postPrintLogout = false;
    KeypadPending *m_keypad = nullptr;
    PositionStore *m_positionStore = nullptr;
    // Raised whenever the bill is replaced or reset, so that a line that waited for the
    // middleware is not put on another bill.
    quint64 m_billGeneration = 0;
    int m_tabLength = 3;
    Item m_currentItem = Item::blank();
    std::optional<Position> m_currentPosition;
    std::optional<qint64> m_savedPositionId;
    std::optional<QString> m_savedPositionInvoice;
    bool m_storingPosition = false;
    // Per position id (0 = no position): line key -> quantity last sent to the kitchen and
    // bar printers.
    QMap<qint64, QMap<QString, double>> m_lastPrintedOrders;
    int m_clientsRevision = 0;
    QString m_lastInvoiceNumber;
    std::optional<QString> m_lastReceiptPdf;
    QList<Json> m_commonNavigation;
};
