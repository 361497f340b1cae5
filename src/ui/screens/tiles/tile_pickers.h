// What the tile sheets pick from: an article of the catalogue (categories come from
// CategoriesList).
#pragma once

#include "core/models/article.h"
#include "core/models/invoice/item.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QListWidget;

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

