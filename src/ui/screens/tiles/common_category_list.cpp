// Loading and showing a category's content.
#include "ui/screens/tiles/common_category_list.h"

#include "core/localization/localization.h"
#include "core/models/shortcut.h"
#include "core/platform/async_utils.h"
#include "core/rules/tile_rules.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/models/category_content_model.h"
#include "ui/screens/tiles/card_grid_view.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// Shows one category at a time as cards: a load fills the model, the grid displays it, and a tap
// either goes one level deeper or sells. The constructor starts the first load detached, so the
// widget exists before its content does, and loaded() tells when there is something to show. A tap
// on a sub-category first lengthens the navigation path kept in DataService, then loads the deeper
// level into the same model and grid. A tap on an article leaves the view alone and goes to the
// sell routine given at construction.
CommonCategoryList::CommonCategoryList(DataService &state, QString uuid, tile_sale::SellArticle sell, QWidget *parent)
    : QWidget(parent), m_state(state), m_input(std::move(uuid)), m_sell(std::move(sell)),
      m_model(new CategoryContentModel(this))
{
    setObjectName(QStringLiteral("commonCategoryList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cut = new QLabel;
    m_cut->setObjectName(QStringLiteral("categoryContentCut"));
    m_cut->setWordWrap(true);
    m_cut->hide();
    layout->addWidget(m_cut);
    m_grid = new CardGridView;
    m_grid->setObjectName(QStringLiteral("categoryContentGrid"));
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &CardGridView::tapped, this, &CommonCategoryList::onTap);
    async::startDetached(initData(), QStringLiteral("category content"));
}

const QList<Category> &CommonCategoryList::subCategories() const
{
    return m_model->subCategories();
}

const QList<Article> &CommonCategoryList::articles() const
{
    return m_model->articles();
}

bool CommonCategoryList::isCut() const
{
    return m_model->isCut();
}

void CommonCategoryList::setTileSize(double size, bool expandable)
{
    m_grid->setTileSize(size, expandable);
}

QCoro::Task<> CommonCategoryList::initData(std::optional<QString> uuid)
{
    const QPointer<CommonCategoryList> self(this);
    const QString current = uuid.value_or(m_input);
    // Set before the wait, so currentUuid() names the new category while its load still runs.
    // MostCommon::rebuild() compares it with the end of the path and would otherwise replace this
    // list with a second one.
    m_currentUuid = current;
    const CategoryContentModel::Outcome outcome = co_await m_model->load(current);
    // The widget can be destroyed during the load, so the guard comes before any member is
    // touched. An outcome that is not shown ends here too, without loaded() or an alert.
    if (!self || !outcome.shown)
        co_return;
    m_cut->setVisible(isCut());
    m_cut->setText(l10n::tr(QStringLiteral("categoryContentCut"),
                            {{QStringLiteral("p"), QString::number(tile_rules::kCategoryArticleLimit) + u'+'}}));
    emit loaded();
    if (outcome.failure) {
        if (UiBridge *ui = UiBridge::instance()) {
            UiBridge::Alert alert;
            alert.message = *outcome.failure;
            alert.title = l10n::tr(QStringLiteral("error"));
            co_await ui->alert(alert);
        }
    }
}

void CommonCategoryList::onTap(int row)
{
    if (const Category *category = m_model->subCategoryAt(row)) {
        const QString uuid = category->uuid.value_or(QString());
        // The longer path is stored before pathChanged() goes out, so whoever listens already
        // reads the new level from DataService.
        QList<Json> path = m_state.commonNavigation();
        path.append(CategoryContentModel::tileOf(*category).toJson());
        m_state.setCommonNavigation(std::move(path));
        emit pathChanged();
        async::startDetached(initData(uuid), QStringLiteral("category content"));
        return;
    }
    const Article *article = m_model->articleAt(row);
    if (!article)
        return;
    // Variants and rights are the sell routine's.
    const double quantity = m_state.legacyInputData().quantity.value_or(1);
    tile_sale::SellArticle sell = m_sell;
    async::startDetached(sell(*article, quantity, QStringLiteral("category")), QStringLiteral("category: sell"));
}
