// The sales screen's configurable tile grid: the levels of article, group and category
// tiles that the middleware keeps, one level at a time, with the breadcrumb of the path
// opened, the toolbar, the kiosk layout (root groups in a side panel, sub-groups as chips,
// packed article tiles) and the editing of tiles in place. The sales hosts embed this one
// widget; every instance shares the path in DataService::commonNavigation.
#pragma once

#include "core/models/article.h"
#include "core/models/shortcut.h"
#include "core/services/tile_sale.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CommonCategoryList;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class KioskGroupButton;
class TileGridView;

class MostCommon : public QWidget
{
    Q_OBJECT
public:
    // Asks for the quantity of a variable-quantity tile and adds the line.
    using LineDialog = std::function<QCoro::Task<>(QWidget *context, Article article, double proposed)>;
    // Builds the toolbar's controls for a grid (the size slider and the categories-as-tiles
    // tools are pieces of their own); none gives the grid's own plain toolbar.
    using ToolbarFactory = std::function<QWidget *(MostCommon *grid)>;

    static void setLineDialog(LineDialog dialog);
    static void setToolbarFactory(ToolbarFactory factory);

    // sell: how an article tile reaches the bill; the installed tile_sale function when empty.
    explicit MostCommon(QWidget *parent = nullptr, tile_sale::SellArticle sell = {});

    // ---- state, for the toolbar and the hosts ----
    const QList<Shortcut> &shortcuts() const { return m_shortcuts; }
    const std::optional<Shortcut> &selectedShortcut() const { return m_selected; }
    const QList<Shortcut> &kioskGroups() const { return m_kioskGroups; }
    double tileSize() const { return m_sliderValue; }
    bool isEditing() const { return m_isEditing; }
    bool kioskMode() const { return m_kioskMode; }
    bool isExpandable() const { return m_expandable; }
    bool isWide() const;
    bool isKioskActive() const;
    int crossAxisCount() const { return m_crossAxisCount; }
    TileGridView *grid() const { return m_grid; }
    // The category's content while a category is open, else none.
    CommonCategoryList *categoryContent() const;

    // The path of DataService as tiles.
    static QList<Shortcut> navigation();
    static void setNavigation(const QList<Shortcut> &path);

    // ---- what the toolbar does ----
    void setTileSize(double size);
    void setEditing(bool editing);
    void setKioskMode(bool on);
    // Loads the level of the path's last element.
    QCoro::Task<> getData();
    void refresh();

Q_SIGNALS:
    void loaded();
    // Edit mode, kiosk mode, size or level changed: a toolbar follows.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildBreadcrumb();
    void rebuildCells();
    void rebuildKiosk();
    // Opens the level at the end of the path (the top level for an empty one).
    void openPath(QList<Shortcut> path);
    void wireGroupButton(KioskGroupButton *button, const Shortcut &group, QList<Shortcut> opens, bool chip);
    void updateColumns();
    QWidget *buildBreadcrumb(bool interactive);
    double layoutWidth() const;

    void openTile(const Shortcut &tile);
    QCoro::Task<> onArticleTap(Shortcut tile);
    void onCellTapped(int index);
    void onCellDropped(int index, const QString &payload);
    QCoro::Task<> dropOnGroup(QString payload, Shortcut group, bool chip);
    QCoro::Task<> moveTo(Shortcut tile, qint64 position);
    QCoro::Task<> moveArticleToGroup(Shortcut tile, Shortcut group);
    QCoro::Task<> reorderGroups(int from, int to);

    void showAddPopupMenu(int index);
    void showPopupMenu(const Shortcut &tile);
    QPoint menuPoint() const;
    void categoryModal(int index);
    void groupModal(int index, std::optional<Shortcut> tile);
    void articleModal(int index);
    void addItem(const Article &article, int index, bool edit, std::optional<Shortcut> pos,
                 bool returnOneStep);
    QCoro::Task<> addCategoryTile(QPointer<QWidget> sheet, QString uuid, QString name,
                                  std::optional<QString> color, int index);
    QCoro::Task<> saveGroup(QPointer<QWidget> sheet, QString name, std::optional<QString> color,
                            int index, std::optional<Shortcut> tile);
    QCoro::Task<> saveArticleTile(QPointer<QWidget> form, Article article, QString quantity,
                                  std::optional<QString> color, int index, bool edit,
                                  std::optional<Shortcut> pos, bool returnOneStep);
    QCoro::Task<> removeItem(Shortcut tile);

    tile_sale::SellArticle m_sell;
    QList<Shortcut> m_shortcuts;
    std::optional<Shortcut> m_selected;
    QList<std::optional<Shortcut>> m_cellTiles; // the tile of each cell, none for an empty one
    std::optional<QPoint> m_tap;
    double m_sliderValue = 90;
    bool m_expandable = false;
    int m_crossAxisCount = 3;
    bool m_isEditing = false;
    std::optional<Shortcut> m_dragged;
    bool m_kioskMode = false;
    QList<Shortcut> m_kioskGroups;
    bool m_shown = false;
    bool m_lastKiosk = false;

    QVBoxLayout *m_root;
    QWidget *m_breadcrumb = nullptr;
    QWidget *m_toolbar;
    QWidget *m_toolbarLead = nullptr;
    QWidget *m_body;
    QWidget *m_chips;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    TileGridView *m_grid;
    QPointer<CommonCategoryList> m_category;
    QWidget *m_panel;
    QWidget *m_panelList;
};
