// The category tree as a flat list named by paths, searchable by the categories' own
// names. Managing, it adds top-level and sub-categories and opens each in the category
// form; picking, a row tap hands the category to the caller. The one category picker of
// the program (tile sheets, the article list, the report parameters).
#pragma once

#include "core/models/category.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class CategoryForm;
class CategoryListModel;
class CategoryRowDelegate;
class DataService;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
template <typename Request, typename Answer> class LatestSearch;

class CategoriesList : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Picker mode: no add buttons, no buttons on the rows.
        bool selectOnly = false;
        // Given: a row tap hands the fetched category (no path) here; else it opens the form.
        std::function<void(const Category &)> onSelected;
        // The categories; the middleware's when empty.
        std::function<QCoro::Task<QList<Category>>()> fetch;
    };

    // Children by name: "categoriesTitle", "categoriesAdd", "categoriesSync", "categoriesSearch",
    // "categoriesSearchClear", "categoriesRows".
    CategoriesList(DataService *state, Options options, QWidget *parent = nullptr);
    ~CategoriesList() override;

    QListView *rows() const { return m_rows; }
    CategoryListModel *model() const { return m_model; }
    // Fetches the categories again (also done on every catalogue change).
    void refresh();
    // The form a row or button opened, while it is open.
    CategoryForm *openForm() const;
    // At most the window's height less 100: the rows scroll.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // An answer (or a failure) is on screen.
    void answered();

private:
    void showAnswer(const QList<Category> &fetched);
    void applyFilter();
    void tapped(const QModelIndex &index, const QPoint &point);
    void openCategoryForm(std::optional<Category> category, bool update);
    QCoro::Task<> failed(QString message);
    QCoro::Task<> store(QPointer<CategoryForm> form, Category category, bool update);

    DataService *m_state;
    Options m_options;
    QLabel *m_title;
    QLineEdit *m_search;
    QListView *m_rows;
    CategoryListModel *m_model;
    CategoryRowDelegate *m_delegate;
    QTimer m_debounce;
    std::optional<QString> m_searchText;
    QList<Category> m_fetched;
    QStringList m_keys; // the fetched names in upper case
    CategoryMap m_paths;
    bool m_hasAnswer = false;
    QPointer<CategoryForm> m_form;
    QPoint m_lastRelease;
    std::unique_ptr<LatestSearch<std::function<QCoro::Task<QList<Category>>()>, QList<Category>>> m_fetch;
};
