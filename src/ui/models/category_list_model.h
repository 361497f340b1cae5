// The rows of the category list: each shown category with the path the tree gives it, its
// article count and whether it may get a sub-category.
#pragma once

#include "core/models/category.h"

#include <QAbstractListModel>
#include <QList>

class CategoryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole + 1, // text; "" when the tree has no entry for the row
        CountRole,                   // the "articleCount" text
        ColorRole,                   // QColor, invalid when the category has none
        OffersChildRole,             // bool
    };

    explicit CategoryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setCategories(QList<Category> shown, CategoryMap paths);
    // The fetched record of the row (its path is not filled).
    const Category *categoryAt(int row) const;
    const QList<Category> &categories() const { return m_shown; }

private:
    QList<Category> m_shown;
    CategoryMap m_paths;
};
