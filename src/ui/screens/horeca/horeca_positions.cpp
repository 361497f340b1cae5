// Loading, selecting, editing and removing table positions.
#include "ui/screens/horeca/horeca_positions.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/services/position_store.h"
#include "core/prefs/preference_keys.h"
#include "core/platform/async_utils.h"
#include "core/rules/horeca_rules.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/tile_rules.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/tiles/tile_forms.h"
#include "ui/screens/tiles/tile_grid_view.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace {

void toastKey(QWidget *context, const QString &key)
{
    ToastOptions options;
    options.context = context;
    options.type = ToastType::Error;
    showToast(l10n::tr(key), options);
}

Preferences *prefs()
{
    return DataService::instance()->prefs();
}

std::optional<qint64> defaultPreference()
{
    Preferences *store = prefs();
    return store ? pref::kDefaultHorecaPosition.get(*store) : std::nullopt;
}

} // namespace

HorecaPositions::HorecaPositions(bool inSheet, QWidget *parent) : QWidget(parent), m_inSheet(inSheet)
{
    setObjectName(QStringLiteral("horecaPositions"));
    if (Preferences *store = prefs()) {
        m_tileSize = pref::kHorecaSliderValue.get(*store).value_or(tile_rules::kDefaultTileSize);
        m_wide = pref::kHomeThemeName.get(*store) == QLatin1String("expandableOnLarge");
        m_showInputBill = pref::kShowInputBill.get(*store).value_or(true);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    auto *toolbar = new QHBoxLayout;
    toolbar->addStretch(1);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("horecaSizeSlider"));
    m_slider->setRange(int(tile_rules::kMinTileSize), int(tile_rules::kMaxTileSize));
    m_slider->setValue(int(tile_rules::boundedSize(m_tileSize)));
    m_slider->setMaximumWidth(250);
    m_slider->setVisible(m_wide);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_tileSize = value;
        if (Preferences *store = prefs())
            pref::kHorecaSliderValue.set(*store, double(value));
        updateColumns();
    });
    toolbar->addWidget(m_slider);
    layout->addLayout(toolbar);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new TileGridView;
    m_grid->setObjectName(QStringLiteral("horecaGrid"));
    m_scroll->setWidget(m_grid);
    enableTileScrolling(m_scroll);
    layout->addWidget(m_scroll, 1);

    connect(m_grid, &TileGridView::pressed, this, [this](int, QPoint global) { m_tap = global; });
    connect(m_grid, &TileGridView::tapped, this, [this](int index, QPoint) {
        if (index < 0 || index >= m_cellPositions.size())
            return;
        async::startDetached(selectPosition(m_cellPositions.at(index), index),
                             QStringLiteral("positions: select"));
    });
    connect(m_grid, &TileGridView::longPressed, this, [this](int index, QPoint) {
        if (index < 0 || index >= m_cellPositions.size())
            return;
        if (m_cellPositions.at(index))
            showPopupMenu(*m_cellPositions.at(index));
        else
            showAddPopupMenu(index);
    });
    connect(m_grid, &TileGridView::checkboxClicked, this, [this](int index) {
        if (index < 0 || index >= m_cellPositions.size() || !m_cellPositions.at(index))
            return;
        const Position &position = *m_cellPositions.at(index);
        // Unticking does nothing: there is always a default position.
        if (horeca_rules::isDefault(defaultPreference(), position))
            return;
        if (Preferences *store = prefs())
            pref::kDefaultHorecaPosition.set(*store, position.id.value_or(0));
        rebuild();
    });
    DataService::followInstalled(this, [this](DataService *ds) {
        connect(ds, &DataService::changed, this, [this] {
            if (m_loaded)
                rebuild();
        });
    });
    rebuild();
    async::startDetached(getData(), QStringLiteral("positions: load"));
}

QCoro::Task<> HorecaPositions::getData()
{
    const QPointer<HorecaPositions> self(this);
    // The bill shown reaches its table first, so that the totals are fresh.
    QCoro::Task<QList<Position>> listing = DataService::instance()->positionStore()->positions();
    QList<Position> positions = co_await std::move(listing);
    if (!self)
        co_return;
    m_positions = std::move(positions);
    m_loaded = true;
    m_totals = horeca_rules::totals(m_positions);
    const double bounded = tile_rules::boundedSize(m_tileSize);
    if (bounded != m_tileSize) {
        m_tileSize = bounded;
        if (Preferences *store = prefs())
            pref::kHorecaSliderValue.set(*store, bounded);
    }
    rebuild();
    emit loaded();
}

void HorecaPositions::updateColumns()
{
    m_grid->setColumns(tile_rules::columnCount(m_scroll->viewport()->width(), m_tileSize, m_wide));
}

void HorecaPositions::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateColumns();
}

void HorecaPositions::rebuild()
{
    updateColumns();
    DataService *ds = DataService::instance();
    const qint64 current = ds->currentPosition() ? ds->currentPosition()->id.value_or(-1) : -1;
    const std::optional<qint64> preference = defaultPreference();
    qint64 highest = 0;
    for (const Position &position : std::as_const(m_positions))
        highest = std::max(highest, position.position.value_or(0));
    // Blank cells go on past the last position: a full screen of them at least.
    const int columns = m_grid->columns();
    int count = int(std::max<qint64>(100, highest + 3 * columns));
    count = ((count + columns - 1) / columns) * columns;
    const QRgb primary = theme::primary().rgba();
    QList<GridCell> cells;
    cells.reserve(count);
    m_cellPositions.clear();
    for (int i = 0; i < count; ++i) {
        std::optional<Position> position = horeca_rules::inList(m_positions, i);
        if (position && position->position.value_or(0) < 1)
            position.reset();
        GridCell cell;
        if (position) {
            const bool isCurrent = position->id.value_or(-2) == current;
            cell.card = tile_cards::groupCard(position->name, position->color, primary, tile_cards::CardIcon::Article,
                                              isCurrent ? tile_cards::CardIcon::Check : tile_cards::CardIcon::None,
                                              horeca_rules::totalText(m_totals, *position));
            cell.framed = isCurrent;
            cell.hasCheckbox = position->name && !position->name->isEmpty();
            cell.checked = horeca_rules::isDefault(preference, *position);
        }
        m_cellPositions.append(position);
        cells.append(std::move(cell));
    }
    m_grid->setCells(std::move(cells));
}

QCoro::Task<> HorecaPositions::selectPosition(std::optional<Position> position, int index)
{
    const QPointer<HorecaPositions> self(this);
    DataService *ds = DataService::instance();
    // Selecting another table stores the bill being rung up first (DataService::selectPosition).
    if (position && position->position.value_or(0) != 0) {
        const bool same = ds->currentPosition() && ds->currentPosition()->id == position->id;
        if (!same)
            co_await ds->selectPosition(position->id);
    } else {
        Position fresh;
        fresh.position = index + 1;
        fresh.color = horeca_rules::kNewPositionColor;
        const std::optional<Position> created = co_await PosMwUtils::addPosition(fresh);
        co_await ds->selectPosition(created ? created->id.value_or(0) : 0);
        if (!self)
            co_return;
        co_await getData();
    }
    if (!self)
        co_return;
    rebuild();
    emit selected();
    if (m_inSheet) {
        const QWidget *top = window();
        const bool closes = horeca_rules::closesSheet(m_showInputBill, AdaptiveLayoutRoute::isLarge(),
                                                      top ? top->width() : 0, m_wide);
        if (closes)
            if (ModalLayer *layer = ModalLayer::enclosing(this))
                layer->dismiss();
    }
}

QPoint HorecaPositions::menuPoint() const
{
    return m_tap.value_or(mapToGlobal(QPoint(25, 25)));
}

void HorecaPositions::showPopupMenu(const Position &position)
{
    const int index = int(position.position.value_or(1)) - 1;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("positionMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(l10n::tr(QStringLiteral("delete")));
    remove->setObjectName(QStringLiteral("positionDelete"));
    connect(remove, &QAction::triggered, this, [this, index, position] {
        async::startDetached(removeItem(index, position), QStringLiteral("positions: remove"));
    });
    QAction *edit = menu->addAction(l10n::tr(QStringLiteral("edit")));
    edit->setObjectName(QStringLiteral("positionEdit"));
    connect(edit, &QAction::triggered, this, [this, index, position] { groupModal(index, position); });
    menu->popup(menuPoint());
}

void HorecaPositions::showAddPopupMenu(int index)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("positionAddMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *add = menu->addAction(l10n::tr(QStringLiteral("add")));
    add->setObjectName(QStringLiteral("positionAdd"));
    connect(add, &QAction::triggered, this, [this, index] { groupModal(index, std::nullopt); });
    menu->popup(menuPoint());
}

void HorecaPositions::groupModal(int index, std::optional<Position> position)
{
    auto *holder = new QWidget;
    holder->setMinimumHeight(std::max(200, window()->height() - 80));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    const QPointer<QWidget> sheet(holder);
    GroupForm::Item item;
    if (position)
        item = *position;
    auto *form = new GroupForm(
        [this, sheet, index, position](const GroupFormResult &result) {
            async::startDetached(savePosition(sheet, result.name, result.color, index, position),
                                 QStringLiteral("positions: save"));
        },
        item, tile_cards::CardIcon::Article, l10n::tr(QStringLiteral("horecaPosName")));
    layout->addWidget(form);
    MyModalOptions options;
    options.anchor = QStringLiteral("pozicija-računa");
    async::startDetached(myModal(this, holder, options), QStringLiteral("positions: form"));
}

QCoro::Task<> HorecaPositions::savePosition(QWidget *sheet, QString name, std::optional<QString> color,
                                            int index, std::optional<Position> position)
{
    const QPointer<HorecaPositions> self(this);
    const QPointer<QWidget> sheetGuard(sheet);
    Position edited;
    edited.position = index + 1;
    edited.name = name;
    edited.color = color;
    bool saved = false;
    if (position) {
        edited.id = position->id;
        // Only name, colour and cell: the open bill stays as it is stored.
        saved = co_await DataService::instance()->updatePositionDetails(edited);
    } else {
        const std::optional<Position> created = co_await PosMwUtils::addPosition(edited);
        saved = created.has_value();
        if (!saved) {
            if (self)
                toastKey(this, QStringLiteral("positionSaveFailed"));
        }
        const std::optional<qint64> preference = defaultPreference();
        if (Preferences *store = prefs(); store && preference.value_or(0) == 0)
            pref::kDefaultHorecaPosition.set(*store, created ? created->id.value_or(0) : 0);
    }
    if (!self)
        co_return;
    async::startDetached(getData(), QStringLiteral("positions: load"));
    if (sheetGuard)
        if (ModalLayer *layer = ModalLayer::enclosing(sheetGuard))
            layer->dismiss();
}

QCoro::Task<> HorecaPositions::removeItem(int index, Position position)
{
    const QPointer<HorecaPositions> self(this);
    qDebug().noquote() << "remove from list!" << index + 1 << position.position.value_or(0);
    if (const std::optional<QString> refusal = horeca_rules::removalRefusal(position, defaultPreference())) {
        toastKey(this, *refusal);
        co_return;
    }
    DataService *ds = DataService::instance();
    const bool removed = co_await PosMwUtils::deletePosition(position.id.value_or(0));
    if (!self)
        co_return;
    if (!removed)
        toastKey(this, QStringLiteral("positionDeleteFailed"));
    if (removed && ds->currentPosition() && ds->currentPosition()->id == position.id)
        co_await ds->selectDefaultPosition();
    if (!self)
        co_return;
    async::startDetached(getData(), QStringLiteral("positions: load"));
}
