/*
 * Turns the list's mode, text, sort and category into a middleware request, then filters the
 * answer down to the rows to show. The two halves depend on each other: what buildRequest leaves
 * out of the request, shownRows has to apply afterwards with the same mode, text and category. The
 * sort orders pass through the preferences as a JSON list whose first entry decides which column
 * leads. Runner carries a request to the search and reports back by signals.
 */
#include "ui/screens/sales/article_search.h"

#include "core/models/json_rules.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "core/middleware/pos_mw_catalogue.h"

#include <QPointer>

namespace article_search {

namespace {

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

std::optional<Filter> textFilter(const QString &text)
{
    // Trimming serves only this blank test; the conditions use the text with its spaces. For "12"
    // they are "%12%" on the name and "12%" on the three codes.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    Filter filter;
    filter.type = s(Filter::kOr);
    filter.conditions = {
        Condition::like(s("name"), QStringLiteral("%") + text + QStringLiteral("%")),
        Condition::like(s("articleId"), text + QStringLiteral("%")),
        Condition::like(s("gtin"), text + QStringLiteral("%")),
        Condition::like(s("externalId"), text + QStringLiteral("%")),
    };
    return filter;
}

SearchRequest buildRequest(Mode mode, const QString &text, const QList<Order> &orders,
                           const QString &categoryUuid)
{
    SearchRequest request;
    request.order = orders;
    request.limit = kLimit;
    // A category replaces the text filter altogether, so the text has to reach shownRows as well
    // or it would have no effect.
    if (!categoryUuid.isEmpty()) {
        Filter filter;
        filter.type = s(Filter::kAnd);
        filter.conditions.append(Condition::equals(s("categoryUuid"), categoryUuid));
        if (mode != Mode::Picker)
            filter.conditions.append(Condition::isNull(s("parentUuid")));
        request.filter = filter;
        return request;
    }
    request.filter = textFilter(text);
    // With a text, variants are not excluded here; outside the picker shownRows drops them from
    // the answer.
    if (!request.filter && mode != Mode::Picker) {
        Filter topLevel;
        topLevel.type = s(Filter::kAnd);
        topLevel.conditions.append(Condition::isNull(s("parentUuid")));
        request.filter = topLevel;
    }
    return request;
}

bool matchesText(const Article &article, const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    const QString needle = text.toCaseFolded();
    if (article.name.toCaseFolded().contains(needle))
        return true;
    const auto starts = [&needle](const std::optional<QString> &value) {
        return value && value->toCaseFolded().startsWith(needle);
    };
    // The numeric articleId is compared as text, so 1234 matches "12" but not "34". A code that is
    // missing never matches.
    return starts(article.articleId ? std::optional<QString>(QString::number(*article.articleId)) : std::nullopt)
           || starts(article.gtin) || starts(article.externalId);
}

QList<Article> shownRows(Mode mode, const QList<Article> &answer, const QString &text,
                         const QString &categoryUuid)
{
    QList<Article> rows;
    rows.reserve(answer.size());
    for (const Article &article : answer) {
        if (mode != Mode::Picker && article.parentUuid)
            continue;
        if (!categoryUuid.isEmpty()) {
            if (article.categoryUuid.value_or(QString()) != categoryUuid || !matchesText(article, text))
                continue;
        }
        rows.append(article);
    }
    return rows;
}

QList<Order> defaultOrders()
{
    return {Order{s("name"), s("+")}, Order{s("articleId"), s("+")}};
}

QList<Order> readOrders(const Preferences *prefs)
{
    QList<Order> orders;
    if (prefs) {
        const QString text = pref::kArticleOrders.get(*prefs).value_or(QStringLiteral("[]"));
        try {
            const Json list = rec::parse(text.toUtf8());
            if (list.is_array()) {
                for (const Json &item : list)
                    orders.append(Order::fromJson(item));
            }
        } catch (const std::exception &error) {
            qWarning("articleOrders: %s", error.what());
            // An entry that fails may follow others already read; clearing drops those too, so a
            // broken list gives the default sort and not half of the stored one.
            orders.clear();
        }
    }
    return orders.isEmpty() ? defaultOrders() : orders;
}

void storeOrders(Preferences *prefs, const QList<Order> &orders)
{
    if (!prefs)
        return;
    Json list = Json::array();
    for (const Order &order : orders)
        list.push_back(order.toJson());
    pref::kArticleOrders.set(*prefs, QString::fromStdString(list.dump()));
}

bool byName(const QList<Order> &orders)
{
    return !orders.isEmpty() && orders.first().property == s("name");
}

bool descending(const QList<Order> &orders)
{
    return !orders.isEmpty() && orders.first().direction == s("-");
}

QList<Order> sortByNumber(const QList<Order> &orders)
{
    // Coming from the name sort gives "+"; after that each call flips the direction, "+" to "-"
    // and back. The name stays as an ascending second key.
    const QString direction = byName(orders) ? s("+") : (descending(orders) ? s("+") : s("-"));
    return {Order{s("articleId"), direction}, Order{s("name"), s("+")}};
}

QList<Order> sortByName(const QList<Order> &orders)
{
    // Mirrors sortByNumber: name "+" becomes "-", name "-" becomes "+", and a number sort in
    // either direction becomes name "+".
    const QString direction = byName(orders) ? (descending(orders) ? s("+") : s("-")) : s("+");
    return {Order{s("name"), direction}, Order{s("articleId"), s("+")}};
}

QString countText(std::optional<int> rows, int answered)
{
    if (!rows)
        return QStringLiteral("...");
    // The limit is tested on the answer before filtering. An answer of 500 with 480 rows left
    // still reads "500+", as further articles may exist.
    if (answered >= kLimit)
        return QString::number(kLimit) + u'+';
    return QString::number(*rows);
}

// An empty function is replaced here by the middleware search, so m_latest is given a callable in
// both cases.
Runner::Runner(Search search, QObject *parent)
    : QObject(parent)
    , m_latest(
          this,
          search ? std::move(search)
                 : Search([](SearchRequest request) { return PosMwUtils::searchArticles(std::move(request)); }),
          [this](const QList<Article> &found) { Q_EMIT answered(found); },
          [this](const QString &message) { Q_EMIT failed(message); })
{
}

void Runner::start(SearchRequest request)
{
    m_latest.start(std::move(request), QStringLiteral("Article search"));
}

} // namespace article_search
