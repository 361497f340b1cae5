// The rows of the article list: one article per row with its category path and the name
// of its family head. A new answer with the same articles in the same order updates the
// rows in place (the view keeps its scroll position); any other answer resets the model.
#pragma once

#include "core/models/article.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

class ArticleListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ArticleRole = Qt::UserRole + 1, // the Article itself
        CategoryPathRole,               // text, empty when unknown
        ParentNameRole,                 // text, empty for a top-level article
        UuidRole,
    };

    explicit ArticleListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setArticles(QList<Article> articles);
    // uuid -> path of each category; uuid -> name of the family heads.
    void setCategoryPaths(QHash<QString, QString> paths);
    void setParentNames(QHash<QString, QString> names);

    const QList<Article> &articles() const { return m_articles; }
    const Article *articleAt(int row) const;

private:
    QList<Article> m_articles;
    QHash<QString, QString> m_paths;
    QHash<QString, QString> m_parents;
};

Q_DECLARE_METATYPE(Article)
