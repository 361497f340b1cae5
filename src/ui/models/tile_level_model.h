// One level of the tile grid: the tiles of the open group (the top level for none) as
// cells, either the standard grid (a cell per position, empty ones included) or the
// kiosk's packed article tiles. The writes of the level (moving, adding, editing and
// removing tiles) go to the middleware from here; they give their outcome, and the grid
// reads the level again and tells the cashier.
#pragma once

#include "core/middleware/tile_operations.h"
#include "core/models/article.h"
#include "core/models/shortcut.h"
#include "ui/models/card_cell_model.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class Preferences;

class TileLevelModel : public CardCellModel
{
    Q_OBJECT
public:
    explicit TileLevelModel(Preferences *prefs, QObject *parent = nullptr);

    // Reads the tiles of the group (the top level for none); an older read that answers
    // late is dropped.
    QCoro::Task<> load(std::optional<qint64> parentId);

    std::optional<qint64> parentId() const { return m_parentId; }
    const QList<Shortcut> &tiles() const { return m_tiles; }
    // The tile drawn in a row, none for an empty cell.
    std::optional<Shortcut> tileAt(int row) const;

    // The kiosk layout: the article tiles packed in position order.
    void setPacked(bool packed);
    bool packed() const { return m_packed; }
    // The tile being dragged is drawn faint.
    void setDragged(std::optional<qint64> id);

    // ---- writes; the caller reads the level again ----
    QCoro::Task<tile_ops::MoveResult> moveTo(Shortcut tile, int row);
    QCoro::Task<tile_ops::MoveResult> moveIntoGroup(Shortcut tile, Shortcut group);
    // A group tile at the position (1 = the first cell), or the given group renamed and
    // recoloured there.
    QCoro::Task<bool> saveGroup(std::optional<Shortcut> edited, QString name, std::optional<QString> color,
                                qint64 position);
    // An article tile with its quantity (0: asked at each tap), or the edited tile changed.
    QCoro::Task<bool> saveArticleTile(std::optional<Shortcut> edited, Article article, double quantity,
                                      std::optional<QString> color, qint64 position);
    // A category's tile; a category without a colour gets the theme's.
    QCoro::Task<bool> addCategoryTile(QString uuid, QString name, std::optional<QString> color, qint64 position);
    QCoro::Task<tile_ops::RemoveResult> remove(Shortcut tile);

Q_SIGNALS:
    void loaded();

private:
    void rebuild();
    CardCell cellOf(const Shortcut &tile) const;

    Preferences *m_prefs;
    std::optional<qint64> m_parentId;
    QList<Shortcut> m_tiles;
    QList<std::optional<Shortcut>> m_rows;
    bool m_packed = false;
    std::optional<qint64> m_dragged;
    bool m_nameOnImage = true;
    int m_load = 0;
};
