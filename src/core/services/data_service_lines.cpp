// Adding and removing bill lines with the sale's rules and the bill-editing rights;
// refund, copy and duplicate of a journal entry; whole-bill discount and tax removal.
#include "core/services/data_service.h"

#include "core/localization/localization.h"
#include "core/models/article.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/rules/bill_rules.h"
#include "core/text/number_texts.h"
#include "core/text/money.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/rules/promotion_utils.h"

#include <exception>

namespace {

// Adds and removes bill lines under the sale's rules, checks the cashier's editing rights, turns
// journal entries into new bills, and applies a discount or tax removal to the whole bill. Adding
// a line runs through refusals and waits first and touches m_bill only at the end; payment,
// display and listeners follow in that order. The check methods answer at once and leave their
// alert running detached. Refund, copy and duplicate prepare a separate Invoice, set the advance
// data on m_bill and hand the invoice over last.
const QString kRemoveItems = QLatin1String("removeItems");
const QString kChangePrice = QLatin1String("changePrice");

// Outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
QString trWithName(const QString &key, const QString &p)
{
    return l10n::tr(key, {{QLatin1String("p"), p}});
}

QString trKey(const QString &key)
{
    return l10n::tr(key);
}

void toast(const QString &text, UiBridge::ToastKind kind)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(text, kind, UiBridge::kDefaultToastMs);
}

// An alert nobody waits for: the check that shows it has already answered.
void alertDetached(const QString &message)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        return;
    UiBridge::Alert alert;
    alert.message = message;
    async::startDetached(ui->alert(std::move(alert)), QLatin1String("alert"));
}

// The refusal of a bill-editing right offers the sign-in of an authorised person.
QCoro::Task<> missingRightDialog(QString message)
{
    // The message is taken by value because this coroutine runs detached and outlives the call
    // that started it.
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return;
    UiBridge::Alert alert;
    alert.message = message;
    alert.actionText = trKey(QLatin1String("authorizedPersonLogin"));
    const bool signIn = co_await ui->alert(std::move(alert));
    // The bridge may have been replaced meanwhile (tests); ask the one installed now.
    if (signIn && UiBridge::instance())
        co_await UiBridge::instance()->showTemporaryLogin();
}

void showMissingRightDialog(const QString &message)
{
    async::startDetached(missingRightDialog(message), QLatin1String("missing right dialog"));
}

// Quantity, unit price and discount must be final before this call, since both stored amounts are
// derived from them.
void recomputeLine(Item &line)
{
    line.discountAmount = line.discountValue();
    line.totalAmount = bringToDecimals(line.quantity * line.unitPriceMinusDiscount(), 2);
}

// The issuing request folded each line's discount into its unit price; undo that. A
// discount of 100 % or more cannot be undone and leaves the price.
void unfoldDiscounts(QList<Item> &lines)
{
    for (Item &line : lines) {
        // A price of 90 with a 10 % discount becomes 90 / 0.9 = 100. Only the unit price changes
        // here; the line's totals are left alone.
        if (line.discount > 0 && line.discount < 100)
            line.unitPrice = bringToDecimals(line.unitPrice / (1 - line.discount / 100), 2);
    }
}

QMap<QString, std::optional<double>> advancePaidOf(const TransactionResponse &entry)
{
    // Both keys are put in even when the entry has no figure, so a reader must check the optional
    // as well as the key.
    QMap<QString, std::optional<double>> map;
    map.insert(QLatin1String("advancePaid"), entry.advancePaid);
    map.insert(QLatin1String("advanceTax"), entry.advanceTax);
    return map;
}

} // namespace

// ---- adding and removing lines ----

bool DataService::asksForPromotion(const Item &item) const
{
    // A promotion is looked for only when nothing has set the price advantage yet: a line with a
    // discount or promotion keeps it, and refunds, e-invoices and lines without an article are
    // left out.
    return currentInvoice().transactionType != TransactionType::Refund && !m_bill->eInvoiceMode()
        && item.articleUuid && item.discount == 0 && !item.promotion;
}

QCoro::Task<bool> DataService::addToInvoice(Item item, bool replaceQuantity)
{
    if (m_bill->readOnly()) {
        toast(trKey(QLatin1String("readOnlyInvoice")), UiBridge::ToastKind::Warning);
        co_return false;
    }
    // Remembered before the first wait and compared after the last one, to notice that the bill
    // has become another one meanwhile.
    const quint64 generation = m_billGeneration;
    // With replaceQuantity the sellable check, the promotion and the default discount are all
    // skipped; only the stock, category and lock rules still apply.
    if (!replaceQuantity && !checkSellable(item.name, item.sellable))
        co_return false;
    if (m_bill->eInvoiceMode() && (!item.taxCategory || item.taxCategory->isEmpty())) {
        toast(trWithName(QLatin1String("eInvoice_articleCategory"), item.name),
              UiBridge::ToastKind::Error);
        co_return false;
    }
    if (!replaceQuantity && asksForPromotion(item)) {
        std::optional<Item> promoted = co_await m_promotionApplier(item, m_bill->defaultDiscount());
        // No item back from the promotion step means the line is not added at all, not that it is
        // added without a promotion.
        if (!promoted)
            co_return false;
        item = std::move(*promoted);
    }
    // This must follow the promotion step: a line that got a promotion there does not take the
    // bill's default discount as well.
    if (m_bill->defaultDiscount() > 0 && !item.promotion && !replaceQuantity) {
        item.discount = m_bill->defaultDiscount();
        item.discountAmount = item.discountValue();
    }

    if (inventoryCheck() && item.articleUuid) {
        std::optional<Article> article;
        try {
            article = co_await PosMwUtils::getArticleByUuid(*item.articleUuid);
        } catch (const std::exception &) {
            // An unreadable answer counts like no article: no stock.
        }
        // An unknown article or one without a quantity counts as zero stock, so any positive need
        // is refused.
        const double stock = article && article->qty ? *article->qty : 0;
        // Counted on the bill as it is now: it may have changed during the look-up.
        if (bill_rules::stockNeeded(m_bill->lines(), item, replaceQuantity) > stock) {
            co_await showArticleError(trWithName(QLatin1String("inventoryError"),
                                                 getDoubleInQuantityNoDecimalsFormat(stock)));
            co_return false;
        }
    }

    // The bill may have been issued, replaced or locked while we waited: the line was
    // meant for the bill as it was.
    if (generation != m_billGeneration) {
        // The line is dropped with a warning here, so that it does not land on the next customer's
        // bill.
        toast(trWithName(QLatin1String("lineNotAddedBillChanged"), item.name), UiBridge::ToastKind::Warning);
        co_return false;
    }
    if (m_bill->readOnly()) {
        toast(trKey(QLatin1String("readOnlyInvoice")), UiBridge::ToastKind::Warning);
        co_return false;
    }
    // Looked up only now, after every wait, so the merged line is one still on the bill.
    const std::optional<qsizetype> equal
        = bill_rules::mergeTarget(m_bill->lines(), item, groupArticlesOnInvoice());
    if (!equal) {
        recomputeLine(item);
        if (m_reverseReceiptItems)
            m_bill->insertLine(0, item);
        else
            m_bill->appendLine(item);
    } else {
        Item line = m_bill->lines().at(*equal);
        // Adding 1 to a line of 2 gives 3, while replacing with 1 gives 1. Three decimals keep
        // weighed goods exact to the thousandth and cut off floating-point residue.
        line.quantity = bringToDecimals(replaceQuantity ? item.quantity : line.quantity + item.quantity, 3);
        line.unitPrice = item.unitPrice;
        line.discount = item.discount;
        // Must come after the price and discount are copied, as it is worked out from them.
        line.discountAmount = line.discountValue();
        line.totalAmount = bringToDecimals(line.quantity * item.unitPriceMinusDiscount(), 2);
        m_bill->setLine(*equal, std::move(line));
        if (m_reverseReceiptItems)
            m_bill->moveLineToTop(*equal);
    }
    // The line totals must be in place before this, because the payment is matched to the new sum.
    followPaymentAmount();
    // Sent after the bill has changed, since the event reads the merged quantity and the total
    // from it.
    sendToExternal(item);
    notifyListeners();
    co_return true;
}

void DataService::removeItemFromInvoice(qsizetype index)
{
    if (refusedWhileUnconfirmed())
        return;
    if (index < 0 || index >= m_bill->lines().size())
        return;
    // Keeps the removed line, as the display still needs its name after it has left the bill.
    const Item removed = m_bill->takeLine(index);
    followPaymentAmount();
    // Clearing notifies by itself; one notice either way.
    const bool emptied = m_bill->lines().isEmpty() && currentInvoice().transactionType != TransactionType::Refund
                         && !m_bill->finalInvoice();
    // Taking the last line off clears the whole bill, except for a refund or a final invoice,
    // which stays open without lines.
    if (emptied)
        clearInvoice();
    // Placed after the removal and any clearing, so the total that goes along no longer includes
    // this line.
    sendRemoveExternal(removed);
    if (!emptied)
        notifyListeners();
}

// ---- checks ----

bool DataService::checkSellable(const QString &name, bool sellable)
{
    // A refund may take back an article that is no longer sold. That is why checkCanSwitchToSale
    // goes through the lines again before a refund becomes a sale.
    if (sellable || currentInvoice().transactionType == TransactionType::Refund)
        return true;
    alertDetached(l10n::tr(QLatin1String("articleNotSellable"), {{QLatin1String("p"), name}}));
    return false;
}

bool DataService::checkCanSwitchToSale()
{
    for (const Item &line : m_bill->lines()) {
        // Stops at the first such line, so one alert is shown however many there are.
        if (!line.sellable) {
            alertDetached(l10n::tr(QLatin1String("cannotSwitchToSaleNotSellable")));
            return false;
        }
    }
    return true;
}

bool DataService::checkArticlePrice(const Article &article, double price)
{
    // Prices are compared as texts with two decimals, so 10.001 and 10.00 count as unchanged.
    if (toFixedDecimals(article.price, 2) == toFixedDecimals(price, 2))
        return true;
    // The lock comes before the rights: a locked price is refused even to a cashier who may change
    // prices.
    if (article.priceLocked) {
        alertDetached(l10n::tr(QLatin1String("priceLockedError")));
        return false;
    }
    return checkPriceChange(article.price, price);
}

bool DataService::checkPriceChange(double oldPrice, double newPrice)
{
    const QString old = toFixedDecimals(oldPrice, 2);
    // An article whose old price is 0.00 may be given any price without the right; so may a price
    // that stays equal at two decimals.
    if (old == u"0.00" || old == toFixedDecimals(newPrice, 2))
        return true;
    return checkCanChangePrice();
}

bool DataService::checkCanChangePrice()
{
    if (canChangePrice())
        return true;
    // The answer is false even if somebody signs in from the dialog, because the dialog ends
    // later. The refused action is not repeated by itself.
    showMissingRightDialog(l10n::tr(QLatin1String("priceChangeNotAllowed")));
    return false;
}

bool DataService::checkCanRemoveItems()
{
    if (canRemoveItems())
        return true;
    showMissingRightDialog(l10n::tr(QLatin1String("removeItemsNotAllowed")));
    return false;
}

bool DataService::checkCanDiscardInvoice()
{
    if (canDiscardInvoice())
        return true;
    showMissingRightDialog(l10n::tr(QLatin1String("discardInvoiceNotAllowed")));
    return false;
}

// ---- rights ----

bool DataService::hasInvoiceEditRight(const QString &right) const
{
    return m_session->hasInvoiceEditRight(right);
}

bool DataService::canChangePrice() const
{
    return hasInvoiceEditRight(kChangePrice);
}

bool DataService::canRemoveItems() const
{
    return hasInvoiceEditRight(kRemoveItems);
}

bool DataService::canDiscardInvoice() const
{
    // An empty bill may be discarded without any right; with lines on it the right to remove items
    // is needed.
    return m_bill->lines().isEmpty() || canRemoveItems();
}

bool DataService::canRequestInvoiceEdit() const
{
    if (m_bill->lines().isEmpty())
        return false;
    // A missing right to remove items is reason enough to ask, also on a read-only bill. A missing
    // right to change prices counts only while the bill can be edited.
    if (!hasInvoiceEditRight(kRemoveItems))
        return true;
    if (!hasInvoiceEditRight(kChangePrice))
        return !m_bill->readOnly();
    return false;
}

QStringList DataService::missingInvoiceEditRights() const
{
    return m_session->missingInvoiceEditRights();
}

QCoro::Task<> DataService::showArticleError(QString message, int durationMs)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return;
    // The dialog is waited for, so the caller goes on after it is closed; the toast is not, and
    // durationMs matters only there.
    if (showArticleErrorDialog()) {
        UiBridge::Alert alert;
        alert.message = std::move(message);
        co_await ui->alert(std::move(alert));
    } else {
        ui->toast(std::move(message), UiBridge::ToastKind::Error, durationMs);
    }
}

// ---- refund, copy, duplicate ----

void DataService::refundInvoice(const TransactionResponse &entry)
{
    if (refusedWhileUnconfirmed())
        return;
    // A copy: editing the bill never changes the journal entry.
    Invoice bill = entry.invoiceRequest;
    unfoldDiscounts(bill.items);
    bill.transactionType = TransactionType::Refund;
    bill.referentDocumentNumber = entry.invoiceResponse.invoiceNumber;
    bill.referentDocumentDT = entry.invoiceResponse.sdcDateTime;
    // An advance refund, or any refund with this preference on, keeps the payments of the original
    // entry.
    if (bill.invoiceType != InvoiceType::Advance && !isOn(pref::kRefundCopyPaymentType)) {
        // Cash when it is allowed (without any list every type is), else the default type.
        static const MemoryPreferences noStore;
        // Without a preference store an empty one stands in, so the lookups below still give their
        // defaults. It is static because prefs refers to it.
        const Preferences &prefs = m_prefs ? *m_prefs : static_cast<const Preferences &>(noStore);
        PaymentType type = PaymentType::Cash;
        // Cash is the first choice; the default type is taken only when the allowed types leave
        // cash out.
        if (!pref::allowedPaymentTypes(prefs, deviceSettings()).contains(PaymentType::Cash))
            type = paymentTypeFromInt(int(pref::kDefaultPaymentType.value(prefs)));
        // The sum of the unfolded lines, as the bill will show it.
        double sum = 0;
        for (const Item &line : std::as_const(bill.items))
            sum += line.totalAmount;
        bill.payment = {Payment{bringToDecimals(sum, 2), type}};
    }
    bill.dateAndTimeOfIssue.reset();
    // Lines stored as originals take precedence over those worked back from the request; an empty
    // list counts as none.
    if (entry.originalItems && !entry.originalItems->isEmpty())
        bill.items = *entry.originalItems;
    m_bill->setAdvancePayments(entry.advancePayment);
    m_bill->setAdvanceLastInvoice(entry.advanceLastInvoiceNumber, entry.advanceLastInvoiceDateTime);
    m_bill->replace(std::move(bill));
}

void DataService::copyInvoice(const TransactionResponse &entry)
{
    if (refusedWhileUnconfirmed())
        return;
    Invoice bill = entry.invoiceRequest;
    unfoldDiscounts(bill.items);
    bill.invoiceType = InvoiceType::Copy;
    // The copy refers to the original receipt by its number and time.
    bill.referentDocumentNumber = entry.invoiceResponse.invoiceNumber;
    bill.referentDocumentDT = entry.invoiceResponse.sdcDateTime;
    if (entry.originalItems && !entry.originalItems->isEmpty())
        bill.items = *entry.originalItems;
    m_bill->setAdvancePaidMap(advancePaidOf(entry));
    m_bill->setAdvancePayments(entry.advancePayment);
    // Unlike a duplicate, a copy does not take over the last advance receipt; passing nothing
    // clears what the bill held.
    m_bill->setAdvanceLastInvoice(std::nullopt, std::nullopt);
    m_bill->replace(std::move(bill));
}

QCoro::Task<> DataService::duplicateInvoice(TransactionResponse entry)
{
    if (refusedWhileUnconfirmed())
        co_return;
    QList<Item> lines;
    lines.reserve(entry.invoiceRequest.items.size());
    // The lines are looked up one after another, so their order is kept and each article costs one
    // request.
    for (const Item &line : std::as_const(entry.invoiceRequest.items)) {
        std::optional<Article> article;
        if (line.articleUuid) {
            try {
                // The failure is caught per line, so one article that cannot be read does not stop
                // the rest.
                article = co_await PosMwUtils::getArticleByUuid(*line.articleUuid);
            } catch (const std::exception &) {
                // The line stays as stored.
            }
        }
        // Tax category and reason come from the catalogue as it is now; without an article the
        // stored line is used unchanged.
        lines.append(article ? line.copyWith(std::nullopt, article->taxCategory, article->taxReason) : line);
    }
    // The catalogue was asked meanwhile.
    if (refusedWhileUnconfirmed())
        co_return;
    // Built only after every wait, so a refusal above leaves the current bill as it was.
    Invoice bill = entry.invoiceRequest;
    bill.items = lines;
    unfoldDiscounts(bill.items);
    if (entry.originalItems && !entry.originalItems->isEmpty())
        bill.items = *entry.originalItems;
    m_bill->setAdvancePaidMap(advancePaidOf(entry));
    m_bill->setAdvancePayments(entry.advancePayment);
    m_bill->setAdvanceLastInvoice(entry.advanceLastInvoiceNumber, entry.advanceLastInvoiceDateTime);
    m_bill->replace(std::move(bill));
}

QCoro::Task<> DataService::reopenInvoice(TransactionResponse entry, std::optional<InvoiceType> type,
                                         bool readOnly)
{
    // Passed as a copy, because the fields below are still read from entry after the wait.
    co_await duplicateInvoice(entry);
    // The duplicate is complete before the fields below are set: both write the advance
    // data, and these are the ones that hold.
    if (refusedWhileUnconfirmed())
        co_return;
    // Without a type the bill remains a plain duplicate, and only the note and the read-only state
    // are set.
    if (type) {
        const InvoiceResult &result = entry.invoiceResponse;
        m_bill->setReferentDocument(result.invoiceNumber, result.sdcDateTime);
        m_bill->setDateAndTimeOfIssue(std::nullopt);
        m_bill->setPayments({});
        const bool fromAdvance = entry.invoiceRequest.invoiceType == InvoiceType::Advance;
        if (*type == InvoiceType::Normal && fromAdvance) {
            // An advance reopened as a normal sale becomes its final receipt. It takes the advance
            // totals of the entry, and the advance receipt is recorded as the last one.
            m_bill->setFinalInvoice(true);
            m_bill->setAdvanceLastInvoice(result.invoiceNumber, result.sdcDateTime);
            CurrentBill::AdvancePaidMap paid;
            paid.insert(QStringLiteral("advancePaid"), entry.advancePaidTotalAmount);
            paid.insert(QStringLiteral("advanceTax"), entry.advanceTaxTotalAmount);
            m_bill->setAdvancePaidMap(paid);
            // Takes back the reference set above, since in this case the link to the advance is
            // kept as the last advance receipt.
            m_bill->setReferentDocument(std::nullopt, std::nullopt);
        } else if (*type == InvoiceType::Advance && fromAdvance) {
            Json remaining = Json::object();
            // Both keys are always written, with null for a missing figure, so a reader can tell
            // an unknown remainder from one of zero.
            remaining["advanceRemainingAmount"] = entry.advanceRemainingAmount ? Json(*entry.advanceRemainingAmount) : Json(nullptr);
            Json byTax = Json::array();
            for (const AdvancePayment &part : entry.advanceRemainingByTax.value_or(QList<AdvancePayment>()))
                byTax.push_back(part.toJson());
            // A missing list becomes null, while a list that is present but empty stays an empty
            // array.
            remaining["advanceRemainingByTax"] = entry.advanceRemainingByTax ? byTax : Json(nullptr);
            m_bill->setAdvanceRemaining(remaining);
        }
        m_bill->setInvoiceType(*type);
    }
    // An entry without a note sets an empty one, so no earlier note survives on the bill.
    m_bill->setNote(entry.note.value_or(QString()));
    m_bill->setReadOnly(readOnly);
}

void DataService::setInvoiceEmail(std::optional<QString> email)
{
    if (refusedWhileUnconfirmed())
        return;
    m_bill->setEmail(std::move(email));
}

// ---- whole-bill discount and tax removal ----

void DataService::calculateDiscount(double percent)
{
    if (refusedWhileUnconfirmed())
        return;
    // Kept on the bill as well, because addToInvoice gives it to lines added later.
    m_bill->setDefaultDiscount(percent);
    for (qsizetype row = 0; row < m_bill->lines().size(); ++row) {
        Item line = m_bill->lines().at(row);
        // Zero or a negative percentage takes the discount off the lines.
        line.discount = percent > 0 ? percent : 0;
        // The bill-wide discount replaces a promotion instead of adding to it.
        line.promotion.reset();
        recomputeLine(line);
        m_bill->setLine(row, std::move(line));
    }
    // The single payment follows the new amount to pay, as after any change of the lines.
    followPaymentAmount();
    notifyListeners();
}

void DataService::removeTaxFromArticles()
{
    if (refusedWhileUnconfirmed())
        return;
    const std::optional<Status> &status = lpfrStatus();
    // Without known tax rates there is no zero label to move to, so the bill stays as it is.
    if (!status || !status->currentTaxRates)
        return;
    QList<TaxRate> rates;
    // The rates of all categories go into one list, keeping their order; the searches below take
    // the first match in it.
    for (const TaxCategory &category : status->currentTaxRates->taxCategories)
        rates.append(category.taxRates);
    std::optional<QString> zeroLabel;
    for (const TaxRate &rate : std::as_const(rates)) {
        if (rate.rate == 0) {
            zeroLabel = rate.label;
            break;
        }
    }
    if (!zeroLabel)
        return;

    bool changed = false;
    for (qsizetype row = 0; row < m_bill->lines().size(); ++row) {
        Item line = m_bill->lines().at(row);
        if (line.labels.isEmpty())
            continue;
        // Points into rates, which must not change while the pointer is in use; as_const also
        // keeps the loop from detaching the list.
        const TaxRate *found = nullptr;
        for (const TaxRate &rate : std::as_const(rates)) {
            if (line.labels.contains(rate.label)) {
                found = &rate;
                break;
            }
        }
        if (!found)
            continue;
        // The price includes the tax, so it is divided out: 120 at 20 % becomes 120 / 1.2 = 100.
        // At a rate of 0 the division changes nothing.
        line.unitPrice = bringToDecimals(line.unitPrice / (1 + found->rate / 100), 2);
        line.labels = {*zeroLabel};
        // The total keeps the line's discount.
        recomputeLine(line);
        m_bill->setLine(row, std::move(line));
        changed = true;
    }
    // When no line had a known label, neither the payment nor the listeners are touched.
    if (!changed)
        return;
    followPaymentAmount();
    notifyListeners();
}
