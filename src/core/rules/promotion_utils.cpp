/*
 * Decides which promotion a new bill line carries, asking an installed source for the offers and
 * the cashier where a choice is open. applyPromotion runs decide, which awaits fetchPromotions;
 * that takes the answer kept by askAhead if it fits and otherwise calls the source itself. The
 * detached early request and the waiting line share one AskedAhead record, so either may finish
 * with it first. A source that throws is reported and treated like an empty list, which leaves the
 * line as it came. setPromotionSource has to run before the requests that are meant to use it.
 */
#include "core/rules/promotion_utils.h"

#include "core/localization/localization.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/text/money.h"

#include <QElapsedTimer>
#include <QObject>
#include <qcoro/qcorosignal.h>

#include <exception>
#include <memory>

namespace promotion_utils {

namespace {

// Holds an empty function until setPromotionSource is called, so users test it before calling.
PromotionSource &source()
{
    static PromotionSource s;
    return s;
}

// An answer asked for ahead of its line.
class AskedAhead : public QObject
{
    Q_OBJECT
public:
    QString articleUuid;
    double unitPrice = 0;
    QElapsedTimer sent;
    // Set once the request has ended, well or badly. It tells a late taker that finished() has
    // already been emitted and must not be waited for.
    bool done = false;
    QList<ArticlePromotion> promotions;
    // The request's failure, reported when the line takes the answer.
    std::optional<QString> error;
Q_SIGNALS:
    void finished();
};

// A finger resting longer than this on a tile gets a fresh answer.
constexpr qint64 kAskedAheadUsableMs = 2000;

// The single slot for an early ask; null when nothing is kept or the answer has been taken.
std::shared_ptr<AskedAhead> &askedAhead()
{
    static std::shared_ptr<AskedAhead> asked;
    return asked;
}

// Both arguments are taken by value: the coroutine's frame then keeps the record and the callable
// alive until finished() is emitted, even if the slot has been emptied or refilled meanwhile.
QCoro::Task<> runAskAhead(std::shared_ptr<AskedAhead> asked, PromotionSource fetch)
{
    try {
        QCoro::Task<QList<ArticlePromotion>> task = fetch(asked->articleUuid, asked->unitPrice);
        asked->promotions = co_await std::move(task);
    } catch (const std::exception &e) {
        asked->error = QString::fromUtf8(e.what());
    }
    // Set before the signal, so that whoever looks at the record from a slot of finished() already
    // sees it as ended.
    asked->done = true;
    Q_EMIT asked->finished();
}

// The answer asked for ahead of this line, taken out so it serves one line only.
std::shared_ptr<AskedAhead> takeAskedAhead(const QString &articleUuid, double unitPrice)
{
    // The slot is emptied before the checks, so an ask for another article or price, or one too
    // old, is dropped as well. Prices are compared exactly; an age of 2000 ms still passes, 2001
    // ms does not.
    std::shared_ptr<AskedAhead> asked = std::exchange(askedAhead(), nullptr);
    if (!asked || asked->articleUuid != articleUuid || asked->unitPrice != unitPrice
        || asked->sent.elapsed() > kAskedAheadUsableMs)
        return nullptr;
    return asked;
}

QCoro::Task<QList<ArticlePromotion>> fetchPromotions(QString articleUuid, double unitPrice)
{
    if (const std::shared_ptr<AskedAhead> asked = takeAskedAhead(articleUuid, unitPrice)) {
        if (!asked->done)
            co_await qCoro(asked.get(), &AskedAhead::finished);
        if (!asked->error)
            co_return std::move(asked->promotions);
        // A failed request counts as no promotion.
        async::reportError(QStringLiteral("getPromotionsForArticle"), *asked->error);
        // The failed early request is not repeated for the line.
        co_return {};
    }
    // A copy, so that installing another source during the await does not destroy the callable
    // whose coroutine is still running.
    const PromotionSource fetch = source();
    if (!fetch)
        co_return {};
    try {
        // Tasks are made before they are awaited: GCC 12 mishandles temporaries inside a
        // co_await expression.
        QCoro::Task<QList<ArticlePromotion>> task = fetch(articleUuid, unitPrice);
        co_return co_await std::move(task);
    } catch (const std::exception &e) {
        // A failed request counts as no promotion.
        async::reportError(QStringLiteral("getPromotionsForArticle"), QString::fromUtf8(e.what()));
    }
    co_return {};
}

// Without a UI nobody can agree, so the answer is no and the line is not added.
QCoro::Task<bool> confirmWithoutPromotion()
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return false;
    UiBridge::Question question{l10n::tr(QStringLiteral("addWithoutPromotion")),
                                l10n::tr(QStringLiteral("yes")), l10n::tr(QStringLiteral("no"))};
    QCoro::Task<bool> asked = ui->askYesNo(std::move(question));
    co_return co_await std::move(asked);
}

QCoro::Task<std::optional<Item>> decide(Item item, double billDiscount)
{
    // An item without an article id is still asked for, with an empty string as its id.
    const QString articleUuid = item.articleUuid.value_or(QString());
    QCoro::Task<QList<ArticlePromotion>> fetching = fetchPromotions(articleUuid, item.unitPrice);
    const QList<ArticlePromotion> promotions = co_await std::move(fetching);
    // The item goes back untouched: billDiscount is not written into it here.
    if (promotions.isEmpty())
        co_return item;

    std::optional<ArticlePromotion> chosen;
    // One promotion on a bill without discount needs no question. Two promotions, or one beside a
    // 5% bill discount, lead to the picker.
    if (promotions.size() == 1 && billDiscount == 0) {
        chosen = promotions.first();
    } else {
        UiBridge *ui = UiBridge::instance();
        if (!ui)
            co_return item;
        // The picker's index refers to this list and not to promotions, since the bill-discount
        // row shifts the rows after it.
        const QList<PromotionOption> options = promotionOptions(item, promotions, billDiscount);
        UiBridge::Picker picker;
        picker.title = l10n::tr(QStringLiteral("choosePromotion"), {{QStringLiteral("p"), item.name}});
        for (const PromotionOption &option : options) {
            picker.options << option.title;
            picker.subtitles << l10n::tr(QStringLiteral("price")) + QStringLiteral(": ")
                                    + getDoubleInPriceFormat(option.price);
        }
        QCoro::Task<std::optional<int>> picking = ui->pick(std::move(picker));
        const std::optional<int> index = co_await std::move(picking);
        // A dismissed picker or an index outside the rows means that the line is not added at all.
        if (!index || *index < 0 || *index >= options.size())
            co_return std::nullopt;
        chosen = options.at(*index).promotion;
        // A row without a promotion is the bill-discount row: the line takes that percentage and
        // loses any promotion it had.
        if (!chosen) {
            item.discount = billDiscount;
            item.promotion.reset();
            co_return item;
        }
    }

    // An invalid promotion is never applied. After the alert the cashier either adds the line as
    // it came or drops it.
    if (!chosen->valid) {
        if (UiBridge *ui = UiBridge::instance()) {
            UiBridge::Alert alert;
            alert.message = l10n::tr(QStringLiteral("promotionInvalid"), {{QStringLiteral("p"), item.name}});
            QCoro::Task<bool> shown = ui->alert(std::move(alert));
            co_await std::move(shown);
        }
        QCoro::Task<bool> confirming = confirmWithoutPromotion();
        if (co_await std::move(confirming))
            co_return item;
        co_return std::nullopt;
    }
    item.discount = chosen->discountPercent;
    item.promotion = chosen->toItemPromotion();
    co_return item;
}

} // namespace

void setPromotionSource(PromotionSource s)
{
    source() = std::move(s);
}

// A new ask replaces the one kept before, whose request still runs to its end. With no source
// installed the slot stays as it is.
void askAhead(QString articleUuid, double unitPrice)
{
    const PromotionSource fetch = source();
    if (!fetch)
        return;
    auto asked = std::make_shared<AskedAhead>();
    asked->articleUuid = std::move(articleUuid);
    asked->unitPrice = unitPrice;
    asked->sent.start();
    // Stored before the start, because the next statement moves the pointer away.
    askedAhead() = asked;
    async::startDetached(runAskAhead(std::move(asked), fetch), QStringLiteral("promotions asked ahead"));
}

QCoro::Task<std::optional<Item>> applyPromotion(Item item, double billDiscount)
{
    QCoro::Task<std::optional<Item>> task = decide(std::move(item), billDiscount);
    co_return co_await std::move(task);
}

QList<PromotionOption> promotionOptions(const Item &item, const QList<ArticlePromotion> &promotions,
                                        double billDiscount)
{
    QList<PromotionOption> options;
    for (const ArticlePromotion &promotion : promotions)
        options.append({promotion, promotionTitle(promotion), promotion.targetPrice});
    if (billDiscount > 0) {
        // Money off one unit: a price of 200 with a 10% bill discount gives 20, so the row shows
        // 180.
        const double amount = bringToDecimals(item.unitPrice * billDiscount / 100, 2);
        PromotionOption billOption{
            std::nullopt,
            l10n::tr(QStringLiteral("invoiceDiscountOption"),
                     {{QStringLiteral("p"), getDoubleInPercentFormat(billDiscount)}}),
            item.unitPrice - amount};
        // Steps over the leading valid promotions that take off at least as much. With 50, 30 and
        // 10 off against 20, the row lands at index 2, between 30 and 10; on a tie the promotion
        // stays first.
        qsizetype at = 0;
        while (at < promotions.size() && promotions.at(at).valid
               && promotions.at(at).discountAmount >= amount)
            ++at;
        options.insert(at, billOption);
    }
    return options;
}

QString promotionTitle(const ArticlePromotion &promotion)
{
    static const QString kSeparator = QStringLiteral(" \u2014 ");
    const QString percent = getDoubleInPercentFormat(promotion.discountPercent);
    if (promotion.isAmount())
        return promotion.name + kSeparator + getDoubleInPriceFormat(promotion.discountValue)
            + QStringLiteral(" (") + percent + u')';
    return promotion.name + kSeparator + percent;
}

} // namespace promotion_utils

#include "promotion_utils.moc"
