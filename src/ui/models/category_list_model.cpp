/*
 * Serves the categories as list rows from two inputs that setCategories() swaps together inside
 * one reset. data() takes a row's count and colour from the shown record, but asks the path map
 * for its path and for whether a child is offered, so the map has to belong to the same
 * categories.
 */
#include "ui/models/category_list_model.h"

#include "core/localization/localization.h"
#include "core/rules/category_rules.h"

#include <QColor>

CategoryListModel::CategoryListModel(QObject *parent) : QAbstractListModel(parent) {}

int CategoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant CategoryListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which categoryAt() gives null.
    const Category *category = categoryAt(index.row());
    if (!index.isValid() || !category)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case PathRole: {
        const Category *entry = m_paths.find(category->uuid.value_or(QString()));
        return entry ? entry->path.value_or(QString()) : QString();
    }
    case CountRole:
        return l10n::tr(QStringLiteral("articleCount"),
                        {{QStringLiteral("count"),
                          category->articlesCount ? QString::number(*category->articlesCount) : QString()}});
    case ColorRole: {
        const std::optional<QRgb> color = category->colorValue();
        return color ? QColor::fromRgba(*color) : QColor();
    }
    case OffersChildRole:
        return category_rules::offersChild(m_paths, *category);
    default:
        return {};
    }
}

void CategoryListModel::setCategories(QList<Category> shown, CategoryMap paths)
{
    beginResetModel();
    m_shown = std::move(shown);
    m_paths = std::move(paths);
    endResetModel();
}

const Category *CategoryListModel::categoryAt(int row) const
{
    // Points into m_shown, so the pointer must not be kept past the next setCategories().
    return row >= 0 && row < m_shown.size() ? &m_shown.at(row) : nullptr;
}
