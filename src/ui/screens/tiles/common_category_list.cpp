// Loading and showing a category's content.
#include "ui/screens/tiles/common_category_list.h"

#include "core/localization/localization.h"
#include "core/models/api_request/search_request.h"
#include "core/models/shortcut.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/rules/tile_rules.h"
#include "ui/screens/tiles/tile_grid_view.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {

std::optional<QString> opaque(const std::optional<QString> &rgb)
{
    if (!rgb || rgb->isEmpty())
        return std::nullopt;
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

CommonCategoryList::CommonCategoryList(QString uuid, tile_sale::SellArticle sell, QWidget *parent)
    : QWidget(parent), m_input(std::move(uuid)), m_sell(std::move(sell))
{
    setObjectName(QStringLiteral("commonCategoryList"));
    if (Preferences *prefs = DataService::instance()->prefs())
        m_wide = pref::kHomeThemeName.get(*prefs) == QLatin1String("expandableOnLarge");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cut = new QLabel;
    m_cut->setObjectName(QStringLiteral("categoryContentCut"));
    m_cut->setWordWrap(true);
    m_cut->hide();
    layout->addWidget(m_cut);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_grid = new TileGridView;
    m_grid->setObjectName(QStringLiteral("categoryContentGrid"));
    m_scroll->setWidget(m_grid);
    enableTileScrolling(m_scroll);
    layout->addWidget(m_scroll, 1);
    connect(m_grid, &TileGridView::tapped, this, [this](int index, QPoint) {
        if (index < m_subCategories.size()) {
            onTap(index);
            return;
        }
        const qsizetype article = index - m_subCategories.size();
        if (article >= 0 && article < m_articles.size())
            async::startDetached(onTapArticle(m_articles.at(article)), QStringLiteral("category: sell"));
    });
    async::startDetached(initData(), QStringLiteral("category content"));
}

bool CommonCategoryList::isCut() const
{
    return m_articles.size() >= tile_rules::kCategoryArticleLimit;
}

QCoro::Task<> CommonCategoryList::initData(std::optional<QString> uuid)
{
    const QPointer<CommonCategoryList> self(this);
    const int load = ++m_load;
    if (Preferences *prefs = DataService::instance()->prefs())
        m_tileSize = pref::kMostCommonSliderValue.get(*prefs).value_or(tile_rules::kDefaultTileSize);
    const QString current = uuid.value_or(m_input);
    m_currentUuid = current;
    QList<Category> categories;
    try {
        categories = co_await PosMwUtils::getCategories();
    } catch (const std::exception &error) {
        // Keeps what it showed; the failure goes to the error capture.
        async::reportError(QStringLiteral("category content"), QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self || load != m_load)
        co_return;
    const CategoryMap map = Category::getMapWithPath(categories);
    const Category *found = map.find(current);
    std::optional<Category> currentCategory = found ? std::optional<Category>(*found) : std::nullopt;
    QList<Category> subCategories;
    for (const Category &category : categories) {
        if (category.parentUuid.value_or(QString()) == current && !current.isEmpty())
            subCategories.append(category);
    }
    QList<Article> articles;
    std::optional<QString> failure;
    try {
        articles = co_await PosMwUtils::searchArticles(contentSearch(current));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || load != m_load)
        co_return;
    m_current = std::move(currentCategory);
    m_subCategories = std::move(subCategories);
    m_articles = std::move(articles);
    rebuild();
    emit loaded();
    if (failure) {
        if (UiBridge *ui = UiBridge::instance()) {
            UiBridge::Alert alert;
            alert.message = *failure;
            alert.title = l10n::tr(QStringLiteral("error"));
            co_await ui->alert(alert);
        }
    }
}

void CommonCategoryList::rebuild()
{
    const QRgb primary = theme::primary().rgba();
    QList<GridCell> cells;
    for (const Category &category : std::as_const(m_subCategories)) {
        Shortcut tile;
        tile.articleUuid = category.uuid;
        tile.name = category.categoryName;
        tile.color = opaque(category.color);
        GridCell cell;
        cell.card = tile_cards::categoryCard(tile, primary);
        cells.append(cell);
    }
    const std::optional<QString> colour = m_current ? opaque(m_current->color) : std::nullopt;
    for (const Article &article : std::as_const(m_articles)) {
        Shortcut tile;
        tile.articleUuid = article.uuid;
        tile.name = article.name;
        tile.color = colour;
        tile.article = article;
        GridCell cell;
        cell.card = tile_cards::articleCard(tile, std::nullopt, false, primary);
        cells.append(cell);
    }
    m_grid->setColumns(tile_rules::columnCount(m_scroll->viewport()->width(), m_tileSize, m_wide));
    m_grid->setCells(std::move(cells));
    m_cut->setVisible(isCut());
    m_cut->setText(l10n::tr(QStringLiteral("categoryContentCut"),
                            {{QStringLiteral("p"), QString::number(tile_rules::kCategoryArticleLimit) + u'+'}}));
}

void CommonCategoryList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_grid->setColumns(tile_rules::columnCount(m_scroll->viewport()->width(), m_tileSize, m_wide));
}

void CommonCategoryList::onTap(int subCategory)
{
    const Category &category = m_subCategories.at(subCategory);
    Shortcut tile;
    tile.articleUuid = category.uuid;
    tile.name = category.categoryName;
    tile.color = opaque(category.color);
    DataService *ds = DataService::instance();
    QList<Json> path = ds->commonNavigation();
    path.append(tile.toJson());
    ds->setCommonNavigation(std::move(path));
    async::startDetached(initData(category.uuid.value_or(QString())), QStringLiteral("category content"));
    ds->updateClients();
}

QCoro::Task<> CommonCategoryList::onTapArticle(Article article)
{
    // Variants and rights are the sell function's.
    const LegacyInputData &pending = DataService::instance()->legacyInputData();
    const double quantity = pending.quantity.value_or(1);
    tile_sale::SellArticle sell = m_sell;
    co_await sell(std::move(article), quantity, QStringLiteral("category"));
}
