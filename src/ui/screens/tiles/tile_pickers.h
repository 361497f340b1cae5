// What the tile sheets pick from: a category of the tree and an article of the catalogue.
#pragma once

#include "core/models/article.h"
#include "core/models/category.h"
#include "core/models/invoice/item.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QListWidget;

// The category tree as a list to pick from ("categoryPickerList").
class CategoryPicker : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryPicker(QWidget *parent = nullptr);
    QCoro::Task<> load();

Q_SIGNALS:
    void selected(Category category);
    void loaded();

private:
    QListWidget *m_list;
    QList<Category> m_categories;
};

// Articles found by name or code ("articlePickerSearch", "articlePickerList").
class ArticlePicker : public QWidget
{
    Q_OBJECT
public:
    explicit ArticlePicker(QWidget *parent = nullptr);
    QCoro::Task<> search(QString text);

Q_SIGNALS:
    void selected(Article article);
    void loaded();

private:
    QLineEdit *m_search;
    QListWidget *m_list;
    QList<Article> m_articles;
    QTimer m_debounce;
    int m_generation = 0;
};

