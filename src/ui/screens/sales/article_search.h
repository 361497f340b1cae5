// The article list's searches without its widgets: the request for a mode, a search text,
// a sort and a category; the filtering of the answer; the sort orders kept in the
// preferences; and a runner that shows only the answer to the latest request.
#pragma once

#include "core/models/api_request/search_request.h"
#include "core/models/article.h"
#include "ui/utils/latest_search.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class Preferences;

namespace article_search {

// Picker: a tap hands the article to the caller; sale: a tap puts it on the bill;
// catalogue: a tap opens the article form.
enum class Mode { Picker, Sale, Catalogue };

inline constexpr int kLimit = 500;

// The OR filter of a search text ("%text%" on the name, "text%" on the codes); none for a
// text that is blank.
std::optional<Filter> textFilter(const QString &text);

// The request of one search. Without a category: the text filter, else (outside the
// picker) variants left out. With a category the request asks for that category (and
// outside the picker for top-level articles only), so the middleware's row limit applies
// to the category's own articles; the text is then matched here (matchesText).
SearchRequest buildRequest(Mode mode, const QString &text, const QList<Order> &orders,
                           const QString &categoryUuid);

// The text filter's rule, applied here when the middleware could not combine it with the
// category: the name contains the text, a code starts with it (any case).
bool matchesText(const Article &article, const QString &text);

// What the list shows of an answer: outside the picker no variants; with a category only
// its articles, and then only those that match the text.
QList<Article> shownRows(Mode mode, const QList<Article> &answer, const QString &text,
                         const QString &categoryUuid);

// The stored sort ("articleOrders"); name then articleId, both ascending, when none.
QList<Order> readOrders(const Preferences *prefs);
void storeOrders(Preferences *prefs, const QList<Order> &orders);
QList<Order> defaultOrders();
bool byName(const QList<Order> &orders);
bool descending(const QList<Order> &orders);
// The sort buttons: by number (switch to it ascending, or flip it), by name likewise.
QList<Order> sortByNumber(const QList<Order> &orders);
QList<Order> sortByName(const QList<Order> &orders);

// The header count: "..." before the first answer, "500+" at the limit, else the number.
QString countText(std::optional<int> rows, int answered);

// The article list's latest-answer-only search, as signals.
class Runner : public QObject
{
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<QList<Article>>(SearchRequest request)>;

    // PosMwUtils::searchArticles when empty.
    explicit Runner(Search search = {}, QObject *parent = nullptr);

    void start(SearchRequest request);
    int started() const { return m_latest.started(); }

Q_SIGNALS:
    void answered(const QList<Article> &articles);
    void failed(const QString &message);

private:
    LatestSearch<SearchRequest, QList<Article>> m_latest;
};

} // namespace article_search
