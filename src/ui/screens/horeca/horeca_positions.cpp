// Loading, selecting, editing and removing table positions.
#include "ui/screens/horeca/horeca_positions.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/horeca_rules.h"
#include "core/rules/tile_rules.h"
#include "core/services/data_service.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/owned_sheet.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/models/positions_model.h"
#include "ui/screens/tiles/card_grid_view.h"
#include "ui/screens/tiles/tile_forms.h"
#include "ui/utils/toasts.h"

#include <QHBoxLayout>
#include <QMenu>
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

} // namespace

// The preferences are read first because the slider and the grid are built from them; without a
// store the members keep their defaults. The signals are connected only after the first values are
// set, so building the page does not write the tile size back.
HorecaPositions::HorecaPositions(DataService &state, bool inSheet, QWidget *parent)
    : QWidget(parent), m_state(state), m_inSheet(inSheet), m_model(new PositionsModel(state.prefs(), state.positionStore(), this))
{
    setObjectName(QStringLiteral("horecaPositions"));
    if (Preferences *store = m_state.prefs()) {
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
    // The slider gets the bounded size while m_tileSize keeps the stored one; getData() later
    // settles the difference and saves it.
    m_slider->setValue(int(tile_rules::boundedSize(m_tileSize)));
    m_slider->setMaximumWidth(250);
    m_slider->setVisible(m_wide);
    toolbar->addWidget(m_slider);
    layout->addLayout(toolbar);
    m_grid = new CardGridView;
    m_grid->setObjectName(QStringLiteral("horecaGrid"));
    m_grid->setModel(m_model);
    m_grid->setTileSize(m_tileSize, m_wide);
    layout->addWidget(m_grid, 1);
    // columnsChanged is not connected yet, so the first column count is handed over directly;
    // later ones arrive through the signal.
    m_model->setColumns(m_grid->columns());

    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // Runs for each value the slider passes while it is dragged, and each one is stored and
        // applied to the grid at once.
        m_tileSize = value;
        if (Preferences *store = m_state.prefs())
            pref::kHorecaSliderValue.set(*store, double(value));
        m_grid->setTileSize(m_tileSize, m_wide);
    });
    connect(m_grid, &CardGridView::columnsChanged, m_model, &PositionsModel::setColumns);
    // Remembers where the press happened, in screen coordinates, for menuPoint(); the long-press
    // handler ignores the point it is given.
    connect(m_grid, &CardGridView::pressed, this, [this](int, QPoint global) { m_tap = global; });
    // A cell without a table yields null here, and selectPosition then creates one in that cell.
    connect(m_grid, &CardGridView::tapped, this, [this](int row) {
        async::startDetached(selectPosition(m_model->positionAt(row), row), QStringLiteral("positions: select"));
    });
    connect(m_grid, &CardGridView::longPressed, this, [this](int row, QPoint) {
        if (const std::optional<Position> position = m_model->positionAt(row))
            showPopupMenu(*position);
        else
            showAddPopupMenu(row);
    });
    connect(m_grid, &CardGridView::checkboxClicked, this, [this](int row) {
        if (const std::optional<Position> position = m_model->positionAt(row))
            m_model->makeDefault(*position);
    });
    // The current table and the total of its bill as it is rung up.
    connect(&m_state, &DataService::changed, this, &HorecaPositions::followBill);
    followBill();
    async::startDetached(getData(), QStringLiteral("positions: load"));
}

const QList<Position> &HorecaPositions::positions() const
{
    return m_model->positions();
}

const QHash<qint64, double> &HorecaPositions::totals() const
{
    return m_model->totals();
}

// With no current table both values are null, which clears the mark and the running total in the
// model together.
void HorecaPositions::followBill()
{
    const std::optional<Position> &current = m_state.currentPosition();
    m_model->setCurrent(current ? current->id : std::nullopt,
                        current ? horeca_rules::openTotal(m_state.currentInvoice()) : std::nullopt);
}

// The page may be destroyed while the model loads, so members are touched only after the guard has
// been checked. A stored tile size outside the allowed range is corrected here, in the store as
// well as in the grid. loaded() is emitted after each reload, not just the first.
QCoro::Task<> HorecaPositions::getData()
{
    const QPointer<HorecaPositions> self(this);
    co_await m_model->load();
    if (!self)
        co_return;
    const double bounded = tile_rules::boundedSize(m_tileSize);
    if (bounded != m_tileSize) {
        m_tileSize = bounded;
        if (Preferences *store = m_state.prefs())
            pref::kHorecaSliderValue.set(*store, bounded);
        m_grid->setTileSize(m_tileSize, m_wide);
    }
    emit loaded();
}

// The position comes by value because the coroutine outlives the caller's temporary. A null
// position, or one whose number is null or 0, stands for a free cell: a table is created there,
// selected, and the grid reloaded. Both ways end in selected() and, in a sheet, perhaps in closing
// it.
QCoro::Task<> HorecaPositions::selectPosition(std::optional<Position> position, int index)
{
    const QPointer<HorecaPositions> self(this);
    if (position && position->position.value_or(0) != 0) {
        // Tapping the table that is already current skips the selection, but selected() is still
        // emitted and the sheet may still close.
        const bool same = m_state.currentPosition() && m_state.currentPosition()->id == position->id;
        if (!same)
            co_await m_state.selectPosition(position->id);
    } else {
        const std::optional<Position> created = co_await m_model->create(index);
        if (!self)
            co_return;
        // A failed creation and a created table without an id both hand on 0, not null.
        const std::optional<qint64> id = created ? created->id.value_or(0) : 0;
        co_await m_state.selectPosition(id);
        if (!self)
            co_return;
        // Awaited, unlike the reloads after saving and removing, so that the grid has been loaded
        // again before selected() is emitted.
        co_await getData();
    }
    if (!self)
        co_return;
    emit selected();
    if (m_inSheet) {
        const QWidget *top = window();
        const bool closes = horeca_rules::closesSheet(m_showInputBill, AdaptiveLayoutRoute::isLarge(),
                                                      top ? top->width() : 0, m_wide);
        if (closes)
            owned_sheet::close(this);
    }
}

// Before any press there is no remembered point, and the menu opens 25 right of and below the
// page's corner.
QPoint HorecaPositions::menuPoint() const
{
    return m_tap.value_or(mapToGlobal(QPoint(25, 25)));
}

void HorecaPositions::showPopupMenu(const Position &position)
{
    // Positions count from 1 and cells from 0: position 5 is cell 4, and a missing number is taken
    // as 1, so cell 0. savePosition adds the 1 back.
    const int index = int(position.position.value_or(1)) - 1;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("positionMenu"));
    // popup() returns at once, so the menu cannot be deleted here; without this attribute each
    // long press would leave another hidden menu under the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(l10n::tr(QStringLiteral("delete")));
    remove->setObjectName(QStringLiteral("positionDelete"));
    connect(remove, &QAction::triggered, this, [this, position] {
        async::startDetached(removeItem(position), QStringLiteral("positions: remove"));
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

// With a position the form starts from its values, without one from an empty item, and the same
// distinction later decides between editing and adding. The holder is kept in a guarded pointer,
// as the sheet may be closed while the save is still running.
void HorecaPositions::groupModal(int index, std::optional<Position> position)
{
    GroupForm::Item item;
    if (position)
        item = *position;
    auto *form = new GroupForm(item, tile_cards::CardIcon::Article, l10n::tr(QStringLiteral("horecaPosName")));
    QWidget *holder = owned_sheet::page(this, form, true);
    const QPointer<QWidget> sheet(holder);
    connect(form, &GroupForm::saved, this, [this, sheet, index, position](const GroupFormResult &result) {
        async::startDetached(savePosition(sheet, result.name, result.color, index, position),
                             QStringLiteral("positions: save"));
    });
    MyModalOptions options;
    options.anchor = QStringLiteral("pozicija-računa");
    owned_sheet::open(this, holder, std::move(options), QStringLiteral("positions: form"));
}

QCoro::Task<> HorecaPositions::savePosition(QPointer<QWidget> sheet, QString name, std::optional<QString> color,
                                            int index, std::optional<Position> position)
{
    const QPointer<HorecaPositions> self(this);
    // The edit is sent as a fresh Position holding only the id, cell, name and colour, so no older
    // copy of the table's other fields travels with it. Cell 4 is sent as position 5.
    if (position) {
        Position edited;
        edited.id = position->id;
        edited.position = index + 1;
        edited.name = name;
        edited.color = color;
        // Only name, colour and cell: the open bill stays as it is stored.
        co_await m_state.updatePositionDetails(std::move(edited));
    } else {
        const bool saved = co_await m_model->add(std::move(name), std::move(color), index);
        if (!saved && self)
            toastKey(this, QStringLiteral("positionSaveFailed"));
    }
    if (!self)
        co_return;
    // The reload is started but not awaited, so the sheet does not stay open until the grid has
    // been loaded.
    async::startDetached(getData(), QStringLiteral("positions: load"));
    owned_sheet::close(sheet);
}

// Refusals are settled first, from the rules and the open bill, and end with a toast before
// anything is removed. After the removal the current table may have to be replaced, and only then
// is the grid reloaded; that also happens when the removal failed.
QCoro::Task<> HorecaPositions::removeItem(Position position)
{
    const QPointer<HorecaPositions> self(this);
    const bool current = m_state.currentPosition() && m_state.currentPosition()->id == position.id;
    std::optional<QString> refusal = horeca_rules::removalRefusal(position, m_model->defaultPreference());
    // The current table's bill may hold lines it has not stored yet.
    if (!refusal && current && !m_state.currentInvoice().items.isEmpty())
        refusal = QStringLiteral("notEmptyPosition");
    if (refusal) {
        toastKey(this, *refusal);
        co_return;
    }
    const bool removed = co_await m_model->remove(position);
    if (!self)
        co_return;
    if (!removed)
        toastKey(this, QStringLiteral("positionDeleteFailed"));
    // Compared again instead of reusing the earlier flag, since another table may have become
    // current while the removal was awaited; a table chosen in the meantime is left alone.
    if (removed && m_state.currentPosition() && m_state.currentPosition()->id == position.id) {
        // Gone at the middleware: nothing is stored into it any more.
        m_state.forgetPosition();
        co_await m_state.selectDefaultPosition();
    }
    // Choosing the default table was another wait, so the guard is needed a second time before
    // getData() uses the page.
    if (!self)
        co_return;
    async::startDetached(getData(), QStringLiteral("positions: load"));
}
