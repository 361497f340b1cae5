/*
 * Fills a card grid with what one category contains: its direct subcategories first, then its
 * articles. load() is a coroutine that awaits the category list and then the article search, and
 * stores the results together once both are done. Each load takes a number from m_load, and one
 * that resumes after a newer load has started ends without touching the model. rebuild() turns the
 * stored lists into cells, in the row order that subCategoryAt() and articleAt() count on.
 */
#include "ui/models/category_content_model.h"

#include "core/middleware/pos_mw_catalogue.h"
#include "core/models/api_request/search_request.h"
#include "core/platform/async_utils.h"
#include "core/rules/tile_rules.h"
#include "core/text/number_texts.h"
#include "ui/utils/theme.h"

#include <QPointer>

#include <exception>

namespace {

std::optional<QString> opaque(const std::optional<QString> &rgb)
{
    if (!rgb || rgb->isEmpty())
        return std::nullopt;
    // Puts a full alpha in front of the colour: 102030 becomes ff102030.
    return QStringLiteral("ff") + *rgb;
}

// Only articles of the category without a parent: variants come through their family.
SearchRequest contentSearch(const QString &uuid)
{
    SearchRequest request;
    Filter filter;
    filter.conditions.append(Condition::equals(QStringLiteral("categoryUuid"), uuid));
    filter.conditions.append(Condition::isNull(QStringLiteral("parentUuid")));
    request.filter = filter;
    request.limit = tile_rules::kCategoryArticleLimit;
    return request;
}

} // namespace

CategoryContentModel::CategoryContentModel(QObject *parent) : CardCellModel(parent) {}

bool CategoryContentModel::isCut() const
{
    // A result that just reaches the limit counts as cut, since it cannot be told from a longer
    // one.
    return m_articles.size() >= tile_rules::kCategoryArticleLimit;
}

const Category *CategoryContentModel::subCategoryAt(int row) const
{
    return row >= 0 && row < m_subCategories.size() ? &m_subCategories.at(row) : nullptr;
}

const Article *CategoryContentModel::articleAt(int row) const
{
    // Article rows follow the subcategories: with 3 of these, row 4 is article 1, while row 2
    // gives -1 and so nullptr.
    const qsizetype at = row - m_subCategories.size();
    return at >= 0 && at < m_articles.size() ? &m_articles.at(at) : nullptr;
}

Shortcut CategoryContentModel::tileOf(const Category &category)
{
    Shortcut tile;
    // The tile's article field carries the category's uuid here.
    tile.articleUuid = category.uuid;
    tile.name = category.categoryName;
    tile.color = opaque(category.color);
    return tile;
}

QCoro::Task<CategoryContentModel::Outcome> CategoryContentModel::load(QString uuid)
{
    // The model may be deleted while the coroutine waits; the QPointer then reads as null on
    // resuming.
    const QPointer<CategoryContentModel> self(this);
    const int load = ++m_load;
    QList<Category> categories;
    try {
        categories = co_await PosMwUtils::getCategories();
    } catch (const std::exception &error) {
        // Keeps what it showed; the failure goes to the error capture.
        async::reportError(QStringLiteral("category content"), QString::fromUtf8(error.what()));
        co_return Outcome{};
    }
    // The pointer is tested first because m_load is a member and cannot be read once the model is
    // gone. If load 2 starts while load 1 waits, load 1 finds 1 != 2 and stops.
    if (!self || load != m_load)
        co_return Outcome{};
    const CategoryMap map = Category::getMapWithPath(categories);
    const Category *found = map.find(uuid);
    std::optional<Category> current = found ? std::optional<Category>(*found) : std::nullopt;
    QList<Category> subCategories;
    for (const Category &category : std::as_const(categories)) {
        // Without the test for an empty uuid, each category that has no parent would match it.
        if (!uuid.isEmpty() && category.parentUuid.value_or(QString()) == uuid)
            subCategories.append(category);
    }
    QList<Article> articles;
    Outcome outcome;
    try {
        const SearchRequest search = contentSearch(uuid);
        articles = co_await PosMwUtils::searchArticles(search);
    } catch (const std::exception &error) {
        // A failed search does not end the load: the subcategories are still shown, without
        // articles, and the caller gets the message.
        outcome.failure = QString::fromUtf8(error.what());
    }
    if (!self || load != m_load)
        co_return Outcome{};
    // No wait lies between these assignments and the rebuild, so another load cannot mix its lists
    // with these.
    m_uuid = uuid;
    m_current = std::move(current);
    m_subCategories = std::move(subCategories);
    m_articles = std::move(articles);
    rebuild();
    outcome.shown = true;
    co_return outcome;
}

void CategoryContentModel::rebuild()
{
    const QRgb primary = theme::primary().rgba();
    QList<CardCell> cells;
    cells.reserve(m_subCategories.size() + m_articles.size());
    for (const Category &category : std::as_const(m_subCategories)) {
        CardCell cell;
        cell.card = tile_cards::categoryCard(tileOf(category), primary);
        cells.append(std::move(cell));
    }
    // Articles take the colour of the category that holds them; a category that was not found
    // leaves them without one.
    const std::optional<QString> colour = m_current ? opaque(m_current->color) : std::nullopt;
    for (const Article &article : std::as_const(m_articles)) {
        Shortcut tile;
        tile.articleUuid = article.uuid;
        tile.name = article.name;
        tile.color = colour;
        tile.article = article;
        CardCell cell;
        cell.card = tile_cards::articleCard(tile, std::nullopt, false, primary);
        cell.detail = getDoubleInPriceFormat(article.price);
        cells.append(std::move(cell));
    }
    // The member lists are already new here, so a listener that looks up a row on the signals
    // finds the matching record.
    setCells(std::move(cells));
}
