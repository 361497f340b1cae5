// Every device-local preference key and the keys of the middleware's settings map that the
// program reads, each with its one stored form and what its absence means. Readers and
// writers go through these instead of spelling keys and values themselves, so that a switch
// written by a settings row reads the same everywhere.
//
// Writers return whether the store kept the value; a caller that acts for the user reports
// a false.
#pragma once

#include "core/models/invoice/fiscal_enums.h"
#include "core/models/json_rules.h"
#include "core/prefs/preferences.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace pref {

// A value of one kind under one key; absent when missing or stored as another kind.
template<typename T>
    requires std::is_same_v<T, QString> || std::is_same_v<T, qint64> || std::is_same_v<T, double>
             || std::is_same_v<T, bool> || std::is_same_v<T, QStringList>
class Key
{
public:
    constexpr explicit Key(const char *name) : m_name(name) {}

    QString name() const { return QString::fromLatin1(m_name); }
    bool isStored(const Preferences &prefs) const { return get(prefs).has_value(); }
    std::optional<T> get(const Preferences &prefs) const
    {
        if constexpr (std::is_same_v<T, QString>)
            return prefs.getString(name());
        else if constexpr (std::is_same_v<T, qint64>)
            return prefs.getInt(name());
        else if constexpr (std::is_same_v<T, double>)
            return prefs.getDouble(name());
        else if constexpr (std::is_same_v<T, bool>)
            return prefs.getBool(name());
        else
            return prefs.getStringList(name());
    }
    bool set(Preferences &prefs, const T &value) const
    {
        if constexpr (std::is_same_v<T, QString>)
            return prefs.setString(name(), value);
        else if constexpr (std::is_same_v<T, qint64>)
            return prefs.setInt(name(), value);
        else if constexpr (std::is_same_v<T, double>)
            return prefs.setDouble(name(), value);
        else if constexpr (std::is_same_v<T, bool>)
            return prefs.setBool(name(), value);
        else
            return prefs.setStringList(name(), value);
    }
    bool remove(Preferences &prefs) const { return prefs.remove(name()); }

private:
    const char *m_name;
};

// A number or truth value with the meaning of its absence.
template<typename T>
class KeyOr : public Key<T>
{
public:
    constexpr KeyOr(const char *name, T absent) : Key<T>(name), m_absent(absent) {}

    T absent() const { return m_absent; }
    T value(const Preferences &prefs) const { return this->get(prefs).value_or(m_absent); }

private:
    T m_absent;
};

// A text with the meaning of its absence.
class TextOr : public Key<QString>
{
public:
    constexpr TextOr(const char *name, const char *absent) : Key<QString>(name), m_absent(absent) {}

    QString absent() const { return QString::fromLatin1(m_absent); }
    QString value(const Preferences &prefs) const { return get(prefs).value_or(absent()); }

private:
    const char *m_absent;
};

// The text "enabled" or "disabled". Most switches are off unless "enabled"; a few are on
// unless "disabled". Some are removed instead of written as "disabled".
class Switch
{
public:
    enum class Absent { Off, On };
    enum class WhenOff { WriteDisabled, Remove };

    constexpr explicit Switch(const char *name, Absent absent = Absent::Off,
                              WhenOff whenOff = WhenOff::WriteDisabled)
        : m_name(name), m_absent(absent), m_whenOff(whenOff)
    {
    }

    QString name() const { return QString::fromLatin1(m_name); }
    Absent absent() const { return m_absent; }
    // What the switch's readers take it as.
    bool isOn(const Preferences &prefs) const;
    // Exactly "enabled": how a settings row shows a switch that its readers take as on when
    // absent.
    bool isEnabled(const Preferences &prefs) const;
    bool isStored(const Preferences &prefs) const;
    bool set(Preferences &prefs, bool on) const;

    static QString enabledText() { return QStringLiteral("enabled"); }
    static QString disabledText() { return QStringLiteral("disabled"); }

private:
    const char *m_name;
    Absent m_absent;
    WhenOff m_whenOff;
};

// A list of texts, each the decimal fiscal code of a member of E. Entries that are no code
// of E are skipped, so a store edited by hand cannot add a type nobody offered.
template<typename E>
class CodeList : public Key<QStringList>
{
public:
    using Key<QStringList>::Key;

    std::optional<QList<E>> members(const Preferences &prefs) const;
    // The stored members; every member of E when absent.
    QList<E> membersOrAll(const Preferences &prefs) const;
    bool setMembers(Preferences &prefs, const QList<E> &members) const;
};

extern template class CodeList<InvoiceType>;
extern template class CodeList<TransactionType>;
extern template class CodeList<PaymentType>;

// A JSON object stored as text. Unreadable or oversized text, or text that is no object,
// reads as absent.
class JsonText : public Key<QString>
{
public:
    using Key<QString>::Key;

    std::optional<Json> object(const Preferences &prefs) const;
    // The stored object; an empty object when absent.
    Json objectOrEmpty(const Preferences &prefs) const { return object(prefs).value_or(Json::object()); }
    bool setObject(Preferences &prefs, const Json &object) const;
};

// The fiscal code of a member of E back to the member; nothing for other numbers.
template<typename E>
std::optional<E> fromFiscalCode(int code)
{
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        if (getInt(E(i)) == code)
            return E(i);
    return std::nullopt;
}

// The keys, in alphabetical order. A key marked "reader's own" has no agreed absent
// meaning: its one reader decides.

inline constexpr CodeList<InvoiceType> kAllowedInvoiceTypes{"allowedInvoiceTypes"};
// Absent: the middleware's list (see allowedPaymentTypes below).
inline constexpr CodeList<PaymentType> kAllowedPaymentTypes{"allowedPaymentTypes"};
inline constexpr CodeList<TransactionType> kAllowedTransactionTypes{"allowedTransactionTypes"};
inline constexpr JsonText kArticleOrders{"articleOrders"}; // reader's own
inline constexpr Switch kAutoPrintOrderAfterFiscal{"autoPrintOrderAfterFiscal"};
inline constexpr TextOr kBillInputType{"billInputType", "standard"}; // "standard" or "legacy"
inline constexpr KeyOr<bool> kCardPinIsVisible{"cardPinIsVisible", false};
inline constexpr JsonText kCurrentIpsQrData{"currentIpsQrData"}; // reader's own
inline constexpr Key<QString> kDefaultEInvoiceTax{"defaultEInvoiceTax"};
inline constexpr Key<QString> kDefaultEInvoiceTaxReason{"defaultEInvoiceTaxReason"};
// A position id; the reader stores -1 when there is none to choose.
inline constexpr Key<qint64> kDefaultHorecaPosition{"defaultHorecaPosition"};
inline constexpr TextOr kDefaultOrder{"defaultOrder", "kitchen"}; // "kitchen" or "bar"
inline constexpr KeyOr<qint64> kDefaultPaymentType{"defaultPaymentType", 1}; // Cash
inline constexpr Key<QString> kDefaultTax{"defaultTax"};
inline constexpr KeyOr<bool> kDenominationsPaymentInput{"denominationsPaymentInput", false};
inline constexpr Switch kDisableQuantityDecimals{"disableQuantityDecimals"};
inline constexpr Switch kDiscountOnItemAllowed{"discountOnItemAllowed", Switch::Absent::Off,
                                               Switch::WhenOff::Remove};
inline constexpr TextOr kEInvoiceNrPrefix{"eInvoiceNrPrefix", ""};
inline constexpr TextOr kEInvoiceNrSuffix{"eInvoiceNrSuffix", ""};
// Absent: 0 in the e-invoice settings form, 1 in the e-invoice dialog (see below).
inline constexpr Key<qint64> kEInvoiceValDaysNr{"eInvoiceValDaysNr"};
inline constexpr KeyOr<bool> kExtendedBarcode27{"extendedBarcode27", false};
inline constexpr Switch kGroupArticlesOnInvoice{"groupArticlesOnInvoice"};
// 0 input, 1 tiles, 2 list; absent depends on the screen (see homeTabIndex below).
inline constexpr Key<qint64> kHomeTabIndex{"homeTabIndex"};
inline constexpr TextOr kHomeThemeName{"homeThemeName", "expandableOnLarge"}; // or "standard"
inline constexpr Key<double> kHorecaSliderValue{"horecaSliderValue"}; // reader's own
inline constexpr Key<QString> kImageFormatEmail{"imageFormatEmail"}; // "Pdf" or "Png"; reader's own
inline constexpr TextOr kImageFormatPreview{"imageFormatPreview", "Png"}; // or "Pdf"
inline constexpr Switch kInventoryCheck{"inventoryCheck"};
inline constexpr KeyOr<qint64> kInvoiceLayoutPreview{"invoiceLayoutPreview", 1}; // 1 or 2
inline constexpr Switch kIpsQrEnabled{"ipsQrEnabled"};
// {"accountNumber", "businessName", "address", "city", "paymentCode"}; absent: empty object.
inline constexpr JsonText kIpsQrSettings{"ipsQrSettings"};
inline constexpr Key<bool> kKioskModeEnabled{"kioskModeEnabled"}; // reader's own
inline constexpr Key<QString> kLastLoggedIn{"lastLoggedIn"}; // the cashier's name
inline constexpr TextOr kLastSendEmailAdr{"lastSendEmailAdr", ""};
inline constexpr Key<QString> kLastSendEmailFormat{"lastSendEmailFormat"}; // absent: the first offered
inline constexpr Switch kLettersOnKeyboard{"lettersOnKeyboard"};
inline constexpr Key<QString> kLocale{"locale"}; // the localisation layer's own
// On for its readers; a settings row shows it on only when "enabled".
inline constexpr Switch kLongPressPrint{"longPressPrint", Switch::Absent::On};
inline constexpr KeyOr<double> kMaxInvoiceAmount{"maxInvoiceAmount", 1000000};
inline constexpr Switch kMaxSizeKeyboard{"maxSizeKeyboard"};
inline constexpr Key<double> kMostCommonSliderValue{"mostCommonSliderValue"}; // reader's own
inline constexpr Switch kOpenAccounts{"openAccounts"}; // HoReCa mode
inline constexpr Switch kOpenDrawer{"openDrawer"};
inline constexpr TextOr kOrderPrintMode{"orderPrintMode", "all"}; // or "changesOnly"
// "portrait" or "landscape"; absent: no orientation is requested.
inline constexpr Key<QString> kOrientationPreview{"orientationPreview"};
inline constexpr Switch kPaymentTypeShortcuts{"paymentTypeShortcuts", Switch::Absent::On};
inline constexpr Switch kPersistPaymentTypes{"persistPaymentTypes"};
inline constexpr Switch kPinOnlyLogin{"pinOnlyLogin"};
inline constexpr Switch kPostPrintLogout{"postPrintLogout"};
inline constexpr Switch kPrefAutologinEnabled{"prefAutologinEnabled"};
inline constexpr Switch kPrefPrintEnabled{"prefPrintEnabled"};
inline constexpr Switch kPrefPtEnabled{"prefPtEnabled"};
inline constexpr Switch kPrefScaleEnabled{"prefScaleEnabled"};
// "Slip" or "Invoice". The issuing request sends the stored text, null when absent.
inline constexpr TextOr kReceiptLayoutEmail{"receiptLayoutEmail", "Slip"};
inline constexpr TextOr kReceiptLayoutPreview{"receiptLayoutPreview", "Slip"}; // or "Invoice"
inline constexpr Switch kRefundCopyPaymentType{"refundCopyPaymentType"};
inline constexpr Switch kReverseReceiptItems{"reverseReceiptItems"};
inline constexpr Switch kShowArticleErrorDialog{"showArticleErrorDialog"};
// A tile with a picture names its article unless the cashier turned the names off.
inline constexpr KeyOr<bool> kShowArticleNameOnImage{"showArticleNameOnImage", true};
inline constexpr Switch kShowExternalAppLauncher{"showExternalAppLauncher", Switch::Absent::On};
inline constexpr Key<bool> kShowInputBill{"showInputBill"}; // reader's own
inline constexpr Key<bool> kShowLists{"showLists"}; // reader's own
inline constexpr Switch kShowQuantityOnArticleCard{"showQuantityOnArticleCard"};
// Absent: not accepted; start-up also takes the absence as the first start.
inline constexpr KeyOr<bool> kTermsOfUseAccepted{"termsOfUseAccepted", false};
// The fiscal request whose outcome is not known yet (UnconfirmedReceipt); absent when none.
inline constexpr JsonText kUnconfirmedReceipt{"unconfirmedReceipt"};
// On for its readers; a settings row shows it on only when "enabled".
inline constexpr Switch kVatChangeOnInvoiceAllowed{"vatChangeOnInvoiceAllowed", Switch::Absent::On};

// Every switch above.
const QList<Switch> &switches();

// Screens of at least this width show the tiles by default.
inline constexpr int kHomeTilesMinWidth = 635;
// The stored tab, else 1 (tiles) on a screen at least kHomeTilesMinWidth wide, else 0.
qint64 homeTabIndex(const Preferences &prefs, int screenWidth);
qint64 eInvoiceValDaysInForm(const Preferences &prefs);   // absent: 0
qint64 eInvoiceValDaysInDialog(const Preferences &prefs); // absent: 1

} // namespace pref

// The keys of the middleware's settings map that the program reads or writes. The map is
// read whole and written as partial maps; a reader copes with a map that is missing or
// is no object.
namespace mw_settings {

class Key
{
public:
    constexpr explicit Key(const char *name) : m_name(name) {}

    const char *name() const { return m_name; }
    // The value, nullptr when the map lacks the key or holds null there.
    const Json *find(const std::optional<Json> &settings) const;
    bool isPresent(const std::optional<Json> &settings) const { return find(settings) != nullptr; }
    // A map that names only this key: the body that changes it alone.
    Json partial(Json value) const;

private:
    const char *m_name;
};

// Only JSON true is on.
class Flag : public Key
{
public:
    using Key::Key;
    bool isOn(const std::optional<Json> &settings) const;
};

class Text : public Key
{
public:
    using Key::Key;
    std::optional<QString> get(const std::optional<Json> &settings) const; // absent unless a text
    bool isNonEmpty(const std::optional<Json> &settings) const;
};

class Integer : public Key
{
public:
    using Key::Key;
    std::optional<qint64> get(const std::optional<Json> &settings) const; // absent unless an integer
};

// A list of texts; numbers in it (fiscal codes are written either way) read as their
// decimal texts, other entries are skipped.
class TextList : public Key
{
public:
    using Key::Key;
    std::optional<QStringList> get(const std::optional<Json> &settings) const; // absent unless a list
};

// A key one level down, under "lpfr" or "printerSettings": a partial map that names it
// leaves the other keys of its parent as they are.
class SubKey
{
public:
    constexpr SubKey(const char *parent, const char *name) : m_parent(parent), m_name(name) {}

    const char *parent() const { return m_parent; }
    const char *name() const { return m_name; }
    const Json *find(const std::optional<Json> &settings) const;
    std::optional<QString> text(const std::optional<Json> &settings) const; // absent unless a text
    Json partial(Json value) const; // {parent: {name: value}}

private:
    const char *m_parent;
    const char *m_name;
};

// The copy after a confirmed partial save: the keys the body names take its values, one
// level deeper under "printerSettings" and "lpfr"; every other key stays. A copy that is
// absent or no object starts empty.
Json patched(const std::optional<Json> &settings, const Json &partial);

// In alphabetical order, with the forms whose rows edit them.

inline constexpr TextList kAllowedPaymentTypes{"allowedPaymentTypes"}; // fiscal codes
// The middleware's own interface language, a supported locale key ("sr-Cyrl-RS", "sr-RS",
// ...); also under "lpfr".
inline constexpr Text kApplicationLanguage{"applicationLanguage"};
inline constexpr SubKey kLpfrApplicationLanguage{"lpfr", "applicationLanguage"};
inline constexpr Flag kAutoResetTotalsAndCash{"autoResetTotalsAndCash"};
// The device lists the middleware offers; their shape is the reading form's.
inline constexpr Key kAvailableDisplayDevices{"availableDisplayDevices"};
inline constexpr Key kAvailableEftPosDevices{"availableEftPosDevices"};
inline constexpr Key kAvailableEftPosProtocols{"availableEftPosProtocols"};
inline constexpr TextList kAvailablePrinters{"availablePrinters"};
inline constexpr TextList kAvailablePrinterTypes{"availablePrinterTypes"};
inline constexpr Key kAvailableScaleDevices{"availableScaleDevices"};
inline constexpr Key kAvailableScaleProtocols{"availableScaleProtocols"};
inline constexpr Text kBarPrinter{"barPrinter"};
inline constexpr Text kDisplayDeviceName{"displayDeviceName"};
inline constexpr Integer kDisplayDeviceRs232BaudRate{"displayDeviceRs232BaudRate"};
inline constexpr Integer kDisplayDeviceRs232DataBits{"displayDeviceRs232DataBits"};
inline constexpr Integer kDisplayDeviceRs232HardwareFlowControl{"displayDeviceRs232HardwareFlowControl"};
inline constexpr Integer kDisplayDeviceRs232Parity{"displayDeviceRs232Parity"};
inline constexpr Integer kDisplayDeviceRs232StopBits{"displayDeviceRs232StopBits"};
inline constexpr Flag kDisplayEnabled{"displayEnabled"};
inline constexpr Text kDisplayHandler{"displayHandler"};
inline constexpr Text kDisplayProtocol{"displayProtocol"};
inline constexpr Text kDisplayTextCodePage{"displayTextCodePage"};
inline constexpr Integer kDisplayTextCols{"displayTextCols"};
inline constexpr Integer kDisplayTextRows{"displayTextRows"};
inline constexpr Text kEFakturaApiKey{"eFakturaApiKey"};
// The seller of the e-invoices (company data form).
inline constexpr Text kEFakturaCompanyAddress{"eFakturaCompanyAddress"};
inline constexpr Text kEFakturaCompanyBankAccount{"eFakturaCompanyBankAccount"};
inline constexpr Text kEFakturaCompanyCity{"eFakturaCompanyCity"};
inline constexpr Text kEFakturaCompanyEMail{"eFakturaCompanyEMail"};
inline constexpr Text kEFakturaCompanyName{"eFakturaCompanyName"};
inline constexpr Text kEFakturaCompanyPhone{"eFakturaCompanyPhone"};
inline constexpr Text kEFakturaCompanyRegistrationId{"eFakturaCompanyRegistrationId"};
inline constexpr Text kEFakturaCompanyTaxId{"eFakturaCompanyTaxId"};
inline constexpr Text kEOtpremnicaApiKey{"eOtpremnicaApiKey"};
inline constexpr Text kEftPosCredentials{"eftPosCredentials"}; // a secret
inline constexpr Text kEftPosDeviceName{"eftPosDeviceName"};
inline constexpr Integer kEftPosDeviceRs232BaudRate{"eftPosDeviceRs232BaudRate"};
inline constexpr Integer kEftPosDeviceRs232DataBits{"eftPosDeviceRs232DataBits"};
inline constexpr Integer kEftPosDeviceRs232HardwareFlowControl{"eftPosDeviceRs232HardwareFlowControl"};
inline constexpr Integer kEftPosDeviceRs232Parity{"eftPosDeviceRs232Parity"};
inline constexpr Integer kEftPosDeviceRs232StopBits{"eftPosDeviceRs232StopBits"};
inline constexpr Flag kEftPosInternalPrint{"eftPosInternalPrint"};
inline constexpr Flag kEftPosKeepAlive{"eftPosKeepAlive"};
inline constexpr Flag kEftPosPrint{"eftPosPrint"};
inline constexpr Text kEftPosProtocol{"eftPosProtocol"};
inline constexpr Text kInvoiceMemorandumImageBase64{"invoiceMemorandumImageBase64"};
inline constexpr Flag kIssueCopyOnRefund{"issueCopyOnRefund"};
inline constexpr Key kLpfr{"lpfr"};
inline constexpr SubKey kLpfrAvailableSmartCardReaders{"lpfr", "availableSmartCardReaders"};
inline constexpr SubKey kLpfrExternalStorageFolder{"lpfr", "externalStorageFolder"};
inline constexpr SubKey kLpfrSmartCardReaderName{"lpfr", "smartCardReaderName"};
inline constexpr Text kLpfrUrl{"lpfrUrl"};
inline constexpr Text kOrdersPrinter{"ordersPrinter"};
inline constexpr Text kPaymentPrinter{"paymentPrinter"};
// The length of every cashier's PIN; absent: kDefaultPinLength.
inline constexpr Integer kPinLength{"pinLength"};
inline constexpr int kDefaultPinLength = 4;
inline constexpr int kMinPinLength = 4;
inline constexpr int kMaxPinLength = 10;
inline constexpr Text kPosName{"posName"};
// Cloud mode: the printer of the one slot at the top level; "PDF" and "USB" name no device.
inline constexpr Text kPrinterName{"printerName"};
inline constexpr Key kPrinterSettings{"printerSettings"}; // slots "1" to "5"
inline constexpr Text kPrinterType{"printerType"};        // absent: "EscPos"
inline constexpr Flag kReceiptCutPaperAfterHeader{"receiptCutPaperAfterHeader"};
inline constexpr Flag kReceiptCutPaperBeforeFooter{"receiptCutPaperBeforeFooter"};
inline constexpr Text kReceiptDiscountText{"receiptDiscountText"};
inline constexpr Text kReceiptFooterImage{"receiptFooterImage"};
inline constexpr TextList kReceiptFooterTextLines{"receiptFooterTextLines"};
// Where the article code stands on the receipt: "Left", "Right", "Up", "Down" or "None".
inline constexpr Text kReceiptGtinPosition{"receiptGtinPosition"};
inline constexpr Text kReceiptHeaderImage{"receiptHeaderImage"};
inline constexpr TextList kReceiptHeaderTextLines{"receiptHeaderTextLines"};
inline constexpr Text kReceiptsPrinter{"receiptsPrinter"};
inline constexpr Text kReportsPrinter{"reportsPrinter"};
inline constexpr Flag kRunLpfr{"runLpfr"};
inline constexpr Text kScaleDeviceName{"scaleDeviceName"};
inline constexpr Integer kScaleDeviceRs232BaudRate{"scaleDeviceRs232BaudRate"};
inline constexpr Integer kScaleDeviceRs232DataBits{"scaleDeviceRs232DataBits"};
inline constexpr Integer kScaleDeviceRs232HardwareFlowControl{"scaleDeviceRs232HardwareFlowControl"};
inline constexpr Integer kScaleDeviceRs232Parity{"scaleDeviceRs232Parity"};
inline constexpr Integer kScaleDeviceRs232StopBits{"scaleDeviceRs232StopBits"};
inline constexpr Text kScaleProtocol{"scaleProtocol"};
inline constexpr Flag kSyncReceipts{"syncReceipts"};
inline constexpr Text kVpfrClientCertificateBase64{"vpfrClientCertificateBase64"};
inline constexpr Text kVpfrClientCertificatePassword{"vpfrClientCertificatePassword"};
inline constexpr Flag kVpfrEnabled{"vpfrEnabled"};
inline constexpr Text kVpfrPac{"vpfrPac"};
// The instant-payment gateway is set up when all three are present (an empty text counts).
inline constexpr Key kZelpUrl{"zelpUrl"};
inline constexpr Key kZelpTerminalId{"zelpTerminalId"};
inline constexpr Key kZelpTerminalApiKey{"zelpTerminalApiKey"};

} // namespace mw_settings

namespace pref {

// The payment types offered: the stored list, else the middleware's list, else every type.
QList<PaymentType> allowedPaymentTypes(const Preferences &prefs, const std::optional<Json> &settings);

} // namespace pref
