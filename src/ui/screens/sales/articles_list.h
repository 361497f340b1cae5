// The searchable, sortable article list of the sales tabs (sale mode), of the pickers
// (picker mode) and of the catalogue (catalogue mode). Rows are a model and a delegate.
#pragma once

#include "core/models/article.h"
#include "core/models/category.h"
#include "ui/screens/sales/article_search.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class ArticleListModel;
class DataService;
class ArticleRowDelegate;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

class ArticlesList : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Present: picker mode; the tapped article goes here.
        std::function<void(const Article &)> onSelect;
        // Sale mode when there is no onSelect.
        bool forSale = false;
        // Handed to the article form opened by the add button.
        std::function<void(const Article &)> onArticleSaved;
        // The searches; the middleware's when empty.
        article_search::Runner::Search search;
        // The categories; the middleware's when empty.
        std::function<QCoro::Task<QList<Category>>()> categories;
    };

    // Parts: "articleSearchField", "sortByNumber", "sortByName", "articleCount",
    // "categoryPath", "chooseCategory", "clearCategory", "addArticle", "articleSync" (not
    // in sale mode), "articleRows", "articleNoData".
    ArticlesList(DataService *state, Options options, QWidget *parent = nullptr);

    article_search::Mode mode() const { return m_mode; }
    ArticleListModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    const QList<Order> &orders() const { return m_orders; }
    const QString &selectedCategory() const { return m_categoryUuid; }
    // Selects a category by uuid ("" for none) and searches again.
    void selectCategory(const QString &uuid);
    // Starts a search with the current text, sort and category; while the list is not
    // shown, when it is shown next.
    void search();

    QSize sizeHint() const override;

Q_SIGNALS:
    // A search answer is shown (its rows are in the model).
    void rowsShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showAnswer(const QList<Article> &answer);
    void showFailure(const QString &message);
    void refreshHeader();
    void refreshSortButtons();
    void tapped(const QModelIndex &index);
    QCoro::Task<> loadCategories();
    void chooseCategory();
    void addArticle();
    QCoro::Task<> addToBill(Article article);
    QCoro::Task<> loadParentNames(QList<Article> rows, int generation);

    DataService *m_state;
    Options m_options;
    article_search::Mode m_mode;
    QList<Order> m_orders;
    QString m_categoryUuid;
    QString m_categoryPath;
    CategoryMap m_categories;
    bool m_categoriesLoaded = false;
    std::optional<int> m_rowsShown;
    int m_answered = 0;
    int m_parentGeneration = 0;
    bool m_searchPending = true;
    article_search::Runner *m_runner;
    ArticleListModel *m_model;
    ArticleRowDelegate *m_delegate;
    QLineEdit *m_searchField;
    QToolButton *m_sortByNumber;
    QToolButton *m_sortByName;
    QLabel *m_count;
    QLabel *m_categoryLabel;
    QToolButton *m_chooseCategory;
    QToolButton *m_clearCategory;
    QToolButton *m_add;
    QToolButton *m_sync = nullptr;
    QListView *m_view;
    QLabel *m_noData;
};
