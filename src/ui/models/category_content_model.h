// A category's content as cells: its sub-categories, then its own articles (no variants,
// at most tile_rules::kCategoryArticleLimit of them).
#pragma once

#include "core/models/article.h"
#include "core/models/category.h"
#include "core/models/shortcut.h"
#include "ui/models/card_cell_model.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class CategoryContentModel : public CardCellModel
{
    Q_OBJECT
public:
    explicit CategoryContentModel(QObject *parent = nullptr);

    struct Outcome
    {
        bool shown = false;             // the content of this category is shown now
        std::optional<QString> failure; // the article search failed (the cells show none)
    };
    // Reads the category's sub-categories and articles. Not shown when the categories could
    // not be read (the old content stays) or a later load took over.
    QCoro::Task<Outcome> load(QString uuid);

    const QString &uuid() const { return m_uuid; }
    const QList<Category> &subCategories() const { return m_subCategories; }
    const QList<Article> &articles() const { return m_articles; }
    // The search gave the most it gives: there may be more articles than shown.
    bool isCut() const;

    // What a row holds: a sub-category, else an article.
    const Category *subCategoryAt(int row) const;
    const Article *articleAt(int row) const;
    // A sub-category as the tile the grid's path keeps for it.
    static Shortcut tileOf(const Category &category);

private:
    void rebuild();

    QString m_uuid;
    std::optional<Category> m_current;
    QList<Category> m_subCategories;
    QList<Article> m_articles;
    int m_load = 0;
};
