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
    BusyGuard(QPointer<QObject> owner, bool *flag) : m_owner(std::move(owner)), m_flag(flag) { *m_flag = true; }
    ~BusyGuard()
    {
        if (m_owner)
            *m_flag = false;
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

} // namespace

BillEntryController::BillEntryController(Lookups lookups, sales::AddArticleFn add, QObject *parent)
    : QObject(parent)
    , m_lookups(std::move(lookups))
    , m_add(std::move(add))
{
    if (!m_lookups.findForInput)
        m_lookups.findForInput = [](QString code) { return ArticleLookup::findForInput(std::move(code), true); };
    if (!m_lookups.getByArticleId)
        m_lookups.getByArticleId = [](qint64 plu) { return ArticleLookup::getByArticleId(plu); };
    if (!m_lookups.chooseVariant)
        m_lookups.chooseVariant = &BillEntryController::pickVariant;
}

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
    const Preferences *prefs = DataService::instance()->prefs();
    return prefs && pref::kDisableQuantityDecimals.isOn(*prefs);
}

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

QCoro::Task<int> BillEntryController::findOrAdd(bool showNotFound, bool submit)
{
    if (m_busy)
        co_return NothingToLookUp;

    if (m_loaded && loadedMatchesCode()) {
        const std::optional<double> quantity = numberOf(m_quantity);
        if (!m_quantity.isEmpty() && quantity && *quantity > 0) {
            submitArticle();
        } else {
            toast(QStringLiteral("errorAmount"), UiBridge::kDefaultToastMs);
            Q_EMIT focusRequested(Field::Quantity);
        }
        co_return Done;
    }
    if (m_code.isEmpty())
        co_return NothingToLookUp;

    m_loaded.reset();
    const QString code = m_code;
    DataService *data = DataService::instance();
    // Letters or more digits than an article code holds: a barcode only.
    const sale_rules::CodeLookup lookup = sale_rules::readCode(code, data->isExtendedBarcode27());
    if (code.trimmed().isEmpty()) {
        if (showNotFound)
            co_await data->showArticleError(l10n::tr(QStringLiteral("articleNotExist")));
        co_return NothingToLookUp;
    }

    QPointer<BillEntryController> self(this);
    BusyGuard busy(QPointer<QObject>(this), &m_busy);
    Q_EMIT changed();

    std::optional<ArticleLookup::ForInput> found;
    std::optional<QString> failure;
    try {
        QElapsedTimer clock;
        clock.start();
        found = co_await m_lookups.findForInput(code);
        PosMwUtils::postLogMessage(QStringLiteral("Debug"),
                                   QStringLiteral("Article lookup %1: %2 ms").arg(code).arg(clock.elapsed()));
        if (!self)
            co_return NothingToLookUp;

        if (found && found->byGtin) {
            m_loaded = found->article;
            if (!co_await resolveSaleArticle())
                co_return self ? NotForSale : NothingToLookUp;
            fillForm(true);
            if (submit)
                submitArticle();
            co_return FoundByBarcode;
        }
        if (found) {
            m_loaded = found->article;
            if (!co_await resolveSaleArticle())
                co_return self ? NotForSale : NothingToLookUp;
            fillForm(false);
            co_return FoundByCode;
        }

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
                m_quantity = getDoubleInQuantityFormat(quantity);
                Q_EMIT changed();
                if (submit)
                    submitArticle();
                co_return WeightBarcode;
            }
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return NothingToLookUp;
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

QCoro::Task<bool> BillEntryController::resolveSaleArticle()
{
    if (!m_loaded)
        co_return false;
    if (!m_loaded->variantsCount || *m_loaded->variantsCount == 0)
        co_return !rejectNotSellable();
    QPointer<BillEntryController> self(this);
    const Article family = *m_loaded;
    std::optional<Article> chosen = co_await m_lookups.chooseVariant(family);
    if (!self)
        co_return false;
    if (!chosen) {
        clearForm();
        co_return false;
    }
    if (chosen->uuid != family.uuid) {
        m_loaded = chosen;
        m_code = chosen->articleId ? QString::number(*chosen->articleId) : chosen->gtin.value_or(QString());
        Q_EMIT changed();
    }
    co_return true;
}

QCoro::Task<std::optional<Article>> BillEntryController::pickVariant(Article article)
{
    QList<Article> variants;
    try {
        variants = co_await ArticleLookup::getVariants(article, true);
    } catch (const std::exception &error) {
        qWarning("Variants of %s: %s", qPrintable(article.uuid), error.what());
    }
    if (article.sellable)
        variants.prepend(article);
    UiBridge *ui = UiBridge::instance();
    if (variants.isEmpty()) {
        if (ui) {
            UiBridge::Alert alert;
            alert.message = l10n::tr(QStringLiteral("noSellableVariants"), {{QStringLiteral("p"), article.name}});
            co_await ui->alert(std::move(alert));
        }
        co_return std::nullopt;
    }
    Article chosen = variants.first();
    if (article.sellable || variants.size() != 1) {
        if (!ui)
            co_return std::nullopt;
        UiBridge::Picker picker;
        picker.title = l10n::tr(QStringLiteral("chooseVariant")) + QStringLiteral(": ") + article.name;
        for (const Article &v : variants) {
            picker.options << v.name + QStringLiteral(" /") + v.uom.value_or(QStringLiteral("ком"));
            picker.subtitles << l10n::tr(QStringLiteral("price")) + QStringLiteral(": ") + getDoubleInPriceFormat(v.price)
                                    + QStringLiteral(", ") + l10n::tr(QStringLiteral("sifra")) + QStringLiteral(": ")
                                    + (v.articleId ? QString::number(*v.articleId) : QString());
        }
        const std::optional<int> index = co_await ui->pick(std::move(picker));
        if (!index || *index < 0 || *index >= variants.size())
            co_return std::nullopt;
        chosen = variants.at(*index);
    }
    if (!DataService::instance()->checkSellable(chosen.name, chosen.sellable))
        co_return std::nullopt;
    co_return chosen;
}

QCoro::Task<std::optional<Article>> BillEntryController::resolveForSale(Article article)
{
    // The sale rules' choice: the family's sellable head first, then its sellable variants.
    co_return co_await article_sale::resolveSaleArticle(nullptr, std::move(article));
}

bool BillEntryController::rejectNotSellable()
{
    if (!m_loaded)
        return false;
    if (DataService::instance()->checkSellable(m_loaded->name, m_loaded->sellable))
        return false;
    clearForm();
    return true;
}

void BillEntryController::fillForm(bool keepTyped)
{
    if (!m_loaded)
        return;
    DataService::instance()->setCurrentItem(Item::fromArticle(*m_loaded, 1, m_loaded->price));
    const QString one = quantityDecimalsDisabled() ? QStringLiteral("1") : QStringLiteral("1,000");
    if (!keepTyped || m_price.isEmpty())
        m_price = priceText(m_loaded->price);
    if (!keepTyped || m_quantity.isEmpty())
        m_quantity = one;
    Q_EMIT changed();
}

void BillEntryController::submitArticle()
{
    if (m_code.isEmpty()) {
        toast(QStringLiteral("requiredArticle"), kShortToastMs);
        Q_EMIT focusRequested(Field::Code);
        return;
    }
    if (m_price.isEmpty()) {
        toast(QStringLiteral("requiredPrice"), kShortToastMs);
        Q_EMIT focusRequested(Field::Price);
        return;
    }
    if (m_quantity.isEmpty()) {
        toast(QStringLiteral("requiredQuantity"), kShortToastMs);
        Q_EMIT focusRequested(Field::Quantity);
        return;
    }
    const std::optional<double> quantity = numberOf(m_quantity);
    if (!quantity || !(*quantity > 0)) {
        toast(QStringLiteral("errorAmount"), kShortToastMs);
        Q_EMIT focusRequested(Field::Quantity);
        return;
    }
    const std::optional<double> price = numberOf(m_price);
    if (!price) {
        toast(QStringLiteral("requiredPrice"), kShortToastMs);
        Q_EMIT focusRequested(Field::Price);
        return;
    }
    if (!m_loaded)
        return;
    DataService *data = DataService::instance();
    if (!data->checkArticlePrice(*m_loaded, *price)) {
        if (m_loaded->priceLocked) {
            m_price = priceText(m_loaded->price);
            Q_EMIT changed();
        }
        return;
    }
    sales::PendingValues values;
    values.price = *price;
    values.quantity = *quantity;
    if (!m_discount.isEmpty())
        values.discount = numberOf(m_discount);
    Item line = data->currentItem();
    line.unitPrice = *price;
    line.quantity = *quantity;
    if (values.discount)
        line.discount = *values.discount;
    data->setCurrentItem(line);
    const sales::AddArticleFn add = m_add ? m_add : sales::addArticle();
    async::startDetached(add(*m_loaded, values, sales::AddSource::Form), QStringLiteral("Add the entered line"));
    data->clearCurrentItem();
    clearForm();
}

void BillEntryController::clearForm()
{
    m_code.clear();
    m_price.clear();
    m_quantity.clear();
    m_discount.clear();
    m_loaded.reset();
    DataService::instance()->clearCurrentItem();
    Q_EMIT changed();
    Q_EMIT focusRequested(Field::Code);
}
