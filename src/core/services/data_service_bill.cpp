// Bill lifecycle, payments and sums, position clearing and the last printed orders.
#include "core/services/data_service.h"

#include "core/models/invoice/fiscal_enums.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "core/text/money.h"
#include "core/rules/invoice_validation.h"
#include "core/middleware/pos_mw_utils.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Bills without a table share the key 0, so their printed order is kept in the same map as the
// orders of the tables.
qint64 positionKey(std::optional<qint64> positionId)
{
    return positionId.value_or(0);
}

// The stored list of fiscal numbers, or all of them when absent. Read as the raw texts, not
// as the key's members: a stored entry that is no integer text is a corrupt store and fails
// the call instead of being skipped.
template<typename E>
QList<int> allowedTypes(const Preferences *prefs, const pref::CodeList<E> &key,
                        const QList<int> &all, std::optional<int> current)
{
    // For example, stored entries "3", " 0" and "3" with a current type of 1 become 3, 0, 3, then
    // 3, 0, 3, 1, and end as 0, 1, 3.
    QList<int> result;
    // Without a store, or without a stored list, every type is allowed; a stored but empty list is
    // a different case and goes on to the fallback at the end.
    const std::optional<QStringList> stored = prefs ? key.get(*prefs) : std::nullopt;
    if (!stored) {
        result = all;
    } else {
        for (const QString &entry : *stored) {
            bool ok = false;
            const int number = entry.trimmed().toInt(&ok);
            if (!ok)
                throw std::invalid_argument(
                    QStringLiteral("%1: \"%2\" is no integer").arg(key.name(), entry).toStdString());
            result.append(number);
        }
    }
    if (current && !result.contains(*current))
        result.append(*current);
    // std::unique drops only equal neighbours, so the list must be sorted first. The order also
    // gives callers their ascending numbers.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    // Keeps the promise that the list is never empty, for a list stored without entries and no
    // current type asked for.
    if (result.isEmpty())
        result.append(0);
    return result;
}

} // namespace

void DataService::clearInvoice()
{
    // initInvoice would refuse a held bill too, but silently, and the steps after it would still
    // run and empty the table's stored bill.
    if (refusedWhileUnconfirmed())
        return;
    initInvoice();
    // A QCoro task runs at once up to its first suspension, so the stored position is already
    // forgotten when the listeners are told; only the middleware's answer is still open.
    async::startDetached(clearPosition(), QStringLiteral("clearPosition"));
    notifyListeners();
}

void DataService::initInvoice()
{
    // The bill of a receipt that may have been signed is never dropped in silence.
    if (m_unconfirmed->isHeld())
        return;
    // The reset works on a copy and hands it over in one replace. Fields not touched here, such as
    // the cashier name and the invoice number, carry over.
    Invoice bill = m_bill->invoice();
    bill.items.clear();
    const qint64 paymentNumber = m_prefs ? pref::kDefaultPaymentType.value(*m_prefs)
                                         : pref::kDefaultPaymentType.absent();
    // The range is checked on the 64-bit number before it is narrowed to int. A stored 7 or -1
    // gives Cash.
    const PaymentType paymentType = (paymentNumber >= 0 && paymentNumber <= 6)
                                        ? paymentTypeFromInt(int(paymentNumber))
                                        : PaymentType::Cash;
    // One payment of 0 rather than none: followPaymentAmount only updates a bill with exactly one
    // payment, so this one can grow with the lines.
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
    m_bill->clearExtras();
    m_bill->replace(std::move(bill));
    // A temporary cashier's rights end with the bill they were given for.
    if (m_session->temporaryCashier())
        m_session->setTemporaryCashier(std::nullopt);

    clearCurrentItem();
    // Only the order kept without a table is dropped here; the one of a selected table goes in
    // clearPosition.
    clearLastPrintedOrder(std::nullopt);
}

void DataService::clearCurrentItem()
{
    m_currentItem = Item::blank();
}

QList<int> DataService::getAllowedInvoiceTypes(bool includeCurrent) const
{
    QList<int> all;
    for (InvoiceType type : allInvoiceTypes())
        all.append(getInt(type));
    return allowedTypes(m_prefs, pref::kAllowedInvoiceTypes, all,
                        includeCurrent ? std::optional<int>(getInt(currentInvoice().invoiceType))
                                       : std::nullopt);
}

QList<int> DataService::getAllowedTransactionTypes(bool includeCurrent) const
{
    QList<int> all;
    for (TransactionType type : allTransactionTypes())
        all.append(getInt(type));
    return allowedTypes(m_prefs, pref::kAllowedTransactionTypes, all,
                        includeCurrent
                            ? std::optional<int>(getInt(currentInvoice().transactionType))
                            : std::nullopt);
}

// The order of the loop is the preference, not the fiscal number: with Training and Advance
// allowed the answer is Training. The bill's present type is left out, so a reset does not inherit
// it. Normal also answers when no listed type is allowed.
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

// Refund is chosen only when the allowed types contain it and not Sale.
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
    if (refusedWhileUnconfirmed())
        return;
    // Replaces all earlier payments, split ones included. Lines of 1000 with 300 paid in advance
    // give one payment of 700.
    m_bill->setPayments({Payment{currentToBePaidSum(), type}});
    notifyListeners();
}

void DataService::setPayments(const QList<Payment> &payments)
{
    if (refusedWhileUnconfirmed())
        return;
    // A copy first: the argument may be the bill's own list.
    m_bill->setPayments(QList<Payment>(payments));
    notifyListeners();
}

bool DataService::isAnyPaymentType(const QList<PaymentType> &types) const
{
    // A split bill answers false even when each of its payments has a listed type.
    const QList<Payment> &payments = m_bill->payments();
    return payments.size() == 1 && types.contains(payments.first().paymentType);
}

void DataService::updatePaymentAmount()
{
    if (followPaymentAmount())
        notifyListeners();
}

bool DataService::followPaymentAmount()
{
    if (m_bill->payments().size() != 1)
        return false;
    // The type is copied out first, because setPayments replaces the list it is read from.
    const PaymentType type = m_bill->payments().first().paymentType;
    m_bill->setPayments({Payment{currentToBePaidSum(), type}});
    // True means the payment was set again, even if the amount came out the same.
    return true;
}

namespace {

// A missing map, a missing key and a key without a value all come back as none, which the sums
// below count as 0.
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

// Left unrounded for the callers: three lines of 0.004 make 0.012 and so 0.01, while rounding each
// line first would lose them all.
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
    return bringToDecimals(linesTotal(currentInvoice()), 2);
}

double DataService::currentToBePaidSum() const
{
    // Not held at zero: lines of 1000 with 1200 paid in advance give -200.
    return bringToDecimals(linesTotal(currentInvoice()) - advancePaid(m_bill->advancePaidMap()).value_or(0),
                           2);
}

double DataService::currentPaymentSum() const
{
    // The advance counts as paid here and is taken off in currentToBePaidSum. With lines of 1000,
    // an advance of 300 and a payment of 700, this gives 1000, equal to currentSum.
    return bringToDecimals(
        paymentsTotal(currentInvoice()) + advancePaid(m_bill->advancePaidMap()).value_or(0), 2);
}

double DataService::currentCash() const
{
    // A second cash payment is not added to the first.
    for (const Payment &payment : m_bill->payments()) {
        if (payment.paymentType == PaymentType::Cash)
            return bringToDecimals(payment.amount, 2);
    }
    return 0;
}

double DataService::getMaxInvoiceAmount() const
{
    return m_prefs ? pref::kMaxInvoiceAmount.value(*m_prefs) : pref::kMaxInvoiceAmount.absent();
}

PosMwUtils::IssuingState DataService::issuingState() const
{
    PosMwUtils::IssuingState state;
    state.finalInvoice = m_bill->finalInvoice();
    state.invoiceNote = m_bill->note();
    state.advanceLastInvoiceNumber = m_bill->advanceLastInvoiceNumber();
    state.advanceLastInvoiceDateTime = m_bill->advanceLastInvoiceDateTime();
    state.advancePayments = m_bill->advancePayments();
    state.deviceSettings = deviceSettings();
    state.prefs = m_prefs;
    return state;
}

std::optional<QString> DataService::validateInvoice() const
{
    // The leading :: is needed; without it the name would find this method, which takes no
    // argument.
    return ::validateInvoice(currentInvoice());
}

QCoro::Task<> DataService::clearPosition()
{
    // Only a table with an id has a stored bill to empty; a bill without one ends here with no
    // request.
    if (!isHorecaEnabled() || !m_currentPosition || !m_currentPosition->id)
        co_return;
    const qint64 id = *m_currentPosition->id;
    // Carries just the id and no bill; the list beside it names "invoice" as the field to write,
    // so the table's other details are not named.
    Position emptied;
    emptied.id = id;
    QStringList items;
    items.append(QStringLiteral("invoice"));
    // Forgotten before the request: the table holds no bill now, so a store that comes
    // meanwhile does not write the empty one back.
    m_savedPositionId.reset();
    m_savedPositionInvoice.reset();
    clearLastPrintedOrder(id);
    co_await PosMwUtils::updatePosition(emptied, items);
}

std::optional<QMap<QString, double>> DataService::getLastPrintedOrder(
    std::optional<qint64> positionId) const
{
    // None means nothing was saved for the position; an order saved empty comes back as an empty
    // map.
    const auto it = m_lastPrintedOrders.constFind(positionKey(positionId));
    if (it == m_lastPrintedOrders.cend())
        return std::nullopt;
    return *it;
}

void DataService::saveLastPrintedOrder(std::optional<qint64> positionId,
                                       const QMap<QString, double> &order)
{
    // Replaces the position's earlier order as a whole; quantities are not added to it.
    m_lastPrintedOrders.insert(positionKey(positionId), order);
}

void DataService::clearLastPrintedOrder(std::optional<qint64> positionId)
{
    // Does nothing when the position has no saved order, so callers need not check first.
    m_lastPrintedOrders.remove(positionKey(positionId));
}
