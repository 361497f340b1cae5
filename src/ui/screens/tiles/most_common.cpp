// The tile grid: loading levels, the breadcrumb, the kiosk layout, selling and editing.
#include "ui/screens/tiles/most_common.h"

#include "core/localization/localization.h"
#include "core/models/invoice/item.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/tile_operations.h"
#include "core/rules/tile_rules.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/tile_quantity_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/tiles/common_category_list.h"
#include "ui/screens/tiles/kiosk_group_button.h"
#include "ui/screens/tiles/tile_drag.h"
#include "ui/screens/tiles/tile_edit_mode.h"
#include "ui/screens/tiles/tile_forms.h"
#include "ui/screens/tiles/tile_grid_view.h"
#include "ui/screens/tiles/tile_pickers.h"
#include "ui/utils/article_image_provider.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/flow_layout.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <variant>

namespace {

// Runs the tile grid around three pieces of state: m_selected is the open level (none at the
// root), DataService holds the path to it, and m_shortcuts the tiles last loaded for it. Moving to
// another level changes path and selection, then getData() loads the tiles and ends in rebuild(),
// which derives the toolbar, breadcrumb, category content or cells, and kiosk buttons from that
// state. Menus, forms and drops write through the middleware and then load again, so the view
// follows what is stored. Coroutines check after a wait that the grid still exists before using
// it.
MostCommon::LineDialog &lineDialog()
{
    static MostCommon::LineDialog dialog;
    return dialog;
}

// A function-local static, so it is built on first use and shared by all grids. A grid asks for
// the factory only in its constructor, so one installed later reaches only grids made after it;
// the line dialog is looked up at the sale.
MostCommon::ToolbarFactory &toolbarFactory()
{
    static MostCommon::ToolbarFactory factory;
    return factory;
}

// Used when no line dialog is installed. It puts the line on the bill through DataService itself,
// not through the grid's sell routine. The article is taken by value because the coroutine
// outlives the caller's statement while the dialog is open.
QCoro::Task<> defaultLineDialog(QWidget *context, Article article, double proposed)
{
    auto *dialog = new TileQuantityDialog(article.name, proposed);
    const QPointer<TileQuantityDialog> guard(dialog);
    const int result = co_await kit::openDialog(context, dialog);
    // A dialog that was cancelled or destroyed during the wait adds nothing, nor does one without
    // a quantity.
    if (result != QDialog::Accepted || !guard)
        co_return;
    const std::optional<double> quantity = guard->quantity();
    if (!quantity)
        co_return;
    co_await DataService::instance()->addToInvoice(Item::fromMap(article.toJson(), article.price, *quantity));
}

void toastKey(QWidget *context, const QString &key, std::optional<ToastType> type = ToastType::Error)
{
    ToastOptions options;
    options.context = context;
    options.type = type;
    showToast(l10n::tr(key), options);
}

// Can be null; callers test the result before each read or write and otherwise go on with the
// values they have.
Preferences *prefs()
{
    return DataService::instance()->prefs();
}

QColor colorOf(const Shortcut &tile)
{
    return QColor::fromRgba(tile_rules::parseGroupColor(tile.color, theme::primary().rgba()));
}

// The grid's plain toolbar: edit mode, the size while editing, the kiosk layout on wide
// screens. The program's size slider takes its place through the toolbar factory.
QWidget *plainToolbar(MostCommon *grid)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("tilesPlainToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("tilesSizeSlider"));
    slider->setRange(int(tile_rules::kMinTileSize), int(tile_rules::kMaxTileSize));
    slider->setMaximumWidth(250);
    auto *edit = new QToolButton;
    edit->setObjectName(QStringLiteral("tilesEdit"));
    edit->setMinimumSize(44, 44);
    auto *kiosk = new QToolButton;
    kiosk->setObjectName(QStringLiteral("tilesKiosk"));
    kiosk->setCheckable(true);
    kiosk->setMinimumSize(44, 44);
    kiosk->setText(l10n::tr(QStringLiteral("tilesKiosk")));
    row->addStretch(1);
    row->addWidget(slider);
    row->addWidget(kiosk);
    row->addWidget(edit);
    // Brings the controls in line with the grid, once now and again at each stateChanged. The
    // slider's signals must be blocked: setValue() would call setTileSize(), which rebuilds, emits
    // stateChanged and ends up here again. It would also store the rounded value, so a size of
    // 72.5 would become 72 just by being shown.
    const auto follow = [grid, slider, edit, kiosk] {
        const QSignalBlocker block(slider);
        slider->setValue(int(grid->tileSize()));
        slider->setVisible(grid->isEditing());
        edit->setText(l10n::tr(grid->isEditing() ? QStringLiteral("tilesEditDone")
                                                 : QStringLiteral("tilesEdit")));
        kiosk->setVisible(grid->isWide());
        const QSignalBlocker blockKiosk(kiosk);
        kiosk->setChecked(grid->kioskMode());
    };
    QObject::connect(slider, &QSlider::valueChanged, grid, [grid](int value) { grid->setTileSize(value); });
    QObject::connect(edit, &QToolButton::clicked, grid, [grid] {
        const bool on = !grid->isEditing();
        // The mode is kept outside the grid as well, where the constructor reads it, so a grid
        // made later starts in the same mode.
        tiles::setShortcutEditMode(on);
        grid->setEditing(on);
    });
    QObject::connect(kiosk, &QToolButton::clicked, grid, [grid] { grid->setKioskMode(!grid->kioskMode()); });
    QObject::connect(grid, &MostCommon::stateChanged, bar, follow);
    follow();
    return bar;
}

} // namespace

void MostCommon::setLineDialog(LineDialog dialog)
{
    lineDialog() = std::move(dialog);
}

void MostCommon::setToolbarFactory(ToolbarFactory factory)
{
    toolbarFactory() = std::move(factory);
}

// Preferences and edit mode are read before the toolbar is built, because plainToolbar() shows
// them at once. The rebuild at the end works without tiles: kiosk mode and the first load wait for
// showEvent().
MostCommon::MostCommon(QWidget *parent, tile_sale::SellArticle sell)
    : QWidget(parent), m_sell(sell ? std::move(sell) : tile_sale::sellArticle())
{
    setObjectName(QStringLiteral("mostCommon"));
    if (Preferences *store = prefs()) {
        m_sliderValue = pref::kMostCommonSliderValue.get(*store).value_or(tile_rules::kDefaultTileSize);
        m_expandable = pref::kHomeThemeName.get(*store) == QLatin1String("expandableOnLarge");
    }
    m_isEditing = tiles::shortcutEditMode();

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(10, 0, 10, 0);
    m_root->setSpacing(4);

    m_toolbar = new QWidget;
    m_toolbar->setObjectName(QStringLiteral("tilesToolbar"));
    auto *toolbarRow = new QHBoxLayout(m_toolbar);
    toolbarRow->setContentsMargins(0, 0, 0, 0);
    // The factory gets a grid that is only half built: m_body, m_grid and m_panel are made further
    // down. It may read the state but must not call setters that rebuild, such as setTileSize() or
    // setEditing(). A factory that returns null gets the plain toolbar.
    QWidget *controls = toolbarFactory() ? toolbarFactory()(this) : nullptr;
    toolbarRow->addWidget(controls ? controls : plainToolbar(this), 1);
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
    new FlowLayout(m_chips, 5, 5);
    m_chips->setContentsMargins(0, 0, 0, 8);
    columnLayout->addWidget(m_chips);
    // The first page is the scrolled tile grid, which stays for good; rebuild() adds a page for
    // category content and removes it again.
    m_stack = new QStackedWidget;
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new TileGridView;
    m_grid->setObjectName(QStringLiteral("tileGrid"));
    m_grid->setEditing(m_isEditing);
    m_scroll->setWidget(m_grid);
    enableTileScrolling(m_scroll);
    m_stack->addWidget(m_scroll);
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

    // Remembered for menuPoint(), so that a menu opens where the finger went down. The group
    // buttons write it too.
    connect(m_grid, &TileGridView::pressed, this, [this](int, QPoint global) { m_tap = global; });
    connect(m_grid, &TileGridView::tapped, this, [this](int index, QPoint) { onCellTapped(index); });
    connect(m_grid, &TileGridView::longPressed, this, [this](int index, QPoint) {
        if (index >= 0 && index < m_cellTiles.size() && m_cellTiles.at(index))
            showPopupMenu(*m_cellTiles.at(index));
    });
    // The dragged tile is kept as a copy and the cells are built again to show it dimmed. An empty
    // cell gives no tile, and then nothing is dimmed.
    connect(m_grid, &TileGridView::dragStarted, this, [this](int index) {
        if (index >= 0 && index < m_cellTiles.size())
            m_dragged = m_cellTiles.at(index);
        rebuildCells();
    });
    connect(m_grid, &TileGridView::dragFinished, this, [this] {
        m_dragged.reset();
        rebuildCells();
    });
    connect(m_grid, &TileGridView::dropped, this, &MostCommon::onCellDropped);
    connect(ArticleImageCache::instance(), &ArticleImageCache::imageChanged, this,
            [this](const QString &uuid, const QString &) {
                // One rebuild serves all cells with this picture. The return is needed as well:
                // rebuildCells() clears and refills m_cellTiles, the very list this loop walks
                // through.
                for (const std::optional<Shortcut> &tile : std::as_const(m_cellTiles)) {
                    if (tile && tile->article && tile->article->uuid == uuid) {
                        rebuildCells();
                        return;
                    }
                }
            });
    // The path lives in DataService, so its changes redraw the breadcrumb. Tiles are not loaded
    // here; whoever changes the level calls refresh().
    DataService::followInstalled(this, [this](DataService *ds) {
        connect(ds, &DataService::changed, this, [this] { rebuildBreadcrumb(); });
    });
    rebuild();
}

CommonCategoryList *MostCommon::categoryContent() const
{
    return m_category.data();
}

bool MostCommon::isWide() const
{
    const QWidget *top = window();
    return AdaptiveLayoutRoute::isLarge() || (top && top->width() >= tile_rules::kWideWidth);
}

// m_kioskMode is only the user's choice. The kiosk layout also needs the expandable theme and
// enough width, so narrowing the window suspends it without touching the stored preference.
bool MostCommon::isKioskActive() const
{
    return m_kioskMode && m_expandable && isWide();
}

// Read from DataService on each call, because CommonCategoryList lengthens the path there without
// telling this class's members. An entry that cannot be parsed is left out, so the result can be
// shorter than the stored list.
QList<Shortcut> MostCommon::navigation()
{
    QList<Shortcut> path;
    for (const Json &tile : DataService::instance()->commonNavigation()) {
        try {
            path.append(Shortcut::fromJson(tile));
        } catch (const std::exception &) {
            // Only tiles the grid put there; nothing else to read.
        }
    }
    return path;
}

// The article is written into the JSON explicitly, so a stored entry carries it whatever toJson()
// itself puts out.
void MostCommon::setNavigation(const QList<Shortcut> &path)
{
    QList<Json> out;
    for (const Shortcut &tile : path) {
        Json json = tile.toJson();
        if (tile.article)
            json["article"] = tile.article->toJson();
        out.append(std::move(json));
    }
    DataService::instance()->setCommonNavigation(std::move(out));
}

// The size is stored as given; getData() brings it into bounds at the next load. No load is needed
// here, since the tiles stay the same and only their layout changes.
void MostCommon::setTileSize(double size)
{
    m_sliderValue = size;
    if (Preferences *store = prefs())
        pref::kMostCommonSliderValue.set(*store, size);
    rebuild();
}

void MostCommon::setEditing(bool editing)
{
    m_isEditing = editing;
    m_grid->setEditing(editing);
    rebuild();
}

// The rebuild switches the layout at once. The load is needed as well, because the side panel's
// groups are fetched only while kiosk mode is on.
void MostCommon::setKioskMode(bool on)
{
    m_kioskMode = on;
    if (Preferences *store = prefs())
        pref::kKioskModeEnabled.set(*store, on);
    rebuild();
    refresh();
}

void MostCommon::refresh()
{
    async::startDetached(getData(), QStringLiteral("tile grid: load"));
}

// Only the first show reads the kiosk preference and loads; later ones keep the level and tiles
// that are there.
void MostCommon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (Preferences *store = prefs())
        m_kioskMode = pref::kKioskModeEnabled.get(*store).value_or(false);
    rebuild();
    refresh();
}

void MostCommon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the kiosk boundary needs a full rebuild. Other resizes just check the column
    // count, which spares remaking the widgets at each step while a window is dragged. rebuild()
    // records m_lastKiosk for this comparison.
    if (isKioskActive() != m_lastKiosk)
        rebuild();
    else
        updateColumns();
}

QCoro::Task<> MostCommon::getData()
{
    const QPointer<MostCommon> self(this);
    const QList<Shortcut> path = navigation();
    // A stored path outranks m_selected, which is how a new grid finds its level again. An empty
    // path leaves m_selected alone, so code that returns to the root must reset it as well, or the
    // old level would be loaded again.
    if (!path.isEmpty())
        m_selected = path.last();
    const std::optional<qint64> parent = m_selected ? m_selected->id : std::nullopt;
    QList<Shortcut> tiles = co_await PosMwUtils::getShortcuts(parent);
    if (!self)
        co_return;
    m_shortcuts = std::move(tiles);
    const double bounded = tile_rules::boundedSize(m_sliderValue);
    // Written back only if the bounds changed it, so an ordinary load does not touch the
    // preferences.
    if (bounded != m_sliderValue) {
        m_sliderValue = bounded;
        if (Preferences *store = prefs())
            pref::kMostCommonSliderValue.set(*store, bounded);
    }
    // The panel lists the root's groups whatever level is open, hence the second request. Width is
    // left out of the condition on purpose of resizeEvent(): widening the window only rebuilds, so
    // the groups have to be there already.
    if (m_kioskMode && m_expandable) {
        const QList<Shortcut> root = co_await PosMwUtils::getShortcuts(std::nullopt);
        if (!self)
            co_return;
        m_kioskGroups = tile_rules::groupsOf(root);
    }
    rebuild();
    emit loaded();
}

double MostCommon::layoutWidth() const
{
    // If the body has no width, the grid's own width less the two 10 px side margins of m_root
    // stands in for it.
    return m_body->width() > 0 ? m_body->width() : width() - 20;
}

void MostCommon::updateColumns()
{
    const bool kiosk = isKioskActive();
    const double width = kiosk ? tile_rules::kioskGridWidth(layoutWidth()) : layoutWidth();
    const int columns = tile_rules::columnCount(width, m_sliderValue, m_expandable);
    // Nothing happens while the count stays the same. In the kiosk layout a new count also remakes
    // the buttons, because the sub-group chips are as wide as a grid column.
    if (columns != m_crossAxisCount) {
        m_crossAxisCount = columns;
        m_grid->setColumns(columns);
        if (kiosk)
            rebuildKiosk();
    }
}

// Derives the visible parts from the state at hand and does not load the level's tiles, so it can
// run while m_shortcuts still belongs to the previous level. stateChanged goes out last, when the
// toolbar can read finished values.
void MostCommon::rebuild()
{
    const bool kiosk = isKioskActive();
    m_lastKiosk = kiosk;
    m_toolbar->setVisible(m_expandable);
    m_panel->setVisible(kiosk);
    m_crossAxisCount = tile_rules::columnCount(
        kiosk ? tile_rules::kioskGridWidth(layoutWidth()) : layoutWidth(), m_sliderValue, m_expandable);
    m_grid->setColumns(m_crossAxisCount);
    rebuildBreadcrumb();

    // A category opened (or a sub-category opened inside it) shows its content. The content
    // is made again only for another category: a sub-category it opened itself stays.
    const QList<Shortcut> path = navigation();
    std::optional<QString> category;
    // Suppose category A was opened from the grid and B inside it: m_selected is still A but the
    // path ends in B, so B counts. The list that opened B already reports B as its current uuid
    // and stays. Going back to A by the breadcrumb no longer matches, and a new list is made.
    if (m_selected && tile_rules::isCategory(*m_selected)) {
        category = m_selected->articleUuid;
        if (!path.isEmpty() && tile_rules::isCategory(path.last()))
            category = path.last().articleUuid;
    }
    if (category) {
        if (!m_category || m_category->currentUuid() != *category) {
            if (m_category)
                m_category->deleteLater();
            m_category = new CommonCategoryList(*category, m_sell);
            m_stack->addWidget(m_category);
        }
        m_stack->setCurrentWidget(m_category);
    } else {
        if (m_category) {
            // Deleted later, as this can run while one of its own events is being handled. The
            // pointer is cleared at once, so the next rebuild does not take the dying list for a
            // usable one.
            m_category->deleteLater();
            m_category = nullptr;
        }
        m_stack->setCurrentWidget(m_scroll);
        rebuildCells();
    }
    rebuildKiosk();
    emit stateChanged();
}

// Fills two lists in step: cells is what the grid paints and m_cellTiles what stands behind each
// cell, with an empty entry for an empty cell. Taps, menus and drags find their tile by cell
// index, so each round must append exactly once to both.
void MostCommon::rebuildCells()
{
    const bool kiosk = isKioskActive();
    const QRgb primary = theme::primary().rgba();
    bool nameOnImage = false;
    if (Preferences *store = prefs())
        nameOnImage = pref::kShowArticleNameOnImage.get(*store).value_or(false);
    ArticleImageCache *images = ArticleImageCache::instance();
    const int count = tile_rules::cellCount(m_shortcuts, kiosk);
    const QList<Shortcut> packed = kiosk ? tile_rules::packedArticles(m_shortcuts) : QList<Shortcut>{};
    QList<GridCell> cells;
    cells.reserve(count);
    m_cellTiles.clear();
    m_cellTiles.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::optional<Shortcut> tile;
        // In the kiosk layout the articles are packed one after another, so a cell index says
        // nothing about a stored position. Otherwise each cell is looked up by its index and gaps
        // stay visible as empty cells. In both cases a tile with no position, or one below 1,
        // leaves its cell empty.
        if (kiosk) {
            if (i < packed.size() && packed.at(i).position.value_or(0) >= 1)
                tile = packed.at(i);
        } else {
            tile = tile_rules::inList(m_shortcuts, i);
            if (tile && tile->position.value_or(0) < 1)
                tile.reset();
        }
        GridCell cell;
        if (tile) {
            if (tile->article) {
                std::optional<QImage> picture;
                if (tile->article->imageLastModified && !tile->article->imageLastModified->isEmpty()) {
                    const ArticleImageProvider key{tile->article->uuid, *tile->article->imageLastModified};
                    // A picture not in the cache is requested and the card is drawn without it for
                    // now. When it arrives, imageChanged leads back here and finds it.
                    picture = images->image(key);
                    if (!picture)
                        images->request(key);
                }
                cell.card = tile_cards::articleCard(*tile, picture, nameOnImage, primary);
            } else if (tile_rules::isGroup(*tile) && tile->articleUuid) {
                cell.card = tile_cards::groupCard(tile->name, tile->color, primary);
            } else {
                cell.card = tile_cards::categoryCard(*tile, primary);
            }
            cell.draggable = true;
            // Compared by id and not by cell, so the right tile stays dimmed when the cells are
            // built again during a drag.
            cell.dimmed = m_dragged && m_dragged->id == tile->id;
            cell.dragPayload = tileDragPayload(*tile, QStringLiteral("grid"));
            m_cellTiles.append(*tile);
        } else {
            m_cellTiles.append(std::nullopt);
        }
        cells.append(std::move(cell));
    }
    m_grid->setCells(std::move(cells));
}

// Builds both forms: links above the toolbar in the normal layout, and a passive trail for the
// kiosk layout, where the side panel does the navigating. An empty path gives an empty widget.
QWidget *MostCommon::buildBreadcrumb(bool interactive)
{
    const QList<Shortcut> path = navigation();
    auto *crumb = new QWidget;
    crumb->setObjectName(interactive ? QStringLiteral("tilesBreadcrumb") : QStringLiteral("tilesBreadcrumbPassive"));
    auto *flow = new FlowLayout(crumb, 4, 2);
    crumb->setContentsMargins(0, 0, 0, 0);
    if (path.isEmpty())
        return crumb;
    QFont linkFont = font();
    linkFont.setPixelSize(18);
    QFont plainFont = linkFont;
    linkFont.setUnderline(true);
    const QColor accent = QColor::fromRgba(theme::kBlueAccent);
    auto *root = new QToolButton;
    root->setObjectName(QStringLiteral("breadcrumbRoot"));
    root->setAutoRaise(true);
    root->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QPixmap folder(32, 32);
    folder.fill(Qt::transparent);
    {
        QPainter painter(&folder);
        tile_cards::paintIcon(painter, QRectF(0, 0, 32, 32), tile_cards::CardIcon::Folder, colorOf(path.last()));
    }
    root->setIcon(QIcon(folder));
    root->setIconSize(QSize(32, 32));
    if (interactive) {
        root->setText(QStringLiteral(" . "));
        root->setFont(linkFont);
        QPalette palette = root->palette();
        palette.setColor(QPalette::ButtonText, accent);
        root->setPalette(palette);
        connect(root, &QToolButton::clicked, this, [this] {
            // The selection must be reset along with the path, since getData() keeps m_selected
            // when the path is empty.
            m_selected.reset();
            setNavigation({});
            refresh();
        });
    } else {
        root->setEnabled(false);
    }
    flow->addWidget(root);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const Shortcut &tile = path.at(i);
        // A tile without a name is shown by its id, and one with neither as a bare slash.
        const QString name = tile.name && !tile.name->isEmpty()
                                 ? *tile.name
                                 : (tile.id ? QString::number(*tile.id) : QString());
        // The last item is the level already open, so it is no link: in a path of three, items 0
        // and 1 can be clicked and item 2 is plain text.
        const bool link = interactive && i + 1 < path.size();
        auto *item = new QToolButton;
        item->setObjectName(QStringLiteral("breadcrumbItem%1").arg(i));
        item->setAutoRaise(true);
        item->setText(QStringLiteral("/ ") + name);
        item->setFont(link ? linkFont : plainFont);
        if (link) {
            QPalette palette = item->palette();
            palette.setColor(QPalette::ButtonText, accent);
            item->setPalette(palette);
            connect(item, &QToolButton::clicked, this, [this, i] {
                // The path is read again at the click and cut after the clicked level: item 1 of a
                // path of four keeps items 0 and 1. Only the load is started here, as getData()
                // ends in a rebuild.
                QList<Shortcut> kept = navigation().mid(0, i + 1);
                if (kept.isEmpty())
                    return;
                m_selected = kept.last();
                setNavigation(kept);
                refresh();
            });
        }
        flow->addWidget(item);
    }
    return crumb;
}

void MostCommon::rebuildBreadcrumb()
{
    const bool kiosk = isKioskActive();
    const bool hasPath = !DataService::instance()->commonNavigation().isEmpty();
    if (m_breadcrumb) {
        // Not deleted on the spot, because a click on one of the crumb's own buttons may still be
        // running.
        m_breadcrumb->deleteLater();
        m_breadcrumb = nullptr;
    }
    if (m_toolbarLead) {
        m_toolbarLead->deleteLater();
        m_toolbarLead = nullptr;
    }
    if (hasPath && !kiosk) {
        m_breadcrumb = buildBreadcrumb(true);
        m_root->insertWidget(0, m_breadcrumb);
    }
    // The kiosk layout shows the passive trail at the left of the toolbar. Mouse events pass
    // through it, and the cast relies on the row layout the constructor gives m_toolbar.
    if (hasPath && kiosk && m_expandable) {
        m_toolbarLead = buildBreadcrumb(false);
        m_toolbarLead->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QHBoxLayout *>(m_toolbar->layout())->insertWidget(0, m_toolbarLead, 1);
    }
}

// Path and selection are set together so that they name the same level. The rebuild marks the
// right buttons at once, still with the old level's tiles, and the load then replaces those.
void MostCommon::openPath(QList<Shortcut> path)
{
    setNavigation(path);
    m_selected = path.isEmpty() ? std::nullopt : std::optional<Shortcut>(path.last());
    rebuild();
    refresh();
}

// A group of the side panel or of the sub-group row: a tap opens its level, a long press
// its menu, and while editing it is dragged and takes drops.
void MostCommon::wireGroupButton(KioskGroupButton *button, const Shortcut &group, QList<Shortcut> opens, bool chip)
{
    button->setShowDragIndicator(m_isEditing);
    connect(button, &KioskGroupButton::pressed, this, [this](QPoint global) { m_tap = global; });
    connect(button, &KioskGroupButton::longPressed, this, [this, group] { showPopupMenu(group); });
    connect(button, &KioskGroupButton::tapped, this, [this, opens] { openPath(opens); });
    // Outside edit mode the button gets neither a payload nor permission for drops, so it can only
    // be tapped or held. Changing the mode therefore has to rebuild the buttons, which
    // setEditing() does.
    if (!m_isEditing)
        return;
    button->setAcceptsDrops(true, false);
    // The source word travels with the tile; dropOnGroup() reads it to tell a panel group being
    // reordered from a group dragged in from elsewhere.
    button->setDragPayload(tileDragPayload(group, chip ? QStringLiteral("chip") : QStringLiteral("panel")));
    connect(button, &KioskGroupButton::dropped, this, [this, group, chip](const QString &payload) {
        async::startDetached(dropOnGroup(payload, group, chip), QStringLiteral("kiosk: drop"));
    });
}

void MostCommon::rebuildKiosk()
{
    const bool kiosk = isKioskActive();
    // The side panel.
    QLayout *list = m_panelList->layout();
    // takeAt() hands over the layout item but not its widget, so the two are deleted separately.
    // The widget has to wait for deleteLater(): a tap runs openPath() and so gets here while the
    // tapped button is still inside its own mouseReleaseEvent().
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
    // At the root the groups already stand in the side panel, so the chip row lists groups only
    // below it.
    const QList<Shortcut> subGroups = m_selected ? tile_rules::groupsOf(m_shortcuts) : QList<Shortcut>{};
    m_chips->setVisible(kiosk && (!subGroups.isEmpty() || !path.isEmpty()));
    if (!kiosk)
        return;
    const QColor primary = theme::primary();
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
        // Marked by the first entry of the path, so a top group stays marked however deep the open
        // level lies beneath it.
        button->setSelected(!path.isEmpty() && path.first().id == group.id);
        wireGroupButton(button, group, {group}, false);
        list->addWidget(button);
    }
    static_cast<QVBoxLayout *>(list)->addStretch(1);
    auto *add = new KioskGroupButton(KioskGroupButton::Style::Panel, QColor::fromRgba(theme::kGrey),
                                     tile_cards::CardIcon::Add, l10n::tr(QStringLiteral("addCommonGroup")));
    add->setObjectName(QStringLiteral("kioskAddGroup"));
    // The highest position serves as the index, and saving adds one, so a new group goes after the
    // last tile: with 7 as the highest position it is stored at 8.
    connect(add, &KioskGroupButton::tapped, this,
            [this] { groupModal(int(tile_rules::maxPosition(m_shortcuts)), std::nullopt); });
    list->addWidget(add);

    // The sub-group row.
    const int chipWidth = int(tile_rules::columnWidth(tile_rules::kioskGridWidth(layoutWidth()), m_crossAxisCount));
    // From the first level the home button already leads back, so the back button appears from the
    // second level on.
    if (path.size() > 1) {
        auto *back = new KioskGroupButton(KioskGroupButton::Style::Square, primary, tile_cards::CardIcon::ChevronLeft, {});
        back->setObjectName(QStringLiteral("kioskBack"));
        back->setMinimumEdge(48, 48);
        connect(back, &KioskGroupButton::tapped, this, [this] {
            // Read again at the tap, because a category opened inside the content may have
            // lengthened the path since this button was made.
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
        chip->setMinimumEdge(std::max(48, chipWidth), 48);
        // A chip opens one level below the current one, so its path is the present path plus the
        // group, fixed when the chip is built. Panel buttons start a path of their own instead.
        wireGroupButton(chip, group, path + QList<Shortcut>{group}, true);
        chips->addWidget(chip);
    }
    if (m_kioskMode && m_selected) {
        auto *add = new KioskGroupButton(KioskGroupButton::Style::Square, QColor::fromRgba(theme::kGrey),
                                         tile_cards::CardIcon::Add, {});
        add->setObjectName(QStringLiteral("kioskAddChip"));
        add->setMinimumEdge(std::max(48, chipWidth), 48);
        connect(add, &KioskGroupButton::tapped, this,
                [this] { groupModal(int(tile_rules::maxPosition(m_shortcuts)), std::nullopt); });
        chips->addWidget(add);
    }
}

// ---- taps ----

void MostCommon::onCellTapped(int index)
{
    if (index < 0 || index >= m_cellTiles.size())
        return;
    // An empty cell offers to add something at its place, in edit mode or not.
    if (!m_cellTiles.at(index)) {
        showAddPopupMenu(index);
        return;
    }
    // Copied on purpose: openTile() rebuilds, which can clear m_cellTiles, and a reference into
    // that list would dangle.
    const Shortcut tile = *m_cellTiles.at(index);
    if (tile_rules::opensLevel(tile))
        openTile(tile);
    else
        async::startDetached(onArticleTap(tile), QStringLiteral("tile grid: sell"));
}

// The rebuild before the load matters for a category: its content appears at once, as it is loaded
// by its own widget and does not wait for this level's tiles.
void MostCommon::openTile(const Shortcut &tile)
{
    m_selected = tile;
    QList<Shortcut> path = navigation();
    path.append(tile);
    setNavigation(path);
    rebuild();
    refresh();
}

// decideSale() weighs the tile, the pending input and whether a scale is enabled. The result is
// one of three ways: do nothing, sell at once with the decided quantity, or ask in the line dialog
// with a proposed one.
QCoro::Task<> MostCommon::onArticleTap(Shortcut tile)
{
    const QPointer<MostCommon> self(this);
    DataService *ds = DataService::instance();
    const bool scale = ds->prefs() && pref::kPrefScaleEnabled.isOn(*ds->prefs());
    const tile_rules::SaleDecision decision = tile_rules::decideSale(tile, ds->legacyInputData(), scale);
    if (decision.action == tile_rules::SaleAction::Nothing || !tile.article)
        co_return;
    const Article article = *tile.article;
    if (decision.action == tile_rules::SaleAction::Add) {
        // The copy lives in the coroutine's frame, so the callable lasts until the sale is done
        // even if the grid and its m_sell go away meanwhile.
        tile_sale::SellArticle sell = m_sell;
        co_await sell(article, decision.quantity, QStringLiteral("tile"));
        co_return;
    }
    double proposed = decision.quantity;
    if (decision.readScale) {
        const PosMwUtils::OrError<Json> reading = co_await PosMwUtils::getScale();
        if (!self)
            co_return;
        // Only an object with a numeric weight replaces the proposal. After an error or any other
        // answer the dialog still opens, with the quantity decided before.
        if (const Json *json = std::get_if<Json>(&reading)) {
            if (json->is_object() && json->contains("weight") && json->at("weight").is_number())
                proposed = json->at("weight").get<double>();
        }
    }
    if (!self)
        co_return;
    // Looked up at each sale, so an installed dialog takes effect in grids that already exist.
    LineDialog dialog = lineDialog() ? lineDialog() : LineDialog(defaultLineDialog);
    co_await dialog(this, article, proposed);
}

void MostCommon::onCellDropped(int index, const QString &payload)
{
    m_dragged.reset();
    const std::optional<TileDrag> drag = readTileDrag(payload);
    if (!drag)
        return;
    // The cell index is turned into a stored position here. The layout has to be passed along,
    // because packed kiosk cells do not match positions one to one.
    const qint64 position = tile_rules::dropPosition(m_shortcuts, index, isKioskActive());
    async::startDetached(moveTo(drag->tile, position), QStringLiteral("tile grid: move"));
}

// Loads again after a failure too, so the grid shows the order that is really stored and not the
// one the user tried to make.
QCoro::Task<> MostCommon::moveTo(Shortcut tile, qint64 position)
{
    const QPointer<MostCommon> self(this);
    const tile_ops::MoveResult result = co_await tile_ops::moveToPosition(tile, position, m_shortcuts);
    if (!self)
        co_return;
    if (result == tile_ops::MoveResult::Failed)
        toastKey(this, QStringLiteral("tileMoveFailed"));
    co_await getData();
}

// What happens depends on both ends. An article moves into the group. Any other tile dropped on a
// chip takes that chip's position. On a panel button only a group dragged from the panel counts,
// and it is reordered; anything else is ignored, as is a group dropped on itself.
QCoro::Task<> MostCommon::dropOnGroup(QString payload, Shortcut group, bool chip)
{
    m_dragged.reset();
    const std::optional<TileDrag> drag = readTileDrag(payload);
    if (!drag || drag->tile.id == group.id)
        co_return;
    if (drag->hasArticle) {
        co_await moveArticleToGroup(drag->tile, group);
    } else if (chip) {
        co_await moveTo(drag->tile, group.position.value_or(0));
    } else if (drag->source == QLatin1String("panel")) {
        int from = -1;
        int to = -1;
        for (qsizetype i = 0; i < m_kioskGroups.size(); ++i) {
            if (m_kioskGroups.at(i).id == drag->tile.id)
                from = int(i);
            if (m_kioskGroups.at(i).id == group.id)
                to = int(i);
        }
        // Both groups are searched by id in the current list. If a load during the drag removed
        // either of them, its index stays -1 and nothing moves.
        if (from >= 0 && to >= 0)
            co_await reorderGroups(from, to);
    }
}

QCoro::Task<> MostCommon::moveArticleToGroup(Shortcut tile, Shortcut group)
{
    const QPointer<MostCommon> self(this);
    const tile_ops::MoveResult result = co_await tile_ops::moveIntoGroup(tile, group);
    if (!self)
        co_return;
    if (result == tile_ops::MoveResult::Failed)
        toastKey(this, QStringLiteral("errorMovingArticle"));
    // A skipped move changed nothing, so the load is saved. A failed one still loads, to show the
    // true state.
    if (result != tile_ops::MoveResult::Skipped)
        co_await getData();
}

QCoro::Task<> MostCommon::reorderGroups(int from, int to)
{
    const QPointer<MostCommon> self(this);
    // The old order is copied first: the write below works from it and the same two indexes, while
    // m_kioskGroups is already changed for display.
    const QList<Shortcut> groups = m_kioskGroups;
    const int expected = int(tile_rules::reorder(groups, from, to).size());
    // Shown in the new order at once; the reload shows what the middleware holds.
    if (from >= 0 && from < m_kioskGroups.size()) {
        Shortcut taken = m_kioskGroups.takeAt(from);
        // The target index applies to the list after removal. Moving A in A B C D from 0 to 2
        // leaves B C D and gives B C A D; moving it to 3 appends it, as 3 is then the list's size
        // and the highest value the clamp lets through.
        m_kioskGroups.insert(std::clamp<qsizetype>(to, 0, m_kioskGroups.size()), taken);
        rebuildKiosk();
    }
    const int written = co_await tile_ops::reorderGroups(groups, from, to);
    if (!self)
        co_return;
    // Fewer or more writes than reorder() has entries means the new order was not stored as a
    // whole. The load that follows then corrects the order shown above.
    if (written != expected)
        toastKey(this, QStringLiteral("tileMoveFailed"));
    co_await getData();
}

// ---- menus ----

QPoint MostCommon::menuPoint() const
{
    // Before any press is known, the menu opens a little inside the grid's top left corner.
    return m_tap.value_or(mapToGlobal(QPoint(25, 25)));
}

void MostCommon::showAddPopupMenu(int index)
{
    // Kiosk cells are packed, so the tapped index is no position and the new tile goes after the
    // highest one. Otherwise it takes the tapped cell: index 4 is stored as position 5.
    const int at = isKioskActive() ? int(tile_rules::maxPosition(m_shortcuts)) : index;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tileAddMenu"));
    // popup() returns at once and the menu lives on, so it deletes itself when closed.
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

// The tile is captured by value in the actions, since the cells can be rebuilt while the menu is
// open.
void MostCommon::showPopupMenu(const Shortcut &tile)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tileMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(l10n::tr(QStringLiteral("delete")));
    remove->setObjectName(QStringLiteral("tileDelete"));
    connect(remove, &QAction::triggered, this,
            [this, tile] { async::startDetached(removeItem(tile), QStringLiteral("tile grid: remove")); });
    QAction *edit = menu->addAction(l10n::tr(QStringLiteral("edit")));
    edit->setObjectName(QStringLiteral("tileEdit"));
    connect(edit, &QAction::triggered, this, [this, tile] {
        // Positions count from 1 and indexes from 0; the save functions add the one again, so
        // position 5 goes through as 4 and returns as 5. A tile without a position becomes -1 and
        // is stored as 0.
        const int index = int(tile.position.value_or(0)) - 1;
        // The last argument says that only the form is open, with no picker beneath it to close
        // after saving.
        if (tile.article)
            addItem(*tile.article, index, true, tile, true);
        else
            groupModal(index, tile);
    });
    menu->popup(menuPoint());
}

// ---- sheets ----

void MostCommon::categoryModal(int index)
{
    auto *picker = new CategoryPicker;
    // The sheet takes the window's height less 80 px but at least 200, so a window 700 px high
    // gives 620.
    picker->setMinimumHeight(std::max(200, window()->height() - 80));
    // The user can close the sheet while the tile is being saved, so the save gets a guarded
    // pointer and not a bare one.
    const QPointer<QWidget> sheet(picker);
    connect(picker, &CategoryPicker::selected, this, [this, sheet, index](const Category &category) {
        async::startDetached(addCategoryTile(sheet, category.uuid.value_or(QString()),
                                             category.categoryName.value_or(QString()), category.color, index),
                             QStringLiteral("tile grid: add category"));
    });
    MyModalOptions options;
    options.anchor = QStringLiteral("pravljenje-nove-kategorije");
    // Both run detached, so the sheet is already visible while its categories load.
    async::startDetached(myModal(this, picker, options), QStringLiteral("tile grid: category sheet"));
    async::startDetached(picker->load(), QStringLiteral("tile grid: categories"));
}

QCoro::Task<> MostCommon::addCategoryTile(QPointer<QWidget> sheet, QString uuid, QString name,
                                          std::optional<QString> color, int index)
{
    const QPointer<MostCommon> self(this);
    Shortcut tile;
    // For a category tile this field holds the category's uuid; rebuild() takes it from there to
    // open the content.
    tile.articleUuid = uuid;
    tile.parentId = m_selected ? m_selected->id : std::nullopt;
    tile.position = index + 1;
    tile.name = name;
    // Categories keep six digits; a category without a colour gets the theme's.
    tile.color = color && !color->isEmpty() ? QStringLiteral("ff") + *color
                                            : tile_rules::colorText(theme::primary().rgba());
    const std::optional<Shortcut> stored = co_await PosMwUtils::addShortcut(tile);
    if (!self)
        co_return;
    if (!stored)
        toastKey(this, QStringLiteral("tileSaveFailed"));
    co_await getData();
    // Closed after the load, so the new tile is already in the grid when the sheet goes. Both the
    // grid and the sheet may have disappeared during the waits, and a sheet no longer in a layer
    // has nothing to dismiss.
    if (self && sheet)
        if (ModalLayer *layer = ModalLayer::enclosing(sheet))
            layer->dismiss();
}

void MostCommon::groupModal(int index, std::optional<Shortcut> tile)
{
    auto *holder = new QWidget;
    holder->setMinimumHeight(std::max(200, window()->height() - 80));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    const QPointer<QWidget> sheet(holder);
    GroupForm::Item item;
    // With a tile the form starts from its values and saving updates it; without one the form
    // describes a new group.
    if (tile)
        item = *tile;
    // The callback runs long after this function has returned, so index and tile are captured by
    // value and the sheet by a guarded pointer.
    auto *form = new GroupForm(
        [this, sheet, index, tile](const GroupFormResult &result) {
            qDebug().noquote() << "group form: name" << result.name << "color"
                               << result.color.value_or(QStringLiteral("null")) << "posId"
                               << (result.posId ? QString::number(*result.posId) : QStringLiteral("null"));
            async::startDetached(saveGroup(sheet, result.name, result.color, index, tile),
                                 QStringLiteral("tile grid: save group"));
        },
        item);
    layout->addWidget(form);
    MyModalOptions options;
    options.anchor = QStringLiteral("pravljenje-nove-grupe");
    async::startDetached(myModal(this, holder, options), QStringLiteral("tile grid: group sheet"));
}

QCoro::Task<> MostCommon::saveGroup(QPointer<QWidget> sheet, QString name, std::optional<QString> color,
                                    int index, std::optional<Shortcut> tile)
{
    const QPointer<MostCommon> self(this);
    std::optional<Shortcut> stored;
    if (tile) {
        // The tile keeps what it is and where it stands; only name and colour change.
        Shortcut edited = *tile;
        // The article is dropped from the copy before it is sent, as in saveArticleTile(), so the
        // request describes the tile alone.
        edited.article.reset();
        edited.name = name;
        edited.color = color;
        edited.position = index + 1;
        stored = co_await PosMwUtils::updateShortcuts(edited);
    } else {
        Shortcut fresh;
        fresh.articleUuid = QString();
        fresh.parentId = m_selected ? m_selected->id : std::nullopt;
        fresh.position = index + 1;
        fresh.name = name;
        fresh.color = color;
        stored = co_await PosMwUtils::addShortcut(fresh);
    }
    if (!self)
        co_return;
    if (!stored)
        toastKey(this, QStringLiteral("tileSaveFailed"));
    co_await getData();
    if (self && sheet)
        if (ModalLayer *layer = ModalLayer::enclosing(sheet))
            layer->dismiss();
}

void MostCommon::articleModal(int index)
{
    auto *picker = new ArticlePicker;
    picker->setMinimumHeight(std::max(200, window()->height() - 80));
    // The picker stays open beneath the form that a choice opens. The final false asks
    // saveArticleTile() to close the picker too.
    connect(picker, &ArticlePicker::selected, this,
            [this, index](const Article &article) { addItem(article, index, false, std::nullopt, false); });
    MyModalOptions options;
    options.anchor = QStringLiteral("pravljenje-prečice-za-artikl");
    async::startDetached(myModal(this, picker, options), QStringLiteral("tile grid: article sheet"));
    async::startDetached(picker->search(QString()), QStringLiteral("tile grid: articles"));
}

// Serves two callers: the picker passes no tile and edit false for a new one, the tile menu passes
// its tile and edit true. The update path needs both, so edit without a tile would add a new one.
void MostCommon::addItem(const Article &article, int index, bool edit, std::optional<Shortcut> pos,
                         bool returnOneStep)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    const QPointer<QWidget> sheet(holder);
    auto *form = new AddItemForm(
        [this, sheet, article, index, edit, pos, returnOneStep](const AddItemResult &result) {
            async::startDetached(saveArticleTile(sheet, article, result.quantity, result.color, index, edit, pos,
                                                 returnOneStep),
                                 QStringLiteral("tile grid: save tile"));
        },
        article, pos);
    layout->addWidget(form);
    MyModalOptions options;
    options.anchor = QStringLiteral("pravljenje-prečice-za-artikl");
    async::startDetached(myModal(this, holder, options), QStringLiteral("tile grid: tile sheet"));
}

QCoro::Task<> MostCommon::saveArticleTile(QPointer<QWidget> form, Article article, QString quantity,
                                          std::optional<QString> color, int index, bool edit,
                                          std::optional<Shortcut> pos, bool returnOneStep)
{
    const QPointer<MostCommon> self(this);
    // An edit starts from the existing tile, so fields the form does not offer, its parent among
    // them, survive the save. Only a new tile is given the open level as its parent.
    Shortcut tile = edit && pos ? *pos : Shortcut{};
    tile.article.reset();
    tile.position = index + 1;
    tile.articleUuid = article.uuid;
    tile.name = article.name;
    if (!(edit && pos))
        tile.parentId = m_selected ? m_selected->id : std::nullopt;
    bool ok = false;
    const double amount = backToDouble(quantity).toDouble(&ok);
    // Text that does not convert to a number is stored as 0.0 and does not stop the save.
    tile.quantity = ok ? amount : 0.0;
    tile.color = color;
    qDebug().noquote() << "add to list!" << tile.name.value_or(QString()) << "to" << *tile.position
                       << color.value_or(QStringLiteral("null"));
    std::optional<Shortcut> stored;
    if (edit && pos) {
        tile.id = pos->id;
        stored = co_await PosMwUtils::updateShortcuts(tile);
    } else {
        stored = co_await PosMwUtils::addShortcut(tile);
    }
    if (!self)
        co_return;
    if (!stored)
        toastKey(this, QStringLiteral("tileSaveFailed"));
    co_await getData();
    if (!self)
        co_return;
    // The form, and the article picker beneath it when it came from there.
    if (form)
        if (ModalLayer *layer = ModalLayer::enclosing(form))
            layer->dismiss();
    // Here two layers are stacked, the form over the picker. The form was dismissed just above;
    // waiting for the next turn of the event loop lets that take effect first, so the topmost
    // layer is then the picker. With the grid as context the call is dropped if the grid is gone.
    if (!returnOneStep) {
        QTimer::singleShot(0, this, [this] { ModalLayer::closeTopmost(this); });
    }
}

// A group that still has content is refused with a plain notice instead of an error, and nothing
// is loaded because nothing changed. After a removal or a failure the level is loaded again.
QCoro::Task<> MostCommon::removeItem(Shortcut tile)
{
    const QPointer<MostCommon> self(this);
    qDebug().noquote() << "remove from list!" << tile.position.value_or(0);
    const tile_ops::RemoveResult result = co_await tile_ops::removeTile(tile);
    if (!self)
        co_return;
    if (result == tile_ops::RemoveResult::NotEmpty) {
        toastKey(this, QStringLiteral("notEmptyGroup"), std::nullopt);
        co_return;
    }
    if (result == tile_ops::RemoveResult::Failed)
        toastKey(this, QStringLiteral("tileDeleteFailed"));
    co_await getData();
}
