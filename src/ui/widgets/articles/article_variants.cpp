/*
 * Lists the variants of one parent article and opens the article form, either for a new variant or
 * for the row clicked. refresh() passes the parent to a LatestSearch, whose two callbacks update
 * the same header, message line and model, one from the answer and one from the error text, and
 * both end by emitting answered(). The constructor starts the first search, and catalogueChanged
 * starts later ones.
 */
#include "ui/widgets/articles/article_variants.h"

#include "core/localization/localization.h"
#include "core/middleware/catalogue_lookups.h"
#include "core/services/data_service.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/models/article_list_model.h"
#include "ui/screens/sales/article_row_delegate.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/latest_search.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

// Takes the parent by value so that it lives in the coroutine frame; a reference could dangle once
// the caller has returned.
QCoro::Task<QList<Article>> searchVariants(Article parent)
{
    co_return co_await ArticleLookup::getVariants(std::move(parent));
}

} // namespace

ArticleVariants::ArticleVariants(DataService *state, Article parentArticle, QWidget *parent)
    : QWidget(parent), m_state(state), m_parent(std::move(parentArticle))
{
    setObjectName(QStringLiteral("articleVariants"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    auto *row = new QHBoxLayout;
    m_header = new QLabel;
    m_header->setObjectName(QStringLiteral("variantsHeader"));
    m_header->setWordWrap(true);
    m_header->setFont(kit::font(this, 18, QFont::DemiBold));
    row->addWidget(m_header, 1);
    auto *add = new KitButton(l10n::tr(QStringLiteral("addVariant")));
    add->setObjectName(QStringLiteral("variantsAdd"));
    add->setKind(KitButton::Kind::Text);
    add->setIconName(QStringLiteral("plus"));
    row->addWidget(add);
    column->addLayout(row);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("variantsMessage"));
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    m_model = new ArticleListModel(this);
    m_rows = new QListView;
    m_rows->setObjectName(QStringLiteral("variantsRows"));
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(new ArticleRowDelegate(m_rows));
    m_rows->setUniformItemSizes(true);
    kit::enableKineticScroll(m_rows);
    column->addWidget(m_rows, 1);

    // One entry is enough, since the rows are all variants of this parent.
    QHash<QString, QString> parents;
    parents.insert(m_parent.uuid, m_parent.name);
    m_model->setParentNames(parents);

    // Has to be created before refresh() runs at the end of the constructor, which dereferences
    // it.
    m_search = std::make_unique<LatestSearch<Article, QList<Article>>>(
        this, &searchVariants,
        [this](const QList<Article> &variants) {
            m_model->setArticles(variants);
            setHeader(QString::number(variants.size()));
            m_message->setText(variants.isEmpty() ? l10n::tr(QStringLiteral("noData")) : QString());
            m_message->setVisible(variants.isEmpty());
            Q_EMIT answered();
        },
        [this](const QString &message) {
            // After a failure the count is unknown, so the header returns to the placeholder and
            // the rows of an earlier answer are dropped.
            setHeader(QStringLiteral("..."));
            m_model->setArticles({});
            m_message->setText(message);
            m_message->setVisible(true);
            Q_EMIT answered();
        });

    connect(add, &QPushButton::clicked, this, [this] {
        AdaptiveLayoutRoute::pushNamed(this, QStringLiteral("articleForm"),
                                       {{QStringLiteral("title"), QString()},
                                        {QStringLiteral("parentArticle"), QVariant::fromValue(m_parent)}});
    });
    connect(m_rows, &QListView::clicked, this, [this](const QModelIndex &index) {
        // fromValue copies the article, so the route keeps no pointer into the model, whose rows
        // the next answer replaces.
        if (const Article *variant = m_model->articleAt(index.row()))
            AdaptiveLayoutRoute::pushNamed(this, QStringLiteral("articleForm"),
                                           {{QStringLiteral("title"), QString()},
                                            {QStringLiteral("article"), QVariant::fromValue(*variant)}});
    });
    // Without a DataService the list still loads once but does not follow catalogue changes.
    if (m_state)
        connect(m_state, &DataService::catalogueChanged, this, &ArticleVariants::refresh);
    // The placeholder goes in before the search starts, so it cannot overwrite a result.
    setHeader(QStringLiteral("..."));
    m_message->hide();
    refresh();
}

// Defined here, where LatestSearch is a complete type, as the unique_ptr needs to delete it.
ArticleVariants::~ArticleVariants() = default;

void ArticleVariants::refresh()
{
    m_search->start(m_parent, QStringLiteral("article variants"));
}

// Takes text rather than a number so that "..." fits too: a parent named Tea with 3 variants gives
// "Tea (3)".
void ArticleVariants::setHeader(const QString &count)
{
    m_header->setText(m_parent.name + QStringLiteral(" (") + count + u')');
}
