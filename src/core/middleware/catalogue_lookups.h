// Look-ups of articles and clients that go through the middleware's catalogue search.
// A failed search passes out as the ErrorException of the search; a fetch by uuid that
// does not succeed only gives nothing.
#pragma once

#include "core/models/article.h"
#include "core/models/client.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ArticleLookup {

// The article a typed or scanned code names, and whether its barcode named it.
struct ForInput
{
    Article article;
    bool byGtin = false;
};

// Articles whose articleId matches the text (operator "~").
QCoro::Task<QList<Article>> getByProperty(QString value);
// The first article of that search, taken as it comes.
QCoro::Task<std::optional<Article>> getByArticleId(qint64 articleId);
// The variants of a family head, by name.
QCoro::Task<QList<Article>> getVariants(Article article, bool onlySellable = false);
// A number match wins over a barcode match; for a sale, a barcode shared by the variants
// of one family gives the family's head.
QCoro::Task<std::optional<ForInput>> findForInput(QString input, bool forSale = false);
// The head of the family that every article of the list belongs to; nothing for fewer
// than two articles or for articles of several families.
QCoro::Task<std::optional<Article>> getFamilyParent(QList<Article> articles);
// uuid -> name of the given articles and of their heads (fetched, all at once).
QCoro::Task<QHash<QString, QString>> getParentNames(QList<Article> articles);

// The family id: the head's uuid for a variant, the article's own uuid otherwise.
QString familyId(const Article &article);
// The text as a whole number: decimal digits with an optional sign, else nothing.
std::optional<qint64> integerOf(const QString &text);

} // namespace ArticleLookup

namespace ClientLookup {

// Clients whose clientNumber matches the text (operator "~").
QCoro::Task<QList<Client>> getByProperty(QString value);
// The stored clients that carry exactly this buyer identification.
QCoro::Task<QList<Client>> getByClientNumber(QString clientNumber);

} // namespace ClientLookup
