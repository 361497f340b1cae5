/*
 * The toolbar holds two rows and shows one at a time: the view row with its buttons, or the edit
 * row with the slider. setEditing() swaps them and writes editMode, from which the next toolbar
 * starts. Slider moves, mode changes and side-panel clicks go out through the callbacks in
 * m_options, while the names button writes a preference. For the category tiles,
 * showAutoAddDialog() counts first and then opens a dialog whose actions close it and start
 * addCategories() or deleteAllCategories(). Both report by toast and call onRefresh after success.
 */
#include "ui/widgets/primitives/shortcut_size_slider.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/platform/async_utils.h"
#include "core/middleware/category_tiles.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/populate_category_dialog.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/toasts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {
// The slider runs in hundredths, so it moves without visible steps.
constexpr int kSliderScale = 100;
constexpr int kIcon = 24;
constexpr int kMaxSliderWidth = 250;
constexpr int kSliderReserve = 90;

QToolButton *iconButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIcon, kIcon));
    // 12 pixels above and below the icon.
    button->setMinimumSize(kit::kMinTouch, kIcon + 24);
    return button;
}

// Null while there is no data service; callers must check.
Preferences *prefs()
{
    DataService *data = DataService::instance();
    return data ? data->prefs() : nullptr;
}

// Without a store this gives the preference's value for an absent entry, so the icon can still be
// drawn.
bool namesShown()
{
    const Preferences *store = prefs();
    return store ? pref::kShowArticleNameOnImage.value(*store) : pref::kShowArticleNameOnImage.absent();
}
} // namespace

ShortcutSizeSlider::ShortcutSizeSlider(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_editing(editMode)
    , m_value(m_options.size)
{
    setObjectName(QStringLiteral("shortcutSizeSlider"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The leading widget is reparented and takes the free width. Without one a stretch does, which
    // keeps the rows at the right edge in both cases.
    if (m_options.leading) {
        m_options.leading->setParent(this);
        row->addWidget(m_options.leading, 1);
    } else {
        row->addStretch(1);
    }

    m_editRow = new QWidget(this);
    auto *editLine = new QHBoxLayout(m_editRow);
    editLine->setContentsMargins(0, 0, 0, 0);
    editLine->setSpacing(4);
    auto *small = new QLabel(m_editRow);
    small->setPixmap(kit::iconPixmap(QStringLiteral("grid_view"), kit::textMuted(this), 16, devicePixelRatioF()));
    editLine->addWidget(small);
    m_slider = new QSlider(Qt::Horizontal, m_editRow);
    m_slider->setObjectName(QStringLiteral("tileSizeSlider"));
    // Sizes of 75 to 160 become a slider range of 7500 to 16000. A single step is then one whole
    // unit of size and a page step ten.
    m_slider->setRange(int(std::lround(m_options.minSize * kSliderScale)),
                       int(std::lround(m_options.maxSize * kSliderScale)));
    m_slider->setSingleStep(kSliderScale);
    m_slider->setPageStep(10 * kSliderScale);
    // Set before valueChanged is connected, so building the toolbar reports no size to the owner.
    m_slider->setValue(int(std::lround(m_value * kSliderScale)));
    m_slider->setMinimumHeight(kit::kMinTouch);
    m_slider->setFixedWidth(sliderWidthFor(m_options.availableWidth));
    editLine->addWidget(m_slider);
    m_valueLabel = new QLabel(m_editRow);
    m_valueLabel->setObjectName(QStringLiteral("tileSizeValue"));
    m_valueLabel->setMinimumWidth(32);
    editLine->addWidget(m_valueLabel);
    auto *large = new QLabel(m_editRow);
    large->setPixmap(kit::iconPixmap(QStringLiteral("grid_view"), kit::textMuted(this), kIcon, devicePixelRatioF()));
    editLine->addWidget(large);
    QToolButton *confirm = iconButton(m_editRow, QStringLiteral("tileSizeConfirm"));
    confirm->setIcon(kit::icon(QStringLiteral("check"), palette().color(QPalette::WindowText), kIcon));
    editLine->addWidget(confirm);
    row->addWidget(m_editRow);

    m_viewRow = new QWidget(this);
    auto *viewLine = new QHBoxLayout(m_viewRow);
    viewLine->setContentsMargins(0, 0, 0, 0);
    viewLine->setSpacing(0);
    const QColor ink = palette().color(QPalette::WindowText);
    QToolButton *edit = iconButton(m_viewRow, QStringLiteral("tileEditButton"));
    edit->setIcon(kit::icon(QStringLiteral("edit"), ink, kIcon));
    viewLine->addWidget(edit);
    if (m_options.showCategoriesButton) {
        QToolButton *categories = iconButton(m_viewRow, QStringLiteral("categoryTilesButton"));
        categories->setIcon(kit::icon(QStringLiteral("account_tree"), ink, kIcon));
        viewLine->addWidget(categories);
        connect(categories, &QToolButton::clicked, this, [this] {
            async::startDetached(showAutoAddDialog(), QStringLiteral("categoryTiles"));
        });
    }
    m_names = iconButton(m_viewRow, QStringLiteral("articleNamesButton"));
    viewLine->addWidget(m_names);
    // m_sidePanel stays null without the callback, and refreshButtons() relies on that.
    if (m_options.onSidePanelToggle) {
        m_sidePanel = iconButton(m_viewRow, QStringLiteral("sidePanelButton"));
        viewLine->addWidget(m_sidePanel);
        connect(m_sidePanel, &QToolButton::clicked, this, [this] {
            // Passes the wanted state and leaves the stored one alone; the icon changes when the
            // owner calls setSidePanelShown().
            m_options.onSidePanelToggle(!m_options.sidePanelShown);
        });
    }
    row->addWidget(m_viewRow);

    connect(m_slider, &QSlider::valueChanged, this, [this](int raw) {
        const double value = double(raw) / kSliderScale;
        // The owner is told before m_value changes, so sliderValue() still gives the previous size
        // inside the callback. A raw 12345 is reported as 123.45 and shown as 123.
        if (m_options.onSizeChanged)
            m_options.onSizeChanged(value);
        m_value = value;
        m_valueLabel->setText(QString::number(std::lround(value)));
    });
    connect(edit, &QToolButton::clicked, this, [this] { setEditing(true); });
    connect(confirm, &QToolButton::clicked, this, [this] { setEditing(false); });
    connect(m_names, &QToolButton::clicked, this, &ShortcutSizeSlider::toggleNames);

    m_valueLabel->setText(QString::number(std::lround(m_value)));
    m_editRow->setVisible(m_editing);
    m_viewRow->setVisible(!m_editing);
    refreshButtons();
}

int ShortcutSizeSlider::sliderWidthFor(double availableWidth)
{
    // A width of 200 gives 110, 340 or more gives 250, and 50 gives 0 because a negative width is
    // cut off.
    return qMax(0, int(std::min(availableWidth - kSliderReserve, double(kMaxSliderWidth))));
}

void ShortcutSizeSlider::setAvailableWidth(double width)
{
    m_options.availableWidth = width;
    m_slider->setFixedWidth(sliderWidthFor(width));
}

void ShortcutSizeSlider::setSidePanelShown(bool shown)
{
    m_options.sidePanelShown = shown;
    refreshButtons();
}

void ShortcutSizeSlider::setEditing(bool on)
{
    m_editing = on;
    // Toolbars built later start in this mode; those already shown keep their own m_editing.
    editMode = on;
    m_editRow->setVisible(on);
    m_viewRow->setVisible(!on);
    // Called last, so the owner finds the flag and the rows already switched.
    if (m_options.onEditModeChanged)
        m_options.onEditModeChanged(on);
}

void ShortcutSizeSlider::refreshButtons()
{
    const QColor ink = palette().color(QPalette::WindowText);
    m_names->setIcon(kit::icon(QStringLiteral("text_fields"), namesShown() ? kit::primary(this) : ink, kIcon));
    // The property carries the same on or off state as the icon's colour.
    m_names->setProperty("active", namesShown());
    if (m_sidePanel) {
        m_sidePanel->setIcon(kit::icon(QStringLiteral("view_sidebar"),
                                       m_options.sidePanelShown ? kit::primary(this) : ink, kIcon));
        m_sidePanel->setProperty("active", m_options.sidePanelShown);
    }
}

void ShortcutSizeSlider::toggleNames()
{
    Preferences *store = prefs();
    // A missing store and a failed write end alike: a toast, no refresh and an unchanged icon.
    if (!store || !pref::kShowArticleNameOnImage.set(*store, !namesShown())) {
        showToast(l10n::tr(QStringLiteral("preferenceNotSaved")), {.context = this});
        return;
    }
    // Must follow the write, because the icon is drawn from the stored preference.
    refreshButtons();
    if (m_options.onRefresh)
        m_options.onRefresh();
}

QCoro::Task<> ShortcutSizeSlider::showAutoAddDialog()
{
    if (m_dialogOpen)
        co_return;
    // Set before the first co_await, since a second click can arrive while the counts are being
    // read.
    m_dialogOpen = true;
    // The toolbar can be destroyed while the coroutine is suspended, so self is checked after each
    // wait before a member is touched.
    QPointer<ShortcutSizeSlider> self(this);
    // No guard: a middleware error leaves the dialog closed and reaches the error capture.
    category_tiles::Counts counts;
    try {
        counts = co_await category_tiles::countCategories();
    } catch (...) {
        // Without this reset a failed count would block the dialog for the rest of the toolbar's
        // life.
        if (self)
            self->m_dialogOpen = false;
        throw;
    }
    if (!self)
        co_return;
    // The actions are arguments of the dialog's constructor and so exist before it does. They
    // share this pointer, which is filled once the dialog is built; the QPointer inside turns null
    // when the dialog is deleted.
    auto dialog = std::make_shared<QPointer<PopulateCategoryDialog>>();
    // Each action closes the dialog first, then runs on its own.
    auto run = [self, dialog](auto operation) {
        return [self, dialog, operation] {
            if (*dialog)
                (*dialog)->accept();
            // Started detached, so the operation does not hold up this coroutine, which is waiting
            // for the dialog to close.
            if (self)
                async::startDetached(operation(self.data()), QStringLiteral("categoryTiles"));
        };
    };
    std::function<void()> addMissing;
    // With 10 categories and 3 missing, both optional actions are offered. With 0 missing there is
    // nothing to add, and with all 10 missing there is nothing to delete; the dialog then gets an
    // empty function.
    if (counts.missing > 0)
        addMissing = run([](ShortcutSizeSlider *s) { return s->addCategories(true); });
    std::function<void()> deleteAll;
    if (counts.missing != counts.all)
        deleteAll = run([](ShortcutSizeSlider *s) { return s->deleteAllCategories(); });
    *dialog = new PopulateCategoryDialog(counts.all, counts.missing,
                                         run([](ShortcutSizeSlider *s) { return s->addCategories(false); }),
                                         std::move(addMissing), std::move(deleteAll));
    co_await kit::openDialog(this, *dialog);
    // Cleared after the dialog has closed, which lets the next click open a new one.
    if (self)
        self->m_dialogOpen = false;
}

QCoro::Task<> ShortcutSizeSlider::addCategories(bool onlyMissing)
{
    QPointer<ShortcutSizeSlider> self(this);
    // Copied before the wait, because m_options is destroyed with the toolbar. The owner's refresh
    // can then still run when the toolbar is gone.
    const std::function<void()> onRefresh = m_options.onRefresh;
    qsizetype count = 0;
    try {
        count = co_await category_tiles::addCategoryTiles(onlyMissing);
    } catch (...) {
        // The error ends here as a toast and is not passed on; onRefresh is skipped.
        if (self)
            showToast(l10n::tr(QStringLiteral("errorAddingCategories")),
                      {.context = self.data(), .type = ToastType::Error});
        co_return;
    }
    if (self)
        showToast(l10n::tr(onlyMissing ? QStringLiteral("missingCategoriesAdded")
                                       : QStringLiteral("categoriesAdded"),
                           {{QStringLiteral("count"), QString::number(count)}}),
                  {.context = self.data(), .type = ToastType::Success});
    // Outside the check on self on purpose: the tiles have changed even if this toolbar no longer
    // exists.
    if (onRefresh)
        onRefresh();
}

QCoro::Task<> ShortcutSizeSlider::deleteAllCategories()
{
    QPointer<ShortcutSizeSlider> self(this);
    const std::function<void()> onRefresh = m_options.onRefresh;
    YesNoDialog::Options question;
    question.text = l10n::tr(QStringLiteral("confirmDeleteAllCategories"));
    const int answer = co_await kit::openDialog(this, new YesNoDialog(std::move(question)));
    // Nothing has been deleted up to here, so any answer but Accepted, or a toolbar destroyed
    // during the question, leaves the tiles as they are.
    if (!self || answer != QDialog::Accepted)
        co_return;
    qsizetype deleted = 0;
    try {
        deleted = co_await category_tiles::deleteCategoryTiles();
    } catch (...) {
        if (self)
            showToast(l10n::tr(QStringLiteral("errorDeletingCategories")),
                      {.context = self.data(), .type = ToastType::Error});
        co_return;
    }
    if (self)
        showToast(l10n::tr(QStringLiteral("categoriesDeleted"),
                           {{QStringLiteral("count"), QString::number(deleted)}}),
                  {.context = self.data(), .type = ToastType::Success});
    // Reached after a successful deletion, also when the count is 0; a failure has returned above.
    if (onRefresh)
        onRefresh();
}
