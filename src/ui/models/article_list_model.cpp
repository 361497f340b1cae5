/*
 * Holds the articles in row order beside two lookup tables keyed by uuid, and joins them when a
 * view asks for a role. Because the join happens on reading, the articles, paths and names may be
 * set in any order; each setter announces the rows it affects.
 */
#include "ui/models/article_list_model.h"

ArticleListModel::ArticleListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ArticleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_articles.size());
}

const Article *ArticleListModel::articleAt(int row) const
{
    // The pointer refers into the list and must not be kept past the next setArticles().
    return row >= 0 && row < m_articles.size() ? &m_articles.at(row) : nullptr;
}

QVariant ArticleListModel::data(const QModelIndex &index, int role) const
{
    const Article *article = index.isValid() ? articleAt(index.row()) : nullptr;
    if (!article)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return article->name;
    case ArticleRole:
        return QVariant::fromValue(*article);
    case CategoryPathRole:
        // A uuid that the table lacks gives an empty text, just like an article without a
        // category.
        return article->categoryUuid ? m_paths.value(*article->categoryUuid) : QString();
    case ParentNameRole:
        return article->parentUuid ? m_parents.value(*article->parentUuid) : QString();
    case UuidRole:
        return article->uuid;
    default:
        return {};
    }
}

void ArticleListModel::setArticles(QList<Article> articles)
{
    bool sameRows = articles.size() == m_articles.size();
    for (qsizetype i = 0; sameRows && i < articles.size(); ++i)
        sameRows = articles.at(i).uuid == m_articles.at(i).uuid;
    // Rows a, b answered by a, b with new prices are updated in place; b, a or a alone resets the
    // model.
    if (sameRows) {
        m_articles = std::move(articles);
        // With no rows, index(0) would be invalid, so an empty list replaced by an empty one stays
        // silent.
        if (!m_articles.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_articles.size()) - 1));
        return;
    }
    beginResetModel();
    m_articles = std::move(articles);
    endResetModel();
}

void ArticleListModel::setCategoryPaths(QHash<QString, QString> paths)
{
    if (paths == m_paths)
        return;
    m_paths = std::move(paths);
    if (!m_articles.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_articles.size()) - 1), {CategoryPathRole});
}

void ArticleListModel::setParentNames(QHash<QString, QString> names)
{
    if (names == m_parents)
        return;
    m_parents = std::move(names);
    if (!m_articles.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_articles.size()) - 1), {ParentNameRole});
}
