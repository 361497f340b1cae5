/*
 * Builds search requests for articles and clients, sends them through PosMwUtils and narrows the
 * replies where the search alone is not exact enough. findForInput ties the article part together:
 * integerOf decides whether the input can be an article number, and getFamilyParent may replace
 * several barcode hits by their common head. Heads that are not at hand are fetched by uuid
 * through fetchQuietly, whose failures become empty results, while errors of the searches reach
 * the caller. The functions share no state between calls.
 */
#include "core/middleware/catalogue_lookups.h"

#include "core/models/api_request/search_request.h"
#include "core/middleware/pos_mw_catalogue.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace ArticleLookup {

namespace {

// Without an order argument the request's order stays unset.
SearchRequest searchOf(const QString &type, QList<Condition> conditions,
                       std::optional<QList<Order>> order = std::nullopt)
{
    SearchRequest request;
    request.filter = Filter{type, std::move(conditions)};
    request.order = std::move(order);
    return request;
}

// Never fails: a fetch that does not succeed (status or unreadable body) gives nothing,
// so that awaiting several of them cannot leave the others running unawaited.
QCoro::Task<std::optional<Article>> fetchQuietly(QString uuid)
{
    try {
        co_return co_await PosMwUtils::getArticleByUuid(uuid);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

// A head and its variants give the same id: a variant with parent "P" and the article whose uuid
// is "P" both yield "P", so comparing ids tests for one family.
QString familyId(const Article &article)
{
    return article.parentUuid.value_or(article.uuid);
}

std::optional<qint64> integerOf(const QString &text)
{
    // Static, so the pattern is compiled once. "+7" passes and gives 7; "4a" and an empty text are
    // turned away before any conversion.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt; // too long for a number
}

// Text parameters of these coroutines are taken by value: the frame keeps its own copy while
// suspended, when a caller's temporary may be gone.
QCoro::Task<QList<Article>> getByProperty(QString value)
{
    // Built before the co_await: GCC mishandles braced lists inside one.
    QList<Condition> conditions{Condition::like(QStringLiteral("articleId"), value)};
    co_return co_await PosMwUtils::searchArticles(
        searchOf(QString::fromLatin1(Filter::kAnd), std::move(conditions)));
}

QCoro::Task<std::optional<Article>> getByArticleId(qint64 articleId)
{
    const QList<Article> found = co_await getByProperty(QString::number(articleId));
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<QList<Article>> getVariants(Article article, bool onlySellable)
{
    // Only the uuid of the given article is used. Conditions and order are named locals for the
    // reason given in getByProperty.
    QList<Condition> conditions{Condition::equals(QStringLiteral("parentUuid"), article.uuid)};
    if (onlySellable)
        conditions.append(Condition::equals(QStringLiteral("sellable"), QStringLiteral("1")));
    QList<Order> byName{Order{QStringLiteral("name"), QStringLiteral("+")}};
    co_return co_await PosMwUtils::searchArticles(
        searchOf(QString::fromLatin1(Filter::kAnd), std::move(conditions), std::move(byName)));
}

QCoro::Task<std::optional<ForInput>> findForInput(QString input, bool forSale)
{
    const std::optional<qint64> number = integerOf(input);
    QList<Condition> conditions;
    if (number) // "0042" asks for the number 42
        conditions.append(Condition::equals(QStringLiteral("articleId"), QString::number(*number)));
    // The barcode is compared as typed, leading zeros included: "0042" searches for articleId 42
    // or gtin "0042" in one request.
    conditions.append(Condition::equals(QStringLiteral("gtin"), input));
    const QList<Article> found = co_await PosMwUtils::searchArticles(
        searchOf(QString::fromLatin1(Filter::kOr), std::move(conditions)));

    // The reply mixes both kinds of hits, so the whole list is checked for the number before any
    // barcode hit is considered.
    if (number) {
        for (const Article &article : found) {
            if (article.articleId == *number)
                co_return ForInput{article, false};
        }
    }
    QList<Article> byGtin;
    for (const Article &article : found) {
        if (article.gtin == input)
            byGtin.append(article);
    }
    // One barcode hit, or hits from different families, give no head; the first barcode hit is
    // then returned below, as it is outside a sale.
    if (forSale) {
        if (std::optional<Article> head = co_await getFamilyParent(byGtin))
            co_return ForInput{*head, true};
    }
    if (byGtin.isEmpty())
        co_return std::nullopt;
    co_return ForInput{byGtin.first(), true};
}

QCoro::Task<std::optional<Article>> getFamilyParent(QList<Article> articles)
{
    // A single article needs no head to stand for it, so the caller keeps the article itself.
    if (articles.size() < 2)
        co_return std::nullopt;
    const QString family = familyId(articles.first());
    for (const Article &article : articles) {
        if (familyId(article) != family)
            co_return std::nullopt;
    }
    // A head already in the list saves the request. Otherwise it is fetched, and a failed fetch
    // gives nothing, just like mixed families.
    for (const Article &article : articles) {
        if (article.uuid == family)
            co_return article;
    }
    co_return co_await fetchQuietly(family);
}

QCoro::Task<QHash<QString, QString>> getParentNames(QList<Article> articles)
{
    // The given articles go in first, so a head that is itself in the list is not fetched.
    QHash<QString, QString> names;
    for (const Article &article : articles)
        names.insert(article.uuid, article.name);

    QSet<QString> asked;
    std::vector<QCoro::Task<std::optional<Article>>> fetches;
    for (const Article &article : articles) {
        const auto &parent = article.parentUuid;
        // Two variants of one head lead to one fetch, because the first of them puts the head's
        // uuid into asked.
        if (!parent || names.contains(*parent) || asked.contains(*parent))
            continue;
        asked.insert(*parent);
        fetches.push_back(fetchQuietly(*parent)); // starts at once
    }
    // All fetches are already running, so awaiting them in turn does not put them one behind the
    // other. A head that could not be fetched has no entry in the result.
    for (auto &fetch : fetches) {
        if (const std::optional<Article> parent = co_await fetch)
            names.insert(parent->uuid, parent->name);
    }
    co_return names;
}

} // namespace ArticleLookup

namespace ClientLookup {

QCoro::Task<QList<Client>> getByProperty(QString value)
{
    SearchRequest request;
    request.filter = Filter{};
    request.filter->conditions.append(Condition::like(QStringLiteral("clientNumber"), value));
    co_return co_await PosMwUtils::searchClients(request);
}

QCoro::Task<QList<Client>> getByClientNumber(QString clientNumber)
{
    // The search matches a pattern, where "%" and "_" stand for other characters: only an
    // equal number is the same buyer identification.
    QList<Client> found = co_await getByProperty(clientNumber);
    // A client without a number is compared as an empty text, so it drops out for any number that
    // is not empty.
    found.removeIf([&clientNumber](const Client &c) { return c.clientNumber.value_or(QString()) != clientNumber; });
    co_return found;
}

} // namespace ClientLookup
