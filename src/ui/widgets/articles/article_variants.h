// The variants of one article, by name, searched anew on every catalogue change; a row
// opens the variant's form and "addVariant" the form of a new one.
#pragma once

#include "core/models/article.h"

#include <QWidget>

#include <memory>

class ArticleListModel;
class DataService;
class KitButton;
class QLabel;
class QListView;
template <typename Request, typename Answer> class LatestSearch;

class ArticleVariants : public QWidget
{
    Q_OBJECT
public:
    // Children by name: "variantsHeader", "variantsAdd", "variantsRows", "variantsMessage".
    ArticleVariants(DataService *state, Article parentArticle, QWidget *parent = nullptr);
    ~ArticleVariants() override;

    ArticleListModel *model() const { return m_model; }
    void refresh();

Q_SIGNALS:
    void answered();

private:
    void setHeader(const QString &count);

    DataService *m_state;
    Article m_parent;
    QLabel *m_header;
    QLabel *m_message;
    QListView *m_rows;
    ArticleListModel *m_model;
    std::unique_ptr<LatestSearch<Article, QList<Article>>> m_search;
};
