// The article form's storing side as rules: the fields it needs, the record it builds from
// what was typed, the checks against the catalogue before anything is sent, and the stock
// line it logs.
#pragma once

#include "core/models/api_request/search_request.h"
#include "core/models/article.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace article_form {

// The stock stays within these.
inline constexpr double kMaxQuantity = 9999999999.999;

// What the form holds when confirm is pressed.
struct Input
{
    std::optional<Article> edited; // none for a new article or variant
    std::optional<Article> parentArticle; // the parent of a new variant
    QString name;
    QString price;  // as shown: "1.250,50"
    QString qty;    // as shown; may carry the minus sign U+2212
    QString articleId;
    QString gtin;
    QString uom;
    QString externalId;
    QString taxCategory;
    QString taxReason;
    QStringList labels;
    bool priceLocked = false;
    bool sellable = true;
    std::optional<QString> workOrderPrinter;
    QString categoryUuid;
    std::optional<QRgb> color;
};

// A typed amount as a number: trimmed, "." dropped, "," as the decimal point, the minus
// sign U+2212 as "-"; none when empty or no number.
std::optional<double> readAmount(const QString &text);

// The name, the price, a barcode or an article number, and a VAT label are there.
bool hasRequiredFields(const Input &input);
// The price field holds no number (a text that is not empty but unreadable).
bool priceUnreadable(const Input &input);

// The record to send; newUuid is used for a new article or variant.
Article buildRecord(const Input &input, const QString &newUuid);

// A parent and its variants share the family of the parent's uuid.
QString familyOf(const Article &article);

// The first failed check as its translation key and parameters; an empty key: storable.
struct Check
{
    QString key;
    QString p;  // the article that holds the code
    QString p1; // the code
    bool ok() const { return key.isEmpty(); }
};

using Search = std::function<QCoro::Task<QList<Article>>(SearchRequest request)>;

// The checks in their order: a variant's own name, the barcode (length, then unique outside
// the family), the article number, the exemption reason, the stock's range. A changed
// barcode or number is looked up through search; a failed search throws out of here.
QCoro::Task<Check> validate(Article record, std::optional<Article> edited, std::optional<Article> parent,
                            bool reasonsOffered, Search search);

// The line the stock log gets after every save.
QString inventoryLogLine(const Article &record);

} // namespace article_form
