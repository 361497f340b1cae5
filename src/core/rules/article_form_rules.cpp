/*
 * Turns what was typed into an Article, checks it against the catalogue and words the stock log
 * line. hasRequiredFields and priceUnreadable look at the input alone, buildRecord then makes the
 * record, and validate takes that record and asks the catalogue through the search callback it is
 * given. validate counts on buildRecord having trimmed the texts, and buildRecord turns an
 * unreadable price into 0, so the input checks belong before it. No state is kept between calls.
 */
#include "core/rules/article_form_rules.h"

#include "core/models/json_rules.h"

namespace article_form {

namespace {

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

SearchRequest searchFor(const QString &property, const QString &value)
{
    Filter filter;
    filter.conditions.append(Condition::equals(property, value));
    SearchRequest request;
    request.filter = filter;
    return request;
}

} // namespace

std::optional<double> readAmount(const QString &text)
{
    QString machine = text.trimmed();
    // The dots must go before the comma becomes one, or the decimal point would be removed too:
    // "1.250,50" turns into "1250,50", then "1250.50".
    machine.remove(u'.');
    machine.replace(u',', u'.');
    machine.replace(QChar(0x2212), u'-');
    if (machine.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = machine.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool hasRequiredFields(const Input &input)
{
    return !input.name.trimmed().isEmpty() && !input.price.trimmed().isEmpty()
        && (!input.gtin.trimmed().isEmpty() || !input.articleId.trimmed().isEmpty()) && !input.labels.isEmpty();
}

bool priceUnreadable(const Input &input)
{
    // An empty price is left to hasRequiredFields, so the two checks never report the same price.
    return !input.price.trimmed().isEmpty() && !readAmount(input.price);
}

Article buildRecord(const Input &input, const QString &newUuid)
{
    Article record;
    // An edited article keeps its identity; validate relies on this uuid to tell the article from
    // its rivals.
    record.uuid = input.edited ? input.edited->uuid : newUuid;
    record.status = 1;
    if (const std::optional<QString> id = trimmedOrNone(input.articleId))
        record.articleId = id->toLongLong();
    record.name = input.name.trimmed();
    record.price = readAmount(input.price).value_or(0);
    record.priceLocked = input.priceLocked;
    record.taxGroups = input.labels;
    record.gtin = input.gtin.trimmed();
    record.uom = trimmedOrNone(input.uom);
    record.taxCategory = input.taxCategory.trimmed();
    record.taxReason = input.taxReason;
    record.qty = readAmount(input.qty);
    if (!input.categoryUuid.isEmpty())
        record.categoryUuid = input.categoryUuid;
    record.externalId = trimmedOrNone(input.externalId);
    // Hex digits with the alpha first and no prefix: opaque red is "ffff0000".
    if (input.color)
        record.color = QString::number(*input.color, 16);
    if (input.edited && input.edited->parentUuid)
        record.parentUuid = input.edited->parentUuid;
    else if (input.parentArticle)
        record.parentUuid = input.parentArticle->uuid;
    record.sellable = input.sellable;
    record.workOrderPrinter = input.workOrderPrinter;
    // Read-only fields travel back as they came.
    if (input.edited) {
        record.imageLastModified = input.edited->imageLastModified;
        record.variantsCount = input.edited->variantsCount;
    }
    return record;
}

// The parent with uuid P and a variant whose parentUuid is P both give P; an empty parentUuid
// counts as none.
QString familyOf(const Article &article)
{
    return article.parentUuid && !article.parentUuid->isEmpty() ? *article.parentUuid : article.uuid;
}

// The parameters are taken by value because the coroutine may suspend at a search and outlive the
// caller's arguments. The first failure ends it, so no later search runs.
QCoro::Task<Check> validate(Article record, std::optional<Article> edited, std::optional<Article> parent,
                            bool reasonsOffered, Search search)
{
    if (parent && record.name.toLower() == parent->name.trimmed().toLower())
        co_return Check{QStringLiteral("variantNameSameAsParent")};

    const QString gtin = record.gtin.value_or(QString());
    // An unchanged barcode skips both the length check and the search, so an older short one does
    // not block an edit.
    const bool gtinChanged = !edited || edited->gtin.value_or(QString()) != gtin;
    if (!gtin.isEmpty() && gtinChanged) {
        if (gtin.size() < 8)
            co_return Check{QStringLiteral("errorGtinLength")};
        const SearchRequest byGtin = searchFor(QStringLiteral("gtin"), gtin);
        const QList<Article> holders = co_await search(byGtin);
        const QString family = familyOf(record);
        for (const Article &holder : holders) {
            // The search can return the article itself and its relatives, which may share the
            // barcode.
            if (holder.uuid != record.uuid && familyOf(holder) != family)
                co_return Check{QStringLiteral("errorGtinExist"),
                                holder.name, gtin};
        }
    }

    // A number newly given to an edited article that had none counts as changed.
    if (record.articleId && (!edited || edited->articleId != record.articleId)) {
        const QString number = QString::number(*record.articleId);
        const SearchRequest byNumber = searchFor(QStringLiteral("articleId"), number);
        const QList<Article> holders = co_await search(byNumber);
        // The article itself is no rival (an edited one whose number was taken away and back).
        for (const Article &holder : holders) {
            if (holder.uuid != record.uuid)
                co_return Check{QStringLiteral("errorArticleIdExist"),
                                holder.name, number};
        }
    }

    if (!record.taxCategory.value_or(QString()).isEmpty() && reasonsOffered
        && record.taxReason.value_or(QString()).isEmpty())
        co_return Check{QStringLiteral("errorTaxReasonNull")};

    const double qty = record.qty.value_or(0);
    if (qty > kMaxQuantity || qty < -kMaxQuantity)
        co_return Check{QStringLiteral("errorAmount")};
    co_return Check{};
}

QString inventoryLogLine(const Article &record)
{
    const QString code = record.articleId ? QString::number(*record.articleId) : record.gtin.value_or(QString());
    const QString qty = record.qty ? QString::fromStdString(rec::formatJsonNumber(*record.qty)) : QStringLiteral("null");
    return QStringLiteral("INVENTORY: Article update - Quantity for article ") + code + u' ' + record.name
        + QStringLiteral(" set to: ") + qty + u' ';
}

} // namespace article_form
