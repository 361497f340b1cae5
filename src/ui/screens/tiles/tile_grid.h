// The sales screen's configurable tile grid: the levels of article, group and category
// tiles that the middleware keeps, one level at a time (a TileLevelModel in a
// CardGridView), with the breadcrumb of the path opened, the toolbar, the kiosk layout
// (root groups in a side panel, sub-groups as chips, packed article tiles) and the editing
// of tiles in place. The sales hosts construct it with the state; every instance shares
// the path of DataService::commonNavigation.
#pragma once

#include "core/models/article.h"
#include "core/models/shortcut.h"
#include "core/rules/tile_rules.h"
#include "core/services/tile_sale.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CardGridView;
class CommonCategoryList;
class DataService;
class KioskGroupButton;
class QStackedWidget;
class QVBoxLayout;
class ShortcutSizeSlider;
class TileBreadcrumb;
class TileLevelModel;

class TileGrid : public QWidget
{
    Q_OBJECT
public:
    // The quantity of one line of a variable-quantity tile; none: nothing is sold.
    using AskQuantity = std::function<QCoro::Task<std::optional<double>>(QWidget *context, Article article,
                                                                         double proposed)>;
    struct Parts
    {
        // How an article reaches the bill; none: tile_sale::sellThroughRules.
        tile_sale::SellArticle sell;
        // None: the quantity dialog.
        AskQuantity askQuantity;
    };

    explicit TileGrid(DataService &state, Parts parts = {}, QWidget *parent = nullptr);

    // ---- state, for the toolbar and the hosts ----
    const QList<Shortcut> &shortcuts() const;
    const std::optional<Shortcut> &selectedShortcut() const { return m_selected; }
    const QList<Shortcut> &kioskGroups() const { return m_kioskGroups; }
    double tileSize() const { return m_sliderValue; }
    bool isEditing() const { return m_isEditing; }
    bool kioskMode() const { return m_kioskMode; }
    bool isExpandable() const { return m_expandable; }
    bool isWide() const;
    bool isKioskActive() const;
    int crossAxisCount() const;
    CardGridView *grid() const { return m_grid; }
    TileLevelModel *model() const { return m_model; }
    // The category's content while a category is open, else none.
    CommonCategoryList *categoryContent() const;

    // The path of the state as tiles.
    QList<Shortcut> navigation() const;
    void setNavigation(const QList<Shortcut> &path);

    // ---- what the toolbar does ----
    void setTileSize(double size);
    // Also what the next grid starts with (ShortcutSizeSlider::editMode).
    void setEditing(bool editing);
    void setKioskMode(bool on);
    // Loads the level of the path's last element.
    QCoro::Task<> getData();
    void refresh();

Q_SIGNALS:
    void loaded();
    // Edit mode, kiosk mode, size or level changed: the toolbar follows.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    void rebuild();
    void updateBreadcrumb();
    void rebuildKiosk();
    // Opens the level at the end of the path (the top level for an empty one).
    void openPath(QList<Shortcut> path);
    void wireGroupButton(KioskGroupButton *button, const Shortcut &group, QList<Shortcut> opens, bool chip);
    double layoutWidth() const;

    void openTile(const Shortcut &tile);
    void onCellTapped(int row);
    // What a tap on the tile does now, with the keypad's pending values.
    tile_rules::SaleDecision saleDecision(const Shortcut &tile) const;
    void askPromotionsAhead(int row);
    QCoro::Task<> onArticleTap(Shortcut tile);
    void onCellDropped(int row, const QString &payload);
    QCoro::Task<> dropOnGroup(QString payload, Shortcut group, bool chip);
    QCoro::Task<> moveTo(Shortcut tile, int row);
    QCoro::Task<> moveToPosition(Shortcut tile, qint64 position);
    QCoro::Task<> moveArticleToGroup(Shortcut tile, Shortcut group);
    QCoro::Task<> reorderGroups(int from, int to);

    void showAddPopupMenu(int row);
    void showPopupMenu(const Shortcut &tile);
    QPoint menuPoint() const;
    void categoryModal(int index);
    void groupModal(int index, std::optional<Shortcut> tile);
    void articleModal(int index);
    void addItem(const Article &article, int index, bool edit, std::optional<Shortcut> pos, bool returnOneStep);
    // After a write: a failure told, the level read again, the sheet closed; false when the
    // grid has gone meanwhile.
    QCoro::Task<bool> showSaved(bool stored, QPointer<QWidget> sheet);
    QCoro::Task<> addCategoryTile(QPointer<QWidget> sheet, QString uuid, QString name, std::optional<QString> color,
                                  int index);
    QCoro::Task<> saveGroup(QPointer<QWidget> sheet, QString name, std::optional<QString> color, int index,
                            std::optional<Shortcut> tile);
    QCoro::Task<> saveArticleTile(QPointer<QWidget> form, Article article, QString quantity,
                                  std::optional<QString> color, int index, bool edit, std::optional<Shortcut> pos,
                                  bool returnOneStep);
    QCoro::Task<> removeItem(Shortcut tile);

    DataService &m_state;
    tile_sale::SellArticle m_sell;
    AskQuantity m_askQuantity;
    std::optional<Shortcut> m_selected;
    std::optional<QPoint> m_tap;
    double m_sliderValue = 90;
    bool m_expandable = false;
    bool m_isEditing = false;
    bool m_kioskMode = false;
    QList<Shortcut> m_kioskGroups;
    bool m_shown = false;
    bool m_lastKiosk = false;

    TileLevelModel *m_model;
    QVBoxLayout *m_root;
    TileBreadcrumb *m_breadcrumb;
    TileBreadcrumb *m_toolbarLead;
    QWidget *m_toolbar;
    ShortcutSizeSlider *m_sizeSlider = nullptr;
    QWidget *m_body;
    QWidget *m_chips;
    QStackedWidget *m_stack;
    CardGridView *m_grid;
    QPointer<CommonCategoryList> m_category;
    QWidget *m_panel;
    QWidget *m_panelList;
};
