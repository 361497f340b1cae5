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

class QLabel;
class QScrollArea;
class TileGridView;

class CommonCategoryList : public QWidget
{
    Q_OBJECT
public:
    explicit CommonCategoryList(QString uuid, tile_sale::SellArticle sell = tile_sale::sellArticle(),
                                QWidget *parent = nullptr);

    // The category shown now (a sub-category after a tap).
    const QString &currentUuid() const { return m_currentUuid; }
    const QList<Category> &subCategories() const { return m_subCategories; }
    const QList<Article> &articles() const { return m_articles; }
    // The search gave the most it gives: there may be more articles than shown.
    bool isCut() const;
    TileGridView *grid() const { return m_grid; }

    // Loads the given category, or the input's.
    QCoro::Task<> initData(std::optional<QString> uuid = std::nullopt);

Q_SIGNALS:
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void onTap(int subCategory);
    QCoro::Task<> onTapArticle(Article article);

    QString m_input;
    tile_sale::SellArticle m_sell;
    double m_tileSize = 90;
    bool m_wide = false;
    QString m_currentUuid;
    std::optional<Category> m_current;
    QList<Category> m_subCategories;
    QList<Article> m_articles;
    int m_load = 0;
    QScrollArea *m_scroll;
    TileGridView *m_grid;
    QLabel *m_cut;
};
