/*
 * Turns the form's texts into a line on the bill. findOrAdd either submits the loaded article or
 * looks the code up, first by the general search, then as a weight barcode, and fills the form
 * from the result. submitArticle checks the texts, copies them into PendingValues, clears the form
 * and hands the line to m_add. Both are coroutines that can outlive the controller, so m_busy,
 * m_loaded and the texts are touched after a wait only when the controller is known to exist.
 */
#include "ui/screens/sales/bill_entry_controller.h"

#include "core/services/article_sale.h"

#include "core/localization/localization.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/models/invoice/item.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/sale_rules.h"

#include <QElapsedTimer>
#include <QPointer>

namespace {

constexpr int kShortToastMs = 600;

// Clears the busy flag when the look-up ends, also when the controller went away meanwhile.
class BusyGuard
{
public:
    // The flag lies inside the owner, so the guard keeps a QPointer beside it and writes to the
    // flag only while the owner exists.
    BusyGuard(QPointer<QObject> owner, bool *flag) : m_owner(std::move(owner)), m_flag(flag) { *m_flag = true; }
    ~BusyGuard() { release(); }
    // The look-up is over before the guard goes (the line it found is on its way).
    void release()
    {
        if (m_owner)
            *m_flag = false;
        // Forgetting the owner makes the destructor do nothing after an early release. By then
        // another look-up may have set the flag, and clearing it again would let a third one in.
        m_owner.clear();
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    QPointer<QObject> m_owner;
    bool *m_flag;
};

std::optional<double> numberOf(const QString &text)
{
    return readDisplayNumber(text);
}

// The sale rules' add with the typed values: the typed price, else the article's.
QCoro::Task<bool> addUnderTheRules(DataService *state, Article article, sales::PendingValues pending)
{
    // Read before the article is moved away in the next statement.
    const double price = pending.price.value_or(article.price);
    QCoro::Task<article_sale::AddResult> adding
        = article_sale::addArticle(state, std::move(article), pending.discount, price, pending.quantity);
    const article_sale::AddResult result = co_await std::move(adding);
    co_return result == article_sale::AddResult::Added;
}

} // namespace

BillEntryController::BillEntryController(DataService *state, Lookups lookups, sales::AddArticleFn add,
                                         QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_lookups(std::move(lookups))
    , m_add(std::move(add))
{
    // Each routine that was not injected gets its default on its own, so a test can replace one
    // and leave the others.
    if (!m_add)
        m_add = [state](Article article, sales::PendingValues pending, sales::AddSource) {
            return addUnderTheRules(state, std::move(article), std::move(pending));
        };
    if (!m_lookups.findForInput)
        m_lookups.findForInput = [](QString code) { return ArticleLookup::findForInput(std::move(code), true); };
    if (!m_lookups.getByArticleId)
        m_lookups.getByArticleId = [](qint64 plu) { return ArticleLookup::getByArticleId(plu); };
    if (!m_lookups.chooseVariant)
        m_lookups.chooseVariant = [](Article article) {
            return article_sale::resolveSaleArticle(nullptr, std::move(article));
        };
}

// Unchanged text emits nothing, so a view that writes back what it was just told does not start a
// loop. The loaded article stays; loadedMatchesCode decides later whether it still fits the new
// code.
void BillEntryController::setCode(const QString &text)
{
    if (m_code == text)
        return;
    m_code = text;
    Q_EMIT changed();
}

void BillEntryController::setPrice(const QString &text)
{
    if (m_price == text)
        return;
    m_price = text;
    Q_EMIT changed();
}

void BillEntryController::setQuantity(const QString &text)
{
    if (m_quantity == text)
        return;
    m_quantity = text;
    Q_EMIT changed();
}

void BillEntryController::setDiscount(const QString &text)
{
    if (m_discount == text)
        return;
    m_discount = text;
    Q_EMIT changed();
}

// With an article loaded an empty code counts as a match, so findOrAdd goes to the submit, which
// then asks for the code. The article code is compared as a number, the barcode as text: "0123"
// does not match the barcode "123".
bool BillEntryController::loadedMatchesCode() const
{
    if (!m_loaded)
        return false;
    if (m_code.isEmpty())
        return true;
    // "00105" names the article 105 as well.
    if (m_loaded->articleId && ArticleLookup::integerOf(m_code) == m_loaded->articleId)
        return true;
    return m_loaded->gtin && *m_loaded->gtin == m_code;
}

bool BillEntryController::quantityDecimalsDisabled() const
{
    const Preferences *prefs = m_state->prefs();
    return prefs && pref::kDisableQuantityDecimals.isOn(*prefs);
}

// The fallback keeps the price text from being empty, which submitArticle would refuse as a
// missing price.
QString BillEntryController::priceText(double price)
{
    const QString text = getDoubleInPriceFormat(price);
    return text.isEmpty() ? QStringLiteral("0,00") : text;
}

void BillEntryController::toast(const QString &key, int durationMs)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key), UiBridge::ToastKind::Error, durationMs);
}

// A loaded article that matches the code is submitted whatever the submit argument says; that
// argument matters only for a line found by a barcode. The matching case does not set m_busy:
// submitArticle empties the form before it waits, so a second Enter meets an empty code.
QCoro::Task<int> BillEntryController::findOrAdd(bool showNotFound, bool submit)
{
    if (m_busy)
        co_return NothingToLookUp;

    if (m_loaded && loadedMatchesCode()) {
        const std::optional<double> quantity = numberOf(m_quantity);
        // Written as a negated comparison so that NaN is refused too, along with zero and negative
        // values.
        if (m_quantity.isEmpty() || !quantity || !(*quantity > 0)) {
            toast(QStringLiteral("errorAmount"), UiBridge::kDefaultToastMs);
            Q_EMIT focusRequested(Field::Quantity);
            co_return Refused;
        }
        const bool added = co_await submitArticle();
        co_return added ? Done : Refused;
    }
    if (m_code.isEmpty())
        co_return NothingToLookUp;

    // The article no longer fits the code, so it must not be left for a submit during the search.
    // The code is copied because the field can change while the search waits.
    m_loaded.reset();
    const QString code = m_code;
    DataService *data = m_state;
    // Letters or more digits than an article code holds: a barcode only.
    const sale_rules::CodeLookup lookup = sale_rules::readCode(code, data->isExtendedBarcode27());
    // A code of blanks passes the isEmpty test above and ends here, before any search.
    if (code.trimmed().isEmpty()) {
        if (showNotFound)
            co_await data->showArticleError(l10n::tr(QStringLiteral("articleNotExist")));
        co_return NothingToLookUp;
    }

    QPointer<BillEntryController> self(this);
    BusyGuard busy(QPointer<QObject>(this), &m_busy);
    // Tells the views that busy() has changed.
    Q_EMIT changed();

    std::optional<ArticleLookup::ForInput> found;
    // The message is carried out of the catch block because C++ allows no co_await inside a
    // handler.
    std::optional<QString> failure;
    try {
        QElapsedTimer clock;
        clock.start();
        found = co_await m_lookups.findForInput(code);
        PosMwUtils::postLogMessage(QStringLiteral("Debug"),
                                   QStringLiteral("Article lookup %1: %2 ms").arg(code).arg(clock.elapsed()));
        if (!self)
            co_return NothingToLookUp;

        // A quantity typed before the scan is kept: with "3" in the field, the scanned article
        // goes on the bill three times. The result names how the article was found, even when the
        // submit then refuses the line.
        if (found && found->byGtin) {
            m_loaded = found->article;
            // False means either that the form was cleared or that the controller is gone, and
            // self tells which.
            if (!co_await resolveSaleArticle())
                co_return self ? NotForSale : NothingToLookUp;
            fillForm(true);
            if (submit) {
                // The next scan may come while this line is on its way.
                busy.release();
                co_await submitArticle();
            }
            co_return FoundByBarcode;
        }
        // The submit argument is not used here. Enter on "105" fills the form, and a second Enter
        // finds the article loaded and submits it.
        if (found) {
            m_loaded = found->article;
            if (!co_await resolveSaleArticle())
                co_return self ? NotForSale : NothingToLookUp;
            fillForm(false);
            co_return FoundByCode;
        }

        // Tried only after the general search found nothing, so an article that carries this very
        // code as its own wins over the weight reading. An unknown article code falls through to
        // "not found".
        if (lookup.weight) {
            std::optional<Article> article = co_await m_lookups.getByArticleId(lookup.weight->plu);
            if (!self)
                co_return NothingToLookUp;
            if (article) {
                m_loaded = article;
                if (rejectNotSellable())
                    co_return NotForSale;
                const double quantity = sale_rules::weightQuantity(lookup.weight->amount, article->uom);
                data->setCurrentItem(Item::fromArticle(*article, quantity, article->price));
                // The article's own code, so that the next Enter submits this line as it
                // stands instead of looking the code up anew.
                m_code = article->articleId ? QString::number(*article->articleId)
                                            : QString::number(lookup.weight->plu);
                if (m_price.isEmpty())
                    m_price = priceText(article->price);
                // The weighed quantity replaces a typed one, whereas a typed price is kept. The
                // submit reads the quantity back from this text.
                m_quantity = getDoubleInQuantityFormat(quantity);
                Q_EMIT changed();
                if (submit) {
                    busy.release();
                    co_await submitArticle();
                }
                co_return WeightBarcode;
            }
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return NothingToLookUp;
    // An exception thrown by a submit inside the try block ends here as well.
    if (failure) {
        // The middleware did not answer the search: said as it is, not as "not found".
        m_loaded.reset();
        Q_EMIT changed();
        if (UiBridge *ui = UiBridge::instance()) {
            UiBridge::Alert alert;
            alert.message = *failure;
            co_await ui->alert(std::move(alert));
        }
        co_return NothingToLookUp;
    }

    // The code text stays, so the cashier can correct it. Done is returned here as well as after a
    // successful add, so callers cannot tell the two apart by the result.
    m_loaded.reset();
    Q_EMIT changed();
    if (showNotFound) {
        co_await data->showArticleError(l10n::tr(QStringLiteral("articleNotExist")), kShortToastMs);
        if (!self)
            co_return NothingToLookUp;
        Q_EMIT focusRequested(Field::Code);
    }
    co_return Done;
}

// Settles which article is sold. One without variants only has to be sellable; one with variants
// is passed to chooseVariant. False leaves the form cleared, unless nothing was loaded or the
// controller went away during the choice.
QCoro::Task<bool> BillEntryController::resolveSaleArticle()
{
    if (!m_loaded)
        co_return false;
    if (!m_loaded->variantsCount || *m_loaded->variantsCount == 0)
        co_return !rejectNotSellable();
    QPointer<BillEntryController> self(this);
    // A copy, because m_loaded can change while the cashier chooses.
    const Article family = *m_loaded;
    std::optional<Article> chosen = co_await m_lookups.chooseVariant(family);
    if (!self)
        co_return false;
    if (!chosen) {
        clearForm();
        co_return false;
    }
    // The code must follow the chosen variant, otherwise loadedMatchesCode would fail and the next
    // Enter would search for the family again.
    if (chosen->uuid != family.uuid) {
        m_loaded = chosen;
        m_code = chosen->articleId ? QString::number(*chosen->articleId) : chosen->gtin.value_or(QString());
        Q_EMIT changed();
    }
    co_return true;
}

// True means rejected, and the form is then already cleared. With nothing loaded there is nothing
// to reject.
bool BillEntryController::rejectNotSellable()
{
    if (!m_loaded)
        return false;
    if (m_state->checkSellable(m_loaded->name, m_loaded->sellable))
        return false;
    clearForm();
    return true;
}

// With keepTyped only empty fields are filled: a typed quantity "3" stays while an empty price
// takes the article's. Without it both are overwritten. The discount is left alone, and the
// current item gets quantity 1 in either case.
void BillEntryController::fillForm(bool keepTyped)
{
    if (!m_loaded)
        return;
    m_state->setCurrentItem(Item::fromArticle(*m_loaded, 1, m_loaded->price));
    const QString one = quantityDecimalsDisabled() ? QStringLiteral("1") : QStringLiteral("1,000");
    if (!keepTyped || m_price.isEmpty())
        m_price = priceText(m_loaded->price);
    if (!keepTyped || m_quantity.isEmpty())
        m_quantity = one;
    Q_EMIT changed();
}

// The first failing check decides the message and the focus, and the form keeps its texts. A price
// of zero is readable and passes on to checkArticlePrice.
QCoro::Task<bool> BillEntryController::submitArticle()
{
    if (m_code.isEmpty()) {
        toast(QStringLiteral("requiredArticle"), kShortToastMs);
        Q_EMIT focusRequested(Field::Code);
        co_return false;
    }
    if (m_price.isEmpty()) {
        toast(QStringLiteral("requiredPrice"), kShortToastMs);
        Q_EMIT focusRequested(Field::Price);
        co_return false;
    }
    if (m_quantity.isEmpty()) {
        toast(QStringLiteral("requiredQuantity"), kShortToastMs);
        Q_EMIT focusRequested(Field::Quantity);
        co_return false;
    }
    const std::optional<double> quantity = numberOf(m_quantity);
    if (!quantity || !(*quantity > 0)) {
        toast(QStringLiteral("errorAmount"), kShortToastMs);
        Q_EMIT focusRequested(Field::Quantity);
        co_return false;
    }
    const std::optional<double> price = numberOf(m_price);
    if (!price) {
        toast(QStringLiteral("requiredPrice"), kShortToastMs);
        Q_EMIT focusRequested(Field::Price);
        co_return false;
    }
    if (!m_loaded)
        co_return false;
    if (!m_state->checkArticlePrice(*m_loaded, *price)) {
        // A locked price cannot be changed by typing, so the field goes back to the article's own.
        if (m_loaded->priceLocked) {
            m_price = priceText(m_loaded->price);
            Q_EMIT changed();
        }
        co_return false;
    }
    sales::PendingValues values;
    values.price = *price;
    values.quantity = *quantity;
    if (!m_discount.isEmpty())
        values.discount = numberOf(m_discount);
    // Copied before clearForm, which resets m_loaded.
    const Article article = *m_loaded;
    // The form is free for the next line at once; the answer is this line's outcome.
    clearForm();
    QCoro::Task<bool> adding = m_add(article, values, sales::AddSource::Form);
    // No member is used after this wait, so the controller may go away while the line is being
    // added.
    const bool added = co_await std::move(adding);
    co_return added;
}

// The focus request comes after changed, when the views have already seen the empty texts.
void BillEntryController::clearForm()
{
    m_code.clear();
    m_price.clear();
    m_quantity.clear();
    m_discount.clear();
    m_loaded.reset();
    m_state->clearCurrentItem();
    Q_EMIT changed();
    Q_EMIT focusRequested(Field::Code);
}
