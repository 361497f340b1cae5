// Bill lifecycle, payments and sums, position clearing and the last printed orders.
#include "core/services/data_service.h"

#include "core/localization/localization.h"
#include "core/models/invoice/fiscal_enums.h"
#include "core/services/file_preferences.h"
#include "core/ui_bridge.h"
#include "core/utils/async_utils.h"
#include "core/utils/money.h"
#include "core/utils/invoice_validation.h"
#include "core/utils/pos_mw_utils.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// The program's store, opened once; DataService::prefs points at it.
std::unique_ptr<FilePreferences> &ownedStore()
{
    static std::unique_ptr<FilePreferences> store;
    return store;
}

std::optional<QString> &pendingPreferencesNotice()
{
    static std::optional<QString> notice;
    return notice;
}

constexpr double kDefaultMaxInvoiceAmount = 1000000;

qint64 positionKey(std::optional<qint64> positionId)
{
    return positionId.value_or(0);
}

// The stored list of fiscal numbers, or all of them when absent. A stored entry that is no
// integer text fails the call.
QList<int> allowedTypes(const Preferences *prefs, const QString &key, const QList<int> &all,
                        std::optional<int> current)
{
    QList<int> result;
    const std::optional<QStringList> stored = prefs ? prefs->getStringList(key) : std::nullopt;
    if (!stored) {
        result = all;
    } else {
        for (const QString &entry : *stored) {
            bool ok = false;
            const int number = entry.trimmed().toInt(&ok);
            if (!ok)
                throw std::invalid_argument(
                    QStringLiteral("%1: \"%2\" is no integer").arg(key, entry).toStdString());
            result.append(number);
        }
    }
    if (current && !result.contains(*current))
        result.append(*current);
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    if (result.isEmpty())
        result.append(0);
    return result;
}

} // namespace

QCoro::Task<> DataService::ensureInitialized()
{
    if (prefs)
        co_return;
    // The store is never deleted: unreadable content was moved aside by open(); an I/O
    // failure throws and start-up reports it.
    ownedStore() = FilePreferences::open();
    prefs = ownedStore().get();
    if (const std::optional<QString> movedTo = ownedStore()->takeMovedAsideNotice()) {
        const QString text = l10n::tr("preferencesMovedAside", {{"p", *movedTo}});
        if (UiBridge *bridge = UiBridge::instance()) {
            UiBridge::Alert alert;
            alert.message = text;
            alert.barrierDismissible = true;
            async::startDetached(bridge->alert(alert), QStringLiteral("preferencesMovedAside"));
        } else {
            pendingPreferencesNotice() = text;
        }
    }
    clearInvoice();
}

std::optional<QString> DataService::takePreferencesNotice()
{
    return std::exchange(pendingPreferencesNotice(), std::nullopt);
}

void DataService::clearInvoice()
{
    initInvoice();
    async::startDetached(clearPosition(), QStringLiteral("clearPosition"));
    notifyListeners();
}

void DataService::initInvoice()
{
    Invoice &bill = currentInvoice;
    bill.items.clear();
    const std::optional<qint64> defaultPayment =
        prefs ? prefs->getInt(QStringLiteral("defaultPaymentType")) : std::nullopt;
    const qint64 paymentNumber = defaultPayment.value_or(1);
    const PaymentType paymentType = (paymentNumber >= 0 && paymentNumber <= 6)
                                        ? paymentTypeFromInt(int(paymentNumber))
                                        : PaymentType::Cash;
    bill.payment = {Payment{0, paymentType}};
    bill.referentDocumentDT.reset();
    bill.referentDocumentNumber.reset();
    bill.buyerCostCenterId.reset();
    bill.buyerId.reset();
    bill.invoiceType = getFirstAvailableInvoiceType();
    bill.transactionType = getFirstAvailableTransactionType();
    bill.dateAndTimeOfIssue.reset();
    bill.email.reset();
    bill.nbsIpsQrCodeData.reset();

    advancePayments.reset();
    advanceLastInvoiceNumber.reset();
    advanceLastInvoiceDateTime.reset();
    advancePaidMap.reset();
    defaultDiscount = 0;
    invoiceNote.clear();
    pendingInvoiceResult.reset();
    readOnlyInvoice = false;
    finalInvoice = false;
    advanceRemaining.reset();
    eInvoiceMode = false;
    eInvoice.reset();
    m_temporaryCashier.reset();

    clearCurrentItem();
    clearLastPrintedOrder(std::nullopt);
}

void DataService::clearCurrentItem()
{
    currentItem = Item::blank();
}

QList<int> DataService::getAllowedInvoiceTypes(bool includeCurrent) const
{
    QList<int> all;
    for (InvoiceType type : allInvoiceTypes())
        all.append(getInt(type));
    return allowedTypes(prefs, QStringLiteral("allowedInvoiceTypes"), all,
                        includeCurrent ? std::optional<int>(getInt(currentInvoice.invoiceType))
                                       : std::nullopt);
}

QList<int> DataService::getAllowedTransactionTypes(bool includeCurrent) const
{
    QList<int> all;
    for (TransactionType type : allTransactionTypes())
        all.append(getInt(type));
    return allowedTypes(prefs, QStringLiteral("allowedTransactionTypes"), all,
                        includeCurrent
                            ? std::optional<int>(getInt(currentInvoice.transactionType))
                            : std::nullopt);
}

InvoiceType DataService::getFirstAvailableInvoiceType() const
{
    const QList<int> allowed = getAllowedInvoiceTypes(false);
    for (InvoiceType type : {InvoiceType::Normal, InvoiceType::Proforma, InvoiceType::Copy,
                             InvoiceType::Training, InvoiceType::Advance}) {
        if (allowed.contains(getInt(type)))
            return type;
    }
    return InvoiceType::Normal;
}

TransactionType DataService::getFirstAvailableTransactionType() const
{
    const QList<int> allowed = getAllowedTransactionTypes(false);
    for (TransactionType type : {TransactionType::Sale, TransactionType::Refund}) {
        if (allowed.contains(getInt(type)))
            return type;
    }
    return TransactionType::Sale;
}

void DataService::setPaymentType(PaymentType type)
{
    currentInvoice.payment = {Payment{currentToBePaidSum(), type}};
    notifyListeners();
}

void DataService::setPayments(const QList<Payment> &payments)
{
    // A copy first: the argument may be the bill's own list.
    const QList<Payment> copy = payments;
    currentInvoice.payment.clear();
    currentInvoice.payment.append(copy);
    notifyListeners();
}

bool DataService::isAnyPaymentType(const QList<PaymentType> &types) const
{
    return currentInvoice.payment.size() == 1
           && types.contains(currentInvoice.payment.first().paymentType);
}

void DataService::updatePaymentAmount()
{
    if (currentInvoice.payment.size() != 1)
        return;
    const PaymentType type = currentInvoice.payment.first().paymentType;
    currentInvoice.payment = {Payment{currentToBePaidSum(), type}};
    notifyListeners();
}

namespace {

std::optional<double> advancePaid(
    const std::optional<QMap<QString, std::optional<double>>> &advancePaidMap)
{
    if (!advancePaidMap)
        return std::nullopt;
    const auto it = advancePaidMap->constFind(QStringLiteral("advancePaid"));
    if (it == advancePaidMap->cend())
        return std::nullopt;
    return *it;
}

double linesTotal(const Invoice &bill)
{
    double sum = 0;
    for (const Item &item : bill.items)
        sum += item.totalAmount;
    return sum;
}

double paymentsTotal(const Invoice &bill)
{
    double sum = 0;
    for (const Payment &payment : bill.payment)
        sum += payment.amount;
    return sum;
}

} // namespace

double DataService::currentSum() const
{
    return bringToDecimals(linesTotal(currentInvoice), 2);
}

double DataService::currentToBePaidSum() const
{
    return bringToDecimals(linesTotal(currentInvoice) - advancePaid(advancePaidMap).value_or(0),
                           2);
}

double DataService::currentPaymentSum() const
{
    return bringToDecimals(
        paymentsTotal(currentInvoice) + advancePaid(advancePaidMap).value_or(0), 2);
}

double DataService::currentCash() const
{
    for (const Payment &payment : currentInvoice.payment) {
        if (payment.paymentType == PaymentType::Cash)
            return bringToDecimals(payment.amount, 2);
    }
    return 0;
}

double DataService::getMaxInvoiceAmount() const
{
    if (!prefs)
        return kDefaultMaxInvoiceAmount;
    return prefs->getDouble(QStringLiteral("maxInvoiceAmount")).value_or(kDefaultMaxInvoiceAmount);
}

std::optional<QString> DataService::validateInvoice() const
{
    return ::validateInvoice(currentInvoice);
}

QCoro::Task<> DataService::clearPosition()
{
    if (!isHorecaEnabled() || !currentPosition || !currentPosition->id)
        co_return;
    const qint64 id = *currentPosition->id;
    Position emptied;
    emptied.id = id;
    QStringList items;
    items.append(QStringLiteral("invoice"));
    co_await PosMwUtils::updatePosition(emptied, items);
    savedPositionId.reset();
    savedPositionInvoice.reset();
    // The position whose bill was emptied, even if another was selected meanwhile.
    clearLastPrintedOrder(id);
}

std::optional<QMap<QString, double>> DataService::getLastPrintedOrder(
    std::optional<qint64> positionId) const
{
    const auto it = lastPrintedOrders.constFind(positionKey(positionId));
    if (it == lastPrintedOrders.cend())
        return std::nullopt;
    return *it;
}

void DataService::saveLastPrintedOrder(std::optional<qint64> positionId,
                                       const QMap<QString, double> &order)
{
    lastPrintedOrders.insert(positionKey(positionId), order);
}

void DataService::clearLastPrintedOrder(std::optional<qint64> positionId)
{
    lastPrintedOrders.remove(positionKey(positionId));
}
