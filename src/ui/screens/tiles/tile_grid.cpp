// The tile grid: opening levels, the breadcrumb, the kiosk layout, selling and editing.
#include "ui/screens/tiles/tile_grid.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/tile_operations.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/tile_rules.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/owned_sheet.h"
#include "ui/dialogs/tile_quantity_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/models/tile_level_model.h"
#include "ui/screens/tiles/card_grid_view.h"
#include "ui/screens/tiles/common_category_list.h"
#include "ui/screens/tiles/kiosk_group_button.h"
#include "ui/screens/tiles/tile_breadcrumb.h"
#include "ui/screens/tiles/tile_drag.h"
#include "ui/screens/tiles/tile_forms.h"
#include "ui/screens/tiles/tile_pickers.h"
#include "ui/widgets/articles/categories_list.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/flow_layout.h"
#include "ui/widgets/primitives/shortcut_size_slider.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <variant>

namespace {

// Gives the entered quantity, or nothing when the dialog is cancelled or destroyed before the wait
// ends. The dialog is watched through a QPointer because it has to be read after the co_await,
// when the raw pointer could already dangle. Article is taken by value, so it lives in the
// coroutine frame for the whole wait.
QCoro::Task<std::optional<double>> askWithDialog(QWidget *context, Article article, double proposed)
{
    auto *dialog = new TileQuantityDialog(article.name, proposed);
    const QPointer<TileQuantityDialog> guard(dialog);
    const int result = co_await kit::openDialog(context, dialog);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->quantity();
}

// The type is optional on purpose: removeItem passes nullopt for the "group is not empty" message,
// which is information and not an error.
void toastKey(QWidget *context, const QString &key, std::optional<ToastType> type = ToastType::Error)
{
    ToastOptions options;
    options.context = context;
    options.type = type;
    showToast(l10n::tr(key), options);
}

QColor colorOf(const Shortcut &tile)
{
    // fromRgba keeps the alpha channel; the plain QColor constructor for a QRgb would ignore it.
    return QColor::fromRgba(tile_rules::parseGroupColor(tile.color, theme::primary().rgba()));
}

MyModalOptions sheetOptions(const QString &anchor)
{
    MyModalOptions options;
    options.anchor = anchor;
    return options;
}

} // namespace

// Builds the whole widget tree once; later changes of state only show, hide or refill these parts
// through rebuild(). Sale and quantity question come from Parts when given, otherwise from the
// defaults. No tiles are loaded here: the first showEvent starts that.
TileGrid::TileGrid(DataService &state, Parts parts, QWidget *parent)
    : QWidget(parent), m_state(state),
      m_sell(parts.sell ? std::move(parts.sell) : tile_sale::sellThroughRules(this)),
      m_askQuantity(parts.askQuantity ? std::move(parts.askQuantity) : AskQuantity(&askWithDialog)),
      m_model(new TileLevelModel(state.prefs(), this))
{
    setObjectName(QStringLiteral("tileGrid"));
    // The preference store can be null. Every access in this class checks for it, and the members
    // then keep their default values.
    if (Preferences *store = m_state.prefs()) {
        m_sliderValue = pref::kMostCommonSliderValue.get(*store).value_or(tile_rules::kDefaultTileSize);
        m_expandable = pref::kHomeThemeName.get(*store) == QLatin1String("expandableOnLarge");
    }
    // The edit mode is a static of the slider, shared by all grids, so a new grid starts in the
    // mode the last one left.
    m_isEditing = ShortcutSizeSlider::editMode;

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(10, 0, 10, 0);
    m_root->setSpacing(4);
    m_breadcrumb = new TileBreadcrumb(true);
    m_breadcrumb->hide();
    m_root->addWidget(m_breadcrumb);
    connect(m_breadcrumb, &TileBreadcrumb::rootClicked, this, [this] { openPath({}); });
    connect(m_breadcrumb, &TileBreadcrumb::levelClicked, this, [this](int index) {
        // The clicked level stays and the deeper ones are cut: in A > B > C a click on index 1
        // keeps A and B. An empty result is ignored, since openPath with an empty path would jump
        // to the root.
        const QList<Shortcut> kept = navigation().mid(0, index + 1);
        if (!kept.isEmpty())
            openPath(kept);
    });

    m_toolbar = new QWidget;
    m_toolbar->setObjectName(QStringLiteral("tilesToolbar"));
    auto *toolbarRow = new QHBoxLayout(m_toolbar);
    toolbarRow->setContentsMargins(0, 0, 0, 0);
    // The second breadcrumb sits inside the toolbar and serves the kiosk layout, while the one
    // above serves the normal layout. updateBreadcrumb never shows both at once.
    m_toolbarLead = new TileBreadcrumb(false);
    m_toolbarLead->hide();
    toolbarRow->addWidget(m_toolbarLead, 1);
    // Has to run before the next line, because it creates m_sizeSlider.
    buildToolbar();
    toolbarRow->addWidget(m_sizeSlider, 1);
    m_root->addWidget(m_toolbar);

    m_body = new QWidget;
    auto *bodyRow = new QHBoxLayout(m_body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(tile_rules::kSidePanelGap);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("kioskSubGroups"));
    // The layout installs itself on m_chips, so no pointer is kept; rebuildKiosk reaches it
    // through m_chips->layout().
    new FlowLayout(m_chips, 5, 5);
    m_chips->setContentsMargins(0, 0, 0, 8);
    columnLayout->addWidget(m_chips);
    // Holds the grid permanently and, while a category is open, a CommonCategoryList beside it.
    // rebuild() decides which of them is on top.
    m_stack = new QStackedWidget;
    m_grid = new CardGridView;
    m_grid->setObjectName(QStringLiteral("tileGridView"));
    m_grid->setModel(m_model);
    m_grid->setTileSize(m_sliderValue, m_expandable);
    m_grid->setEditing(m_isEditing);
    m_stack->addWidget(m_grid);
    columnLayout->addWidget(m_stack, 1);
    bodyRow->addWidget(column, 1);

    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("kioskSidePanel"));
    m_panel->setFixedWidth(tile_rules::kSidePanelWidth);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(4);
    auto *panelScroll = new QScrollArea;
    panelScroll->setFrameShape(QFrame::NoFrame);
    panelScroll->setWidgetResizable(true);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panelList = new QWidget;
    auto *listLayout = new QVBoxLayout(m_panelList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    panelScroll->setWidget(m_panelList);
    kit::enableKineticScroll(panelScroll);
    panelLayout->addWidget(panelScroll, 1);
    bodyRow->addWidget(m_panel);
    m_root->addWidget(m_body, 1);

    // The press comes before the tap or long press, so the point stored here is where menuPoint()
    // later opens the menu.
    connect(m_grid, &CardGridView::pressed, this, [this](int row, QPoint global) {
        m_tap = global;
        askPromotionsAhead(row);
    });
    connect(m_grid, &CardGridView::tapped, this, &TileGrid::onCellTapped);
    // An empty cell has no tile and so no menu on a long press; its add menu comes from a plain
    // tap.
    connect(m_grid, &CardGridView::longPressed, this, [this](int row, QPoint) {
        if (const std::optional<Shortcut> tile = m_model->tileAt(row))
            showPopupMenu(*tile);
    });
    // The model is told which tile is being dragged by its id. The mark is cleared when the drag
    // finishes and also by the drop handlers, before they start their move.
    connect(m_grid, &CardGridView::dragStarted, this, [this](int row) {
        const std::optional<Shortcut> tile = m_model->tileAt(row);
        m_model->setDragged(tile ? tile->id : std::nullopt);
    });
    connect(m_grid, &CardGridView::dragFinished, this, [this] { m_model->setDragged(std::nullopt); });
    connect(m_grid, &CardGridView::dropped, this, &TileGrid::onCellDropped);
    // The chips are as wide as a column.
    connect(m_grid, &CardGridView::columnsChanged, this, [this] {
        if (isKioskActive())
            rebuildKiosk();
    });
    // Everything rebuild() touches exists from here on. Moving this call up would make it work on
    // widgets not yet created.
    rebuild();
}

// Creates the size slider and ties it to the grid in both directions: its callbacks change the
// grid, and stateChanged, emitted at the end of each rebuild(), passes the panel state and width
// back. The callbacks hold a QPointer and do nothing once the grid is gone.
void TileGrid::buildToolbar()
{
    const QPointer<TileGrid> self(this);
    ShortcutSizeSlider::Options options;
    options.size = m_sliderValue;
    // Only a starting value, as the grid has not been laid out yet; the stateChanged handler below
    // sends the width again after every rebuild.
    options.availableWidth = width();
    options.showCategoriesButton = true;
    options.sidePanelShown = m_kioskMode;
    // The toolbar calls some of these after its own waits, when the grid may have gone.
    options.onSizeChanged = [self](double size) {
        if (self)
            self->setTileSize(size);
    };
    options.onRefresh = [self] {
        if (self)
            self->refresh();
    };
    options.onEditModeChanged = [self](bool on) {
        if (self)
            self->setEditing(on);
    };
    options.onSidePanelToggle = [self](bool shown) {
        if (self)
            self->setKioskMode(shown);
    };
    m_sizeSlider = new ShortcutSizeSlider(std::move(options));
    connect(this, &TileGrid::stateChanged, m_sizeSlider, [this] {
        m_sizeSlider->setSidePanelShown(m_kioskMode);
        m_sizeSlider->setAvailableWidth(width());
    });
}

const QList<Shortcut> &TileGrid::shortcuts() const
{
    return m_model->tiles();
}

int TileGrid::crossAxisCount() const
{
    return m_grid->columns();
}

CommonCategoryList *TileGrid::categoryContent() const
{
    return m_category.data();
}

// Either test is enough: the adaptive route reports a large layout, or the top-level window is at
// least kWideWidth wide. The window is measured and not the grid, so neighbouring panes do not
// affect the result.
bool TileGrid::isWide() const
{
    const QWidget *top = window();
    return AdaptiveLayoutRoute::isLarge() || (top && top->width() >= tile_rules::kWideWidth);
}

// m_kioskMode is only the user's stored switch. The kiosk layout also needs the expandable theme
// and enough width, so code that draws asks this method, while code that loads or stores may look
// at the switch alone.
bool TileGrid::isKioskActive() const
{
    return m_kioskMode && m_expandable && isWide();
}

// The open path lives in DataService as JSON and is parsed anew on each call; the grid keeps no
// copy besides m_selected. An entry that cannot be read is left out, so the result can be shorter
// than what is stored.
QList<Shortcut> TileGrid::navigation() const
{
    QList<Shortcut> path;
    for (const Json &tile : m_state.commonNavigation()) {
        try {
            path.append(Shortcut::fromJson(tile));
        } catch (const std::exception &) {
            // Only tiles the grid put there; nothing else to read.
        }
    }
    return path;
}

// Replaces the whole stored path. The article is written under its own key next to the tile's
// fields, so that navigation() finds it when it parses the tile again.
void TileGrid::setNavigation(const QList<Shortcut> &path)
{
    QList<Json> out;
    for (const Shortcut &tile : path) {
        Json json = tile.toJson();
        if (tile.article)
            json["article"] = tile.article->toJson();
        out.append(std::move(json));
    }
    m_state.setCommonNavigation(std::move(out));
}

void TileGrid::setTileSize(double size)
{
    m_sliderValue = size;
    if (Preferences *store = m_state.prefs())
        pref::kMostCommonSliderValue.set(*store, size);
    rebuild();
}

// Writes the shared static as well, so other grids built later start in the same mode. The rebuild
// is needed because kiosk buttons get their drag and drop wiring only when they are created.
void TileGrid::setEditing(bool editing)
{
    m_isEditing = editing;
    ShortcutSizeSlider::editMode = editing;
    m_grid->setEditing(editing);
    rebuild();
}

// rebuild() switches the layout at once with the groups already held; refresh() then fetches the
// root groups, which getData() loads only while the switch is on. The member must therefore be set
// before both.
void TileGrid::setKioskMode(bool on)
{
    m_kioskMode = on;
    if (Preferences *store = m_state.prefs())
        pref::kKioskModeEnabled.set(*store, on);
    rebuild();
    refresh();
}

void TileGrid::refresh()
{
    async::startDetached(getData(), QStringLiteral("tile grid: load"));
}

void TileGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget reappears. Only the first one reads the kiosk
    // switch and starts the load; later ones keep the tiles as they are.
    if (m_shown)
        return;
    m_shown = true;
    if (Preferences *store = m_state.prefs())
        m_kioskMode = pref::kKioskModeEnabled.get(*store).value_or(false);
    rebuild();
    refresh();
}

void TileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the resize crosses the border between normal and kiosk layout. rebuild()
    // stores the new state in m_lastKiosk, so further resizes on the same side cost nothing here.
    if (isKioskActive() != m_lastKiosk)
        rebuild();
}

// Loads the open level and redraws. The path is read from DataService, so a new grid continues at
// the level that was left open. After each co_await the grid may have been destroyed, so self is
// checked before any member is touched; keep that check after every wait added here.
QCoro::Task<> TileGrid::getData()
{
    const QPointer<TileGrid> self(this);
    const QList<Shortcut> path = navigation();
    // An empty path leaves m_selected alone, which is why openPath resets it itself when going
    // home. With nothing selected the parent is nullopt and the root level is loaded.
    if (!path.isEmpty())
        m_selected = path.last();
    const std::optional<qint64> parent = m_selected ? m_selected->id : std::nullopt;
    co_await m_model->load(parent);
    if (!self)
        co_return;
    // Brings a stored size outside the allowed range back into it and saves the corrected value,
    // so the next start reads a valid one.
    const double bounded = tile_rules::boundedSize(m_sliderValue);
    if (bounded != m_sliderValue) {
        m_sliderValue = bounded;
        if (Preferences *store = m_state.prefs())
            pref::kMostCommonSliderValue.set(*store, bounded);
    }
    // The window width is left out of this test on purpose of loading: resizeEvent only rebuilds,
    // so the groups must already be there when a narrow window becomes wide enough for the side
    // panel.
    if (m_kioskMode && m_expandable) {
        const QList<Shortcut> root = co_await PosMwUtils::getShortcuts(std::nullopt);
        if (!self)
            co_return;
        m_kioskGroups = tile_rules::groupsOf(root);
    }
    rebuild();
    emit loaded();
}

double TileGrid::layoutWidth() const
{
    // While the body has no width yet, the grid's own width less the two side margins of 10 stands
    // in for it: 800 gives 780.
    return m_body->width() > 0 ? m_body->width() : width() - 20;
}

// Applies the current state to all parts: toolbar, panel, grid, breadcrumbs, category content and
// kiosk buttons. It loads nothing and can be called repeatedly; changes to the tiles themselves
// come through getData(), which ends here.
void TileGrid::rebuild()
{
    const bool kiosk = isKioskActive();
    m_lastKiosk = kiosk;
    m_toolbar->setVisible(m_expandable);
    m_panel->setVisible(kiosk);
    m_grid->setTileSize(m_sliderValue, m_expandable);
    m_grid->setEditing(m_isEditing);
    m_model->setPacked(kiosk);
    updateBreadcrumb();

    // A category opened (or a sub-category opened inside it) shows its content. The content
    // is made again only for another category: a sub-category it opened itself stays.
    const QList<Shortcut> path = navigation();
    std::optional<QString> category;
    // m_selected decides whether a category is shown, and the last path entry decides which one.
    // If category A was selected and the path has since moved on to its sub-category B, the uuid
    // of B is used.
    if (m_selected && tile_rules::isCategory(*m_selected)) {
        category = m_selected->articleUuid;
        if (!path.isEmpty() && tile_rules::isCategory(path.last()))
            category = path.last().articleUuid;
    }
    if (category) {
        if (!m_category || m_category->currentUuid() != *category) {
            if (m_category)
                m_category->deleteLater();
            m_category = new CommonCategoryList(m_state, *category, m_sell);
            connect(m_category, &CommonCategoryList::pathChanged, this, &TileGrid::updateBreadcrumb);
            m_stack->addWidget(m_category);
        }
        m_category->setTileSize(m_sliderValue, m_expandable);
        m_stack->setCurrentWidget(m_category);
    } else {
        // deleteLater leaves the object alive until the event loop runs, so the pointer is cleared
        // by hand. Otherwise a rebuild in the meantime could take up the dying widget again.
        if (m_category) {
            m_category->deleteLater();
            m_category = nullptr;
        }
        m_stack->setCurrentWidget(m_grid);
    }
    rebuildKiosk();
    emit stateChanged();
}

// Also runs by itself on pathChanged of the category content, because moving between
// sub-categories changes the path without a rebuild of the grid.
void TileGrid::updateBreadcrumb()
{
    const QList<Shortcut> path = navigation();
    const bool kiosk = isKioskActive();
    m_breadcrumb->setPath(path);
    m_breadcrumb->setVisible(!path.isEmpty() && !kiosk);
    m_toolbarLead->setPath(path);
    m_toolbarLead->setVisible(!path.isEmpty() && kiosk && m_expandable);
}

// The order matters. The path is stored first, since rebuild() and getData() both read it back,
// and m_selected is set or cleared before them. The rebuild shows the new breadcrumb at once,
// still with the tiles the model holds; refresh() then loads the level and rebuilds again.
void TileGrid::openPath(QList<Shortcut> path)
{
    setNavigation(path);
    m_selected = path.isEmpty() ? std::nullopt : std::optional<Shortcut>(path.last());
    rebuild();
    refresh();
}

// A group of the side panel or of the sub-group row: a tap opens its level, a long press
// its menu, and while editing it is dragged and takes drops.
void TileGrid::wireGroupButton(KioskGroupButton *button, const Shortcut &group, QList<Shortcut> opens, bool chip)
{
    button->setShowDragIndicator(m_isEditing);
    connect(button, &KioskGroupButton::pressed, this, [this](QPoint global) { m_tap = global; });
    // The lambdas keep their own copies of the group and its path, because m_kioskGroups can be
    // replaced by a reload while the button still exists.
    connect(button, &KioskGroupButton::longPressed, this, [this, group] { showPopupMenu(group); });
    connect(button, &KioskGroupButton::tapped, this, [this, opens] { openPath(opens); });
    if (!m_isEditing)
        return;
    button->setAcceptsDrops(true, false);
    // The source travels in the payload so that dropOnGroup can tell where a group came from: only
    // a drag from the panel may reorder the panel.
    button->setDragPayload(tileDragPayload(group, chip ? QStringLiteral("chip") : QStringLiteral("panel")));
    connect(button, &KioskGroupButton::dropped, this, [this, group, chip](const QString &payload) {
        async::startDetached(dropOnGroup(payload, group, chip), QStringLiteral("kiosk: drop"));
    });
}

// Clears the side panel and the sub-group row and fills them again from m_kioskGroups and the
// model's tiles. Buttons are never updated in place, so whatever changes their look or wiring has
// to end in this method.
void TileGrid::rebuildKiosk()
{
    const bool kiosk = isKioskActive();
    QLayout *list = m_panelList->layout();
    // takeAt hands over the layout item but not its widget, so both are disposed of. The widget
    // must go through deleteLater: a tapped button leads through openPath to this very loop, and a
    // direct delete would destroy it inside its own signal.
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QLayout *chips = m_chips->layout();
    while (QLayoutItem *item = chips->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QList<Shortcut> path = navigation();
    // At the root the groups are already listed in the side panel, so the row stays without
    // sub-groups there.
    const QList<Shortcut> subGroups = m_selected ? tile_rules::groupsOf(m_model->tiles()) : QList<Shortcut>{};
    m_chips->setVisible(kiosk && (!subGroups.isEmpty() || !path.isEmpty()));
    // Comes after the clearing, so that leaving the kiosk layout leaves no old buttons behind.
    if (!kiosk)
        return;
    const QColor primary = theme::primary();
    // Used as the index for a new group, and saving adds one. With the highest position at 7 the
    // group is stored at 8, behind all others.
    const qint64 lastPosition = tile_rules::maxPosition(m_model->tiles());
    // The side panel.
    auto *home = new KioskGroupButton(KioskGroupButton::Style::Panel, primary, tile_cards::CardIcon::Home,
                                      l10n::tr(QStringLiteral("homeGroup")));
    home->setObjectName(QStringLiteral("kioskHome"));
    home->setSelected(!m_selected && path.isEmpty());
    connect(home, &KioskGroupButton::tapped, this, [this] { openPath({}); });
    list->addWidget(home);
    for (qsizetype i = 0; i < m_kioskGroups.size(); ++i) {
        const Shortcut group = m_kioskGroups.at(i);
        auto *button = new KioskGroupButton(KioskGroupButton::Style::Panel, colorOf(group),
                                            tile_cards::CardIcon::Folder, group.name.value_or(QString()));
        button->setObjectName(QStringLiteral("kioskGroup%1").arg(i));
        // Compares with the first path entry, so the top group stays marked however deep the user
        // goes inside it.
        button->setSelected(!path.isEmpty() && path.first().id == group.id);
        // A panel button opens a path of just its own group and drops the current one, while a
        // chip below appends its group to the current path.
        wireGroupButton(button, group, {group}, false);
        list->addWidget(button);
    }
    // The stretch pushes the add button to the bottom of the panel. The cast relies on the
    // constructor giving m_panelList a QVBoxLayout.
    static_cast<QVBoxLayout *>(list)->addStretch(1);
    auto *add = new KioskGroupButton(KioskGroupButton::Style::Panel, QColor::fromRgba(theme::kGrey),
                                     tile_cards::CardIcon::Add, l10n::tr(QStringLiteral("addCommonGroup")));
    add->setObjectName(QStringLiteral("kioskAddGroup"));
    connect(add, &KioskGroupButton::tapped, this, [this, lastPosition] { groupModal(int(lastPosition), std::nullopt); });
    list->addWidget(add);

    // The sub-group row.
    const int chipWidth = int(tile_rules::columnWidth(tile_rules::kioskGridWidth(layoutWidth()), crossAxisCount()));
    // On the first level the Home button already leads back, so the back button appears only from
    // the second level on.
    if (path.size() > 1) {
        auto *back = new KioskGroupButton(KioskGroupButton::Style::Square, primary, tile_cards::CardIcon::ChevronLeft, {});
        back->setObjectName(QStringLiteral("kioskBack"));
        back->setMinimumEdge(48, 48);
        connect(back, &KioskGroupButton::tapped, this, [this] {
            // Reads the path at the moment of the tap instead of capturing it, and so shortens the
            // path that is really open.
            QList<Shortcut> shorter = navigation();
            if (!shorter.isEmpty())
                shorter.removeLast();
            openPath(shorter);
        });
        chips->addWidget(back);
    }
    for (qsizetype i = 0; i < subGroups.size(); ++i) {
        const Shortcut group = subGroups.at(i);
        auto *chip = new KioskGroupButton(KioskGroupButton::Style::Chip, colorOf(group),
                                          tile_cards::CardIcon::Folder, group.name.value_or(QString()));
        chip->setObjectName(QStringLiteral("kioskChip%1").arg(i));
        // A chip is as wide as a grid column but never under 48: a column of 120 gives 120, one of
        // 30 gives 48.
        chip->setMinimumEdge(std::max(48, chipWidth), 48);
        wireGroupButton(chip, group, path + QList<Shortcut>{group}, true);
        chips->addWidget(chip);
    }
    if (m_kioskMode && m_selected) {
        auto *addChip = new KioskGroupButton(KioskGroupButton::Style::Square, QColor::fromRgba(theme::kGrey),
                                             tile_cards::CardIcon::Add, {});
        addChip->setObjectName(QStringLiteral("kioskAddChip"));
        addChip->setMinimumEdge(std::max(48, chipWidth), 48);
        connect(addChip, &KioskGroupButton::tapped, this,
                [this, lastPosition] { groupModal(int(lastPosition), std::nullopt); });
        chips->addWidget(addChip);
    }
}

// ---- taps ----

void TileGrid::onCellTapped(int row)
{
    // Ignores a row outside the model. Within it, an empty cell offers the add menu, a tile that
    // opens a level is opened, and the remaining tiles go to the sale.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const std::optional<Shortcut> tile = m_model->tileAt(row);
    if (!tile) {
        showAddPopupMenu(row);
        return;
    }
    if (tile_rules::opensLevel(*tile))
        openTile(*tile);
    else
        async::startDetached(onArticleTap(*tile), QStringLiteral("tile grid: sell"));
}

void TileGrid::openTile(const Shortcut &tile)
{
    openPath(navigation() + QList<Shortcut>{tile});
}

// Shared by the press and the tap, so the promotions asked for ahead follow the same rules as the
// sale. Without a preference store the scale counts as disabled.
tile_rules::SaleDecision TileGrid::saleDecision(const Shortcut &tile) const
{
    const bool scale = m_state.prefs() && pref::kPrefScaleEnabled.isOn(*m_state.prefs());
    return tile_rules::decideSale(tile, m_state.legacyInputData(), scale);
}

// While the finger rests on a tile that goes straight onto the bill, its line's promotions
// are already on their way.
void TileGrid::askPromotionsAhead(int row)
{
    const std::optional<Shortcut> tile = m_model->tileAt(row);
    if (!tile || !tile->article || tile_rules::opensLevel(*tile))
        return;
    // Only a direct add qualifies. When the quantity must still be asked for, it is not known at
    // press time and there is nothing to request yet.
    const tile_rules::SaleDecision decision = saleDecision(*tile);
    if (decision.action != tile_rules::SaleAction::Add)
        return;
    tile_sale::askPromotionsAhead(m_state, *tile->article, decision.quantity);
}

// Sells the tile's article, asking for the quantity first if the rules say so. The tile is taken
// by value because the model may reload during the waits.
QCoro::Task<> TileGrid::onArticleTap(Shortcut tile)
{
    const QPointer<TileGrid> self(this);
    const tile_rules::SaleDecision decision = saleDecision(tile);
    if (decision.action == tile_rules::SaleAction::Nothing || !tile.article)
        co_return;
    const Article article = *tile.article;
    double quantity = decision.quantity;
    if (decision.action == tile_rules::SaleAction::AskQuantity) {
        // The rule's quantity remains the proposal unless the scale returns an object with a
        // numeric weight. A failed or odd reading therefore does not stop the sale; the user still
        // gets the dialog.
        double proposed = decision.quantity;
        if (decision.readScale) {
            const PosMwUtils::OrError<Json> reading = co_await PosMwUtils::getScale();
            if (!self)
                co_return;
            if (const Json *json = std::get_if<Json>(&reading)) {
                if (json->is_object() && json->contains("weight") && json->at("weight").is_number())
                    proposed = json->at("weight").get<double>();
            }
        }
        // A local copy of the callable, because a coroutine lambda keeps its captures in the
        // closure object and not in its frame. If the grid and m_askQuantity went away during the
        // wait, the running question would otherwise lose them.
        const AskQuantity ask = m_askQuantity;
        QCoro::Task<std::optional<double>> asking = ask(this, article, proposed);
        const std::optional<double> asked = co_await std::move(asking);
        // No value means the question was cancelled, and nothing is sold then.
        if (!self || !asked)
            co_return;
        quantity = *asked;
    }
    // The same road as every other tile: the variant choice, the rights, the line.
    const tile_sale::SellArticle sell = m_sell;
    const QString source = QStringLiteral("tile");
    QCoro::Task<bool> selling = sell(article, quantity, source);
    co_await std::move(selling);
}

void TileGrid::onCellDropped(int row, const QString &payload)
{
    m_model->setDragged(std::nullopt);
    const std::optional<TileDrag> drag = readTileDrag(payload);
    if (!drag)
        return;
    async::startDetached(moveTo(drag->tile, row), QStringLiteral("tile grid: move"));
}

// Moves a tile to a cell of the grid. The level is reloaded after success and failure alike, so
// the screen ends up with what is stored and not with what the drag suggested.
QCoro::Task<> TileGrid::moveTo(Shortcut tile, int row)
{
    const QPointer<TileGrid> self(this);
    const tile_ops::MoveResult result = co_await m_model->moveTo(std::move(tile), row);
    if (!self)
        co_return;
    if (result == tile_ops::MoveResult::Failed)
        toastKey(this, QStringLiteral("tileMoveFailed"));
    co_await getData();
}

// Differs from moveTo in taking a stored position instead of a cell row. The level is copied
// first, since the model can change while the move is running.
QCoro::Task<> TileGrid::moveToPosition(Shortcut tile, qint64 position)
{
    const QPointer<TileGrid> self(this);
    const QList<Shortcut> level = m_model->tiles();
    const tile_ops::MoveResult result = co_await tile_ops::moveToPosition(std::move(tile), position, level);
    if (!self)
        co_return;
    if (result == tile_ops::MoveResult::Failed)
        toastKey(this, QStringLiteral("tileMoveFailed"));
    co_await getData();
}

// Decides by what was dragged and where it landed. An article tile goes into the group; another
// tile dropped on a chip takes the chip's position; a panel group dropped on a panel button
// reorders the panel. Other combinations, such as a chip dropped on the panel, do nothing. The
// arguments are values because the signal's references end before the first wait does.
QCoro::Task<> TileGrid::dropOnGroup(QString payload, Shortcut group, bool chip)
{
    m_model->setDragged(std::nullopt);
    const std::optional<TileDrag> drag = readTileDrag(payload);
    if (!drag || drag->tile.id == group.id)
        co_return;
    if (drag->hasArticle) {
        co_await moveArticleToGroup(drag->tile, group);
    } else if (chip) {
        co_await moveToPosition(drag->tile, group.position.value_or(0));
    } else if (drag->source == QLatin1String("panel")) {
        // Both groups are looked up by id at drop time, as the list may have been reloaded since
        // the drag began. If either is no longer there, its index stays -1 and nothing is
        // reordered.
        int from = -1;
        int to = -1;
        for (qsizetype i = 0; i < m_kioskGroups.size(); ++i) {
            if (m_kioskGroups.at(i).id == drag->tile.id)
                from = int(i);
            if (m_kioskGroups.at(i).id == group.id)
                to = int(i);
        }
        if (from >= 0 && to >= 0)
            co_await reorderGroups(from, to);
    }
}

// Each failure has its own message, and an unreadable group is told apart from a failed move.
// Skipped is the one result without a reload.
QCoro::Task<> TileGrid::moveArticleToGroup(Shortcut tile, Shortcut group)
{
    const QPointer<TileGrid> self(this);
    const tile_ops::MoveResult result = co_await m_model->moveIntoGroup(std::move(tile), std::move(group));
    if (!self)
        co_return;
    if (result == tile_ops::MoveResult::Failed)
        toastKey(this, QStringLiteral("errorMovingArticle"));
    else if (result == tile_ops::MoveResult::GroupUnreadable)
        toastKey(this, QStringLiteral("tileMoveGroupUnreadable"));
    if (result != tile_ops::MoveResult::Skipped)
        co_await getData();
}

QCoro::Task<> TileGrid::reorderGroups(int from, int to)
{
    const QPointer<TileGrid> self(this);
    // The old order is kept, because tile_ops needs the list that from and to refer to, while
    // m_kioskGroups is changed below before the write starts.
    const QList<Shortcut> groups = m_kioskGroups;
    // The number of groups that the rules say must be written. A different count from the
    // middleware means that part of the move was not stored.
    const int expected = int(tile_rules::reorder(groups, from, to).size());
    // Shown in the new order at once; the reload shows what the middleware holds.
    if (from >= 0 && from < m_kioskGroups.size()) {
        Shortcut taken = m_kioskGroups.takeAt(from);
        // The limit is taken after the removal. With A, B, C, D, moving 0 to 2 first leaves B, C,
        // D and then gives B, C, A, D; a target past the end is put last.
        m_kioskGroups.insert(std::clamp<qsizetype>(to, 0, m_kioskGroups.size()), taken);
        rebuildKiosk();
    }
    const int written = co_await tile_ops::reorderGroups(groups, from, to);
    if (!self)
        co_return;
    if (written != expected)
        toastKey(this, QStringLiteral("tileMoveFailed"));
    co_await getData();
}

// ---- menus ----

QPoint TileGrid::menuPoint() const
{
    // The last press point in global coordinates, or a spot just inside the grid's corner if
    // nothing has been pressed yet.
    return m_tap.value_or(mapToGlobal(QPoint(25, 25)));
}

void TileGrid::showAddPopupMenu(int row)
{
    // An index counted from zero, while stored positions count from one: cell 4 is saved as
    // position 5. In the kiosk layout the tapped cell is not used and the new tile goes behind the
    // highest position.
    const int at = isKioskActive() ? int(tile_rules::maxPosition(m_model->tiles())) : row;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tileAddMenu"));
    // popup() returns at once, so the menu has to live on the heap and delete itself on closing.
    // Being a child of the grid alone would keep every closed menu until the grid is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *article = menu->addAction(l10n::tr(QStringLiteral("addCommonArticle")));
    article->setObjectName(QStringLiteral("addCommonArticle"));
    connect(article, &QAction::triggered, this, [this, at] { articleModal(at); });
    if (!m_kioskMode) {
        QAction *group = menu->addAction(l10n::tr(QStringLiteral("addCommonGroup")));
        group->setObjectName(QStringLiteral("addCommonGroup"));
        connect(group, &QAction::triggered, this, [this, at] { groupModal(at, std::nullopt); });
        QAction *category = menu->addAction(l10n::tr(QStringLiteral("addCategory")));
        category->setObjectName(QStringLiteral("addCategory"));
        connect(category, &QAction::triggered, this, [this, at] { categoryModal(at); });
    }
    menu->popup(menuPoint());
}

void TileGrid::showPopupMenu(const Shortcut &tile)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tileMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(l10n::tr(QStringLiteral("delete")));
    remove->setObjectName(QStringLiteral("tileDelete"));
    // The tile is copied into the lambda, because the reference passed in may belong to a caller
    // that has returned by the time an entry is chosen.
    connect(remove, &QAction::triggered, this,
            [this, tile] { async::startDetached(removeItem(tile), QStringLiteral("tile grid: remove")); });
    QAction *edit = menu->addAction(l10n::tr(QStringLiteral("edit")));
    edit->setObjectName(QStringLiteral("tileEdit"));
    connect(edit, &QAction::triggered, this, [this, tile] {
        // The reverse of the step made when saving: position 5 becomes index 4, and the save adds
        // one again, so an edited tile keeps its place.
        const int index = int(tile.position.value_or(0)) - 1;
        if (tile.article)
            addItem(*tile.article, index, true, tile, true);
        else
            groupModal(index, tile);
    });
    menu->popup(menuPoint());
}

// ---- sheets: each belongs to the grid and closes when the grid goes ----

void TileGrid::categoryModal(int index)
{
    // The selection callback must be in the options before the picker exists, yet it needs the
    // picker to close it. The shared holder is captured empty and filled as soon as the picker is
    // created.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    CategoriesList::Options options;
    options.selectOnly = true;
    options.onSelected = [this, sheet, index](const Category &category) {
        async::startDetached(addCategoryTile(*sheet, category.uuid.value_or(QString()),
                                             category.categoryName.value_or(QString()), category.color, index),
                             QStringLiteral("tile grid: add category"));
    };
    auto *picker = new CategoriesList(&m_state, std::move(options));
    // Nearly the full window height, but at least 200: a window of 600 gives 520, one of 250 gives
    // 200.
    picker->setMinimumHeight(std::max(200, window()->height() - 80));
    *sheet = picker;
    owned_sheet::open(this, picker, sheetOptions(QStringLiteral("pravljenje-nove-kategorije")),
                      QStringLiteral("tile grid: category sheet"));
}

// The common end of all saves: a message on failure, then the reload, then the sheet is closed in
// either case, so the new tile is in place when the sheet disappears. Returns false only if the
// grid was destroyed during the reload; callers must not touch members then.
QCoro::Task<bool> TileGrid::showSaved(bool stored, QPointer<QWidget> sheet)
{
    const QPointer<TileGrid> self(this);
    if (!stored)
        toastKey(this, QStringLiteral("tileSaveFailed"));
    co_await getData();
    if (!self)
        co_return false;
    owned_sheet::close(sheet);
    co_return true;
}

QCoro::Task<> TileGrid::addCategoryTile(QPointer<QWidget> sheet, QString uuid, QString name,
                                        std::optional<QString> color, int index)
{
    const QPointer<TileGrid> self(this);
    const qint64 position = index + 1;
    const bool stored = co_await m_model->addCategoryTile(std::move(uuid), std::move(name), std::move(color), position);
    if (!self)
        co_return;
    co_await showSaved(stored, sheet);
}

// Without a tile the form's item stays at monostate and a new group is made; with one, the form is
// given the existing tile and saveGroup passes it on to the model.
void TileGrid::groupModal(int index, std::optional<Shortcut> tile)
{
    GroupForm::Item item;
    if (tile)
        item = *tile;
    auto *form = new GroupForm(item);
    QWidget *holder = owned_sheet::page(this, form, true);
    // The holder is what gets closed, not the form inside it. It is watched because the user can
    // dismiss the sheet while the save is still running.
    const QPointer<QWidget> sheet(holder);
    connect(form, &GroupForm::saved, this, [this, sheet, index, tile](const GroupFormResult &result) {
        async::startDetached(saveGroup(sheet, result.name, result.color, index, tile),
                             QStringLiteral("tile grid: save group"));
    });
    owned_sheet::open(this, holder, sheetOptions(QStringLiteral("pravljenje-nove-grupe")),
                      QStringLiteral("tile grid: group sheet"));
}

QCoro::Task<> TileGrid::saveGroup(QPointer<QWidget> sheet, QString name, std::optional<QString> color, int index,
                                  std::optional<Shortcut> tile)
{
    const QPointer<TileGrid> self(this);
    const qint64 position = index + 1;
    const bool stored = co_await m_model->saveGroup(std::move(tile), std::move(name), std::move(color), position);
    if (!self)
        co_return;
    co_await showSaved(stored, sheet);
}

void TileGrid::articleModal(int index)
{
    auto *picker = new ArticlePicker;
    picker->setMinimumHeight(std::max(200, window()->height() - 80));
    // The form opens on top of the picker, which stays open. The last argument false tells
    // saveArticleTile to close the picker too once the tile is saved.
    connect(picker, &ArticlePicker::selected, this,
            [this, index](const Article &article) { addItem(article, index, false, std::nullopt, false); });
    owned_sheet::open(this, picker, sheetOptions(QStringLiteral("pravljenje-prečice-za-artikl")),
                      QStringLiteral("tile grid: article sheet"));
    async::startDetached(picker->search(QString()), QStringLiteral("tile grid: articles"));
}

// Shared by creating and editing. The article and the optional tile are copied into the save
// handler, since the references come from a signal or a menu action that ends long before the user
// saves.
void TileGrid::addItem(const Article &article, int index, bool edit, std::optional<Shortcut> pos, bool returnOneStep)
{
    auto *form = new AddItemForm(article, pos);
    QWidget *holder = owned_sheet::page(this, form, false);
    const QPointer<QWidget> sheet(holder);
    connect(form, &AddItemForm::saved, this,
            [this, sheet, article, index, edit, pos, returnOneStep](const AddItemResult &result) {
                async::startDetached(
                    saveArticleTile(sheet, article, result.quantity, result.color, index, edit, pos, returnOneStep),
                    QStringLiteral("tile grid: save tile"));
            });
    owned_sheet::open(this, holder, sheetOptions(QStringLiteral("pravljenje-prečice-za-artikl")),
                      QStringLiteral("tile grid: tile sheet"));
}

QCoro::Task<> TileGrid::saveArticleTile(QPointer<QWidget> form, Article article, QString quantity,
                                        std::optional<QString> color, int index, bool edit,
                                        std::optional<Shortcut> pos, bool returnOneStep)
{
    const QPointer<TileGrid> self(this);
    bool ok = false;
    // The form delivers the quantity as shown, with a decimal comma, so it is converted first:
    // "1,000" becomes 1. Text that is not a number, including an empty field, is stored as 0.
    const double amount = backToDouble(quantity).toDouble(&ok);
    // The model receives an existing tile only when editing; otherwise a new one is created at the
    // position.
    const std::optional<Shortcut> edited = edit ? pos : std::nullopt;
    const qint64 position = index + 1;
    const double tileQuantity = ok ? amount : 0.0;
    const bool stored = co_await m_model->saveArticleTile(edited, std::move(article), tileQuantity, std::move(color),
                                                          position);
    if (!self)
        co_return;
    // After an addition from the picker, the picker is the next sheet to close. That waits one
    // turn of the event loop, so that the form's own closing can take effect before the topmost
    // layer is chosen. The timer has the grid as context and is dropped if the grid goes.
    const bool shown = co_await showSaved(stored, form);
    // The article picker beneath the form, when it came from there.
    if (shown && !returnOneStep)
        QTimer::singleShot(0, this, [this] { ModalLayer::closeTopmost(this); });
}

QCoro::Task<> TileGrid::removeItem(Shortcut tile)
{
    const QPointer<TileGrid> self(this);
    const tile_ops::RemoveResult result = co_await m_model->remove(std::move(tile));
    if (!self)
        co_return;
    // A refusal and not a failure: the group still has content, so the message has no error type
    // and the level need not be reloaded. A real failure does reload, to show what is still
    // stored.
    if (result == tile_ops::RemoveResult::NotEmpty) {
        toastKey(this, QStringLiteral("notEmptyGroup"), std::nullopt);
        co_return;
    }
    if (result == tile_ops::RemoveResult::Failed)
        toastKey(this, QStringLiteral("tileDeleteFailed"));
    co_await getData();
}
