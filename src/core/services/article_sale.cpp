/*
 * Carries an article from a tap or a scanned code to a line on the current bill. A code is first
 * matched to an article, a family is narrowed to one variant, and the line's values are then put
 * together from what is pending and what the entry brings, before the rights, sellability and
 * price checks and the actual adding. The steps are coroutines that wait for lookups and dialogs,
 * so the calling screen and the installed data service can change in between; both are looked at
 * again after waits. The rest covers payment rows, change and a buyer's default discount.
 */
#include "core/services/article_sale.h"

#include "core/localization/localization.h"
#include "core/middleware/catalogue_lookups.h"
#include "core/models/invoice/item.h"
#include "core/rules/payment_type_icons.h"
#include "core/rules/promotion_utils.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"

#include <QPointer>

#include <exception>

namespace article_sale {

namespace {

// Outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
QString trWithName(const QString &key, const QString &p)
{
    return l10n::tr(key, {{QStringLiteral("p"), p}});
}

// A quantity of none or 0 is no quantity: the line sells 1.
double saleQuantity(std::optional<double> quantity)
{
    return quantity && *quantity != 0 ? *quantity : 1.0;
}

// Without preferences, or with an empty or "standard" setting, the bill counts as not being in
// keypad mode. Any other text switches on the handling of pending values in addArticle.
bool keypadMode(const DataService &service)
{
    if (!service.prefs())
        return false;
    const std::optional<QString> mode = pref::kBillInputType.get(*service.prefs());
    return mode && !mode->isEmpty() && *mode != QLatin1String("standard");
}

QString articleRowSubtitle(const Article &article)
{
    return l10n::tr(QStringLiteral("price")) + QStringLiteral(": ")
        + getDoubleInPriceFormat(article.price) + QStringLiteral(", ")
        + l10n::tr(QStringLiteral("sifra")) + QStringLiteral(": ")
        + (article.articleId ? QString::number(*article.articleId) : QString());
}

// The calling screen went away while we waited.
bool gone(const QPointer<QObject> &context, bool watched)
{
    return watched && context.isNull();
}

} // namespace

LineValues lineValues(const Article &article, const LegacyInputData &pending, const SaleEntry &entry)
{
    LineValues values;
    // A pending price replaces the article's even when it is 0, unlike the quantity, where 0 means
    // none. The quantity is taken from the pending values, then the entry, then 1: pending 0 with
    // an entry of 2 sells 2.
    values.price = pending.price.value_or(article.price);
    values.quantity = pending.quantity && *pending.quantity != 0 ? *pending.quantity
                                                                  : saleQuantity(entry.quantity);
    values.discount = pending.discount;
    return values;
}

bool lineDiscountAllowed(std::optional<double> discount, bool discountRight, bool discountOnItemAllowed)
{
    // No discount, or one of 0, needs no right. Anything else needs both the cashier's right and
    // the setting.
    if (!discount || *discount == 0)
        return true;
    return discountRight && discountOnItemAllowed;
}

// Checks run from discount to sellability to price, and each refusal ends the sale before the bill
// is touched. The price and discount are taken as given, so the caller has to merge in the pending
// values first, as sellArticle does.
QCoro::Task<AddResult> addArticle(DataService *service, Article article, std::optional<double> discount,
                                  double price, std::optional<double> quantity)
{
    // Rights fail closed: with nobody signed in no discount right holds.
    const bool discountRight = service->cashierHasRights(QStringLiteral("invoice"), QStringLiteral("discount"));
    const bool onItem = service->prefs() && pref::kDiscountOnItemAllowed.isOn(*service->prefs());
    if (!lineDiscountAllowed(discount, discountRight, onItem)) {
        if (UiBridge *ui = UiBridge::instance())
            ui->toast(l10n::tr(QStringLiteral("discountChangeNotAllowed")));
        service->setLegacyInputData(service->legacyInputData().setDiscount());
        co_return AddResult::DiscountRefused;
    }

    const bool sellable = service->checkSellable(article.name, article.sellable);
    // The price is only checked for a sellable article, so one tap runs into one refusal at most.
    // Either refusal drops the pending price, which would otherwise carry over to the next
    // article.
    if (!sellable || !service->checkArticlePrice(article, price)) {
        LegacyInputData pending = service->legacyInputData();
        pending.price.reset();
        service->setLegacyInputData(std::move(pending));
        co_return sellable ? AddResult::PriceRefused : AddResult::NotSellable;
    }

    const double count = saleQuantity(quantity);
    const bool keypad = keypadMode(*service);
    // This has to happen before the wait below: cleaning afterwards would also wipe what the
    // cashier typed for the next line.
    if (keypad) {
        // The pending values belong to this line now; what is typed meanwhile is the next's.
        LegacyInputData used = service->legacyInputData();
        used.clean();
        service->setLegacyInputData(std::move(used));
    }
    Item line = Item::fromArticle(article, count, price, discount);
    QCoro::Task<bool> adding = service->addToInvoice(std::move(line), false);
    const bool added = co_await std::move(adding);
    if (!added)
        co_return AddResult::Refused;

    if (keypad) {
        // Read afresh after the wait, because the copy taken before it lacks anything typed since.
        const LegacyInputData now = service->legacyInputData();
        const double lineDiscount = discount.value_or(0);
        // Values typed while the line was on its way stay in view.
        const bool typedMeanwhile = now.quantity || now.price || now.discount;
        // The finished line's values go into the previous-value fields, with an empty discount
        // text when there was none. They are not marked for showing once a new value has been
        // typed.
        service->setLegacyInputData(now.copyWith(
            {.article = article.nameWithUnit(),
             .prevQuantity = getDoubleInQuantityFormat(count),
             .prevPrice = getDoubleInPriceFormat(price),
             .prevDiscount = lineDiscount > 0 ? getDoubleInPriceFormat(lineDiscount) : QString(),
             .showOld = !typedMeanwhile}));
    }
    co_return AddResult::Added;
}

// Works out the line from the same pending values and entry as sellArticle, so the promotion is
// asked for with the unit price the sale will use. It belongs before the sale, since addArticle
// can clear the pending values.
void askPromotionsAhead(const DataService &service, const Article &article, const SaleEntry &entry)
{
    const LineValues values = lineValues(article, service.legacyInputData(), entry);
    const Item line = Item::fromArticle(article, saleQuantity(values.quantity), values.price, values.discount);
    if (line.articleUuid && service.asksForPromotion(line))
        promotion_utils::askAhead(*line.articleUuid, line.unitPrice);
}

QCoro::Task<AddResult> sellArticle(DataService *service, Article article, SaleEntry entry)
{
    // Worked out before the article is moved into the call below, as the price may come from it.
    const LineValues values = lineValues(article, service->legacyInputData(), entry);
    QCoro::Task<AddResult> adding = addArticle(service, std::move(article), values.discount, values.price,
                                               values.quantity);
    co_return co_await std::move(adding);
}

// The articles are taken by value, so the list lives in the coroutine while the dialog is open and
// the returned index still fits it.
QCoro::Task<std::optional<Article>> showArticlePicker(QList<Article> articles, QString title)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return std::nullopt;
    UiBridge::Picker picker;
    picker.title = title;
    // Options and subtitles are filled in step with the articles, so the picked index points
    // straight into the list.
    for (const Article &article : std::as_const(articles)) {
        picker.options << article.nameWithUnit();
        picker.subtitles << articleRowSubtitle(article);
    }
    QCoro::Task<std::optional<int>> picking = ui->pick(std::move(picker));
    const std::optional<int> index = co_await std::move(picking);
    // A cancelled dialog and an index outside the list both count as no choice.
    if (!index || *index < 0 || *index >= articles.size())
        co_return std::nullopt;
    co_return articles.at(*index);
}

namespace {

// The family's choice: the article itself, or the variant the cashier picked. None when
// nothing is to be sold or the context has gone. Sellability is the caller's to check.
QCoro::Task<std::optional<Article>> chooseVariant(QObject *context, Article article)
{
    // Remembered up front because a null pointer later has two meanings: no context was given, so
    // the sale goes on, or the screen was destroyed, so it stops.
    const bool watched = context != nullptr;
    const QPointer<QObject> screen(context);
    Article chosen = article;

    if (article.variantsCount.value_or(0) != 0) {
        QList<Article> variants;
        try {
            QCoro::Task<QList<Article>> fetching = ArticleLookup::getVariants(article, true);
            variants = co_await std::move(fetching);
        } catch (const std::exception &e) {
            // A failed search counts as one without variants.
            async::reportError(QStringLiteral("getVariants"), QString::fromUtf8(e.what()));
        }
        // Put first, so the article itself heads the list ahead of its variants. After a failed
        // search it is the only entry.
        if (article.sellable)
            variants.prepend(article);
        // Checked before any dialog, so none opens for a screen that closed during the search.
        if (gone(screen, watched))
            co_return std::nullopt;
        if (variants.isEmpty()) {
            if (UiBridge *ui = UiBridge::instance()) {
                UiBridge::Alert alert;
                alert.message = trWithName(QStringLiteral("noSellableVariants"), article.name);
                QCoro::Task<bool> shown = ui->alert(std::move(alert));
                co_await std::move(shown);
            }
            co_return std::nullopt;
        }
        // Only a single variant of an unsellable article is taken without asking. A sellable
        // article with one variant makes two entries and opens the picker; so does a sellable one
        // whose search found nothing, with itself as the one entry.
        if (article.sellable || variants.size() != 1) {
            const QString title = l10n::tr(QStringLiteral("chooseVariant")) + QStringLiteral(": ")
                + article.name;
            QCoro::Task<std::optional<Article>> picking = showArticlePicker(variants, title);
            std::optional<Article> picked = co_await std::move(picking);
            if (!picked)
                co_return std::nullopt;
            chosen = std::move(*picked);
        } else {
            chosen = variants.first();
        }
    }

    // Checked again because the picker may have been open for a while.
    if (gone(screen, watched))
        co_return std::nullopt;
    co_return chosen;
}

} // namespace

// For callers that need the article but do not sell it here. Since sellArticle checks sellability
// too, passing the result on to it would run that check twice; sellResolved avoids this.
QCoro::Task<std::optional<Article>> resolveSaleArticle(QObject *context, Article article)
{
    QCoro::Task<std::optional<Article>> choosing = chooseVariant(context, std::move(article));
    const std::optional<Article> chosen = co_await std::move(choosing);
    if (!chosen)
        co_return std::nullopt;
    // The state may have been replaced while we waited: ask the one installed now.
    if (!DataService::instance()->checkSellable(chosen->name, chosen->sellable))
        co_return std::nullopt;
    co_return chosen;
}

// An empty result means the sale was never tried: nothing was chosen or the screen has gone. A
// refusal by the sale itself comes back as an AddResult.
QCoro::Task<std::optional<AddResult>> sellResolved(QObject *context, Article article,
                                                   SaleEntry entry)
{
    const QPointer<QObject> screen(context);
    QCoro::Task<std::optional<Article>> choosing = chooseVariant(context, std::move(article));
    const std::optional<Article> chosen = co_await std::move(choosing);
    // The choice came through one more wait, so the screen is checked here too before the bill is
    // changed.
    if (!chosen || (context && screen.isNull()))
        co_return std::nullopt;
    // The sale checks sellability itself: once per tap.
    QCoro::Task<AddResult> selling = sellArticle(DataService::instance(), *chosen, entry);
    const AddResult result = co_await std::move(selling);
    co_return result;
}

// A direct match always wins; the weight reading of the code is used only when no article is found
// for the code as typed. A hit by weight carries the quantity from the barcode, a direct hit
// carries none.
QCoro::Task<std::optional<CodeHit>> findSaleCode(QString code, bool extendedBarcode27)
{
    if (code.isEmpty())
        co_return std::nullopt;
    const sale_rules::CodeLookup lookup = sale_rules::readCode(code, extendedBarcode27);

    // A code with letters is searched by its text as a barcode, not refused.
    QCoro::Task<std::optional<ArticleLookup::ForInput>> finding = ArticleLookup::findForInput(code, true);
    const std::optional<ArticleLookup::ForInput> found = co_await std::move(finding);
    if (found)
        co_return CodeHit{found->article,
                          found->byGtin ? CodeHit::Match::Barcode : CodeHit::Match::ArticleCode,
                          std::nullopt};

    if (!lookup.weight)
        co_return std::nullopt;
    // The "~" search also gives articles whose code only contains the PLU (12 finds 123):
    // only the article with exactly that code is the one weighed.
    QCoro::Task<QList<Article>> byPlu
        = ArticleLookup::getByProperty(QString::number(lookup.weight->plu));
    const QList<Article> candidates = co_await std::move(byPlu);
    for (const Article &weighed : candidates) {
        // An article without a code never equals the PLU and is passed over.
        if (weighed.articleId == lookup.weight->plu)
            co_return CodeHit{weighed, CodeHit::Match::WeightBarcode,
                              sale_rules::weightQuantity(lookup.weight->amount, weighed.uom)};
    }
    co_return std::nullopt;
}

std::optional<PaymentTypeRow> getDataByType(const DataService &service, PaymentType type)
{
    const std::optional<Json> &settings = service.deviceSettings();
    if (!settings)
        return std::nullopt;
    // Without a list of allowed types every type passes. With one, a type missing from it gets a
    // row only when the service includes all payment methods.
    if (const std::optional<QStringList> allowed = mw_settings::kAllowedPaymentTypes.get(settings);
        allowed && !allowed->contains(QString::number(getInt(type)))
        && !service.includeAllPaymentMethods())
        return std::nullopt;
    PaymentTypeRow row;
    row.icon = getIcons(type);
    row.suffixImage = getSuffixImage(type, service.currentInvoice(), settings);
    row.label = toShortStringLast(type).toLower();
    row.type = type;
    return row;
}

double getRest(const DataService &service)
{
    // The last argument tells the rule whether the bill is an advance invoice.
    return sale_rules::getRest(service.currentPaymentSum(), service.currentSum(),
                               service.currentInvoice().invoiceType == InvoiceType::Advance);
}

sale_rules::RestCheck validateRest(const DataService &service)
{
    return sale_rules::validateRest(service.currentCash(), getRest(service));
}

// Only asks and changes nothing. Without a user interface or a discount above 0 the answer is no,
// so a discount is never applied unasked.
QCoro::Task<bool> confirmBuyerDefaultDiscount(Client client)
{
    UiBridge *ui = UiBridge::instance();
    const double discount = client.defaultDiscount.value_or(0);
    if (!ui || !(discount > 0))
        co_return false;
    UiBridge::Question question{trWithName(QStringLiteral("buyerDefaultDiscountPrompt"),
                                           getDoubleInPriceFormat(discount)),
                                l10n::tr(QStringLiteral("yes")), l10n::tr(QStringLiteral("no"))};
    QCoro::Task<bool> asking = ui->askYesNo(std::move(question));
    co_return co_await std::move(asking);
}

QCoro::Task<> offerBuyerDefaultDiscount(Client client)
{
    const double discount = client.defaultDiscount.value_or(0);
    DataService *service = DataService::instance();
    const Invoice &bill = service->currentInvoice();
    // The question comes up only for a normal or advance sale that can still be edited, by a
    // cashier with the discount right. A bill that already has this default discount is left
    // alone, so choosing the same buyer again does not ask twice.
    const bool offered = discount > 0 && !service->bill()->readOnly()
        && bill.transactionType == TransactionType::Sale
        && (bill.invoiceType == InvoiceType::Normal || bill.invoiceType == InvoiceType::Advance)
        && service->cashierHasRights(QStringLiteral("invoice"), QStringLiteral("discount"))
        && service->bill()->defaultDiscount() != discount;
    if (!offered)
        co_return;
    QCoro::Task<bool> asking = confirmBuyerDefaultDiscount(client);
    // The service is fetched again because the one held from before the question may have been
    // replaced meanwhile.
    if (co_await std::move(asking))
        DataService::instance()->calculateDiscount(discount);
}

} // namespace article_sale
