// A category opened from the tile grid: its sub-categories, then its own articles (no
// variants), as painted cards. A sub-category opens in place, one level deeper, and
// lengthens the grid's path; an article goes onto the bill.
#pragma once

#include "core/models/article.h"
#include "core/models/category.h"
#include "core/services/tile_sale.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CardGridView;
class CategoryContentModel;
class DataService;
class QLabel;

class CommonCategoryList : public QWidget
{
    Q_OBJECT
public:
    CommonCategoryList(DataService &state, QString uuid, tile_sale::SellArticle sell, QWidget *parent = nullptr);

    // The category shown now (a sub-category after a tap).
    const QString &currentUuid() const { return m_currentUuid; }
    const QList<Category> &subCategories() const;
    const QList<Article> &articles() const;
    // The search gave the most it gives: there may be more articles than shown.
    bool isCut() const;
    CardGridView *grid() const { return m_grid; }
    CategoryContentModel *model() const { return m_model; }
    void setTileSize(double size, bool expandable);

    // Loads the given category, or the input's.
    QCoro::Task<> initData(std::optional<QString> uuid = std::nullopt);

Q_SIGNALS:
    void loaded();
    // A sub-category opened: the grid's path has one level more.
    void pathChanged();

private:
    void onTap(int row);

    DataService &m_state;
    QString m_input;
    tile_sale::SellArticle m_sell;
    QString m_currentUuid;
    CategoryContentModel *m_model;
    CardGridView *m_grid;
    QLabel *m_cut;
};
