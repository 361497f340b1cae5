/*
 * Fetches the categories and shows those that match the search text. An answer goes from refresh()
 * through m_fetch to showAnswer(), which derives paths and search keys from it, and applyFilter()
 * then fills the model and the title. Typing enters at applyFilter() directly and leads to a new
 * fetch after a pause. A tap is resolved to the row or one of its buttons by the release point
 * that the event filter stored, and may open a category form, one at a time. What the form
 * composes goes through store() to the middleware, and a success is passed on through the shared
 * m_state.
 */
#include "ui/widgets/articles/categories_list.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/platform/async_utils.h"
#include "core/rules/category_rules.h"
#include "core/services/data_service.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/my_modal.h"
#include "ui/models/category_list_model.h"
#include "ui/screens/clients/catalogue_sync_dialog.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/latest_search.h"
#include "ui/widgets/articles/category_form.h"
#include "ui/widgets/articles/category_row_delegate.h"
#include "ui/widgets/articles/secondary_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kMaxWidth = 600;
constexpr int kSearchPauseMs = 300;

using Fetch = std::function<QCoro::Task<QList<Category>>()>;

// The request of this search is itself the function to call, so an empty one is a valid request
// and means the middleware. It is taken by value: the coroutine then owns the callable for as long
// as its task is awaited.
QCoro::Task<QList<Category>> fetchCategories(Fetch fetch)
{
    // Not a conditional expression: GCC 12 evaluates both awaits of one.
    if (fetch)
        co_return co_await fetch();
    co_return co_await PosMwUtils::getCategories();
}

} // namespace

CategoriesList::CategoriesList(DataService *state, Options options, QWidget *parent)
    : QWidget(parent), m_state(state), m_options(std::move(options))
{
    setObjectName(QStringLiteral("categoriesList"));
    setMaximumWidth(kMaxWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);

    auto *header = new QHBoxLayout;
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("categoriesTitle"));
    m_title->setFont(kit::font(this, 18, QFont::DemiBold));
    header->addWidget(m_title, 1);
    if (!m_options.selectOnly) {
        auto *add = new QToolButton;
        add->setObjectName(QStringLiteral("categoriesAdd"));
        add->setIcon(kit::icon(QStringLiteral("plus"), kit::primary(this), 24));
        add->setMinimumSize(44, 44);
        add->setAutoRaise(true);
        header->addWidget(add);
        // No category at all makes the form compose a top-level one, and false makes store() add
        // rather than update.
        connect(add, &QToolButton::clicked, this, [this] { openCategoryForm(std::nullopt, false); });
        auto *sync = new QToolButton;
        sync->setObjectName(QStringLiteral("categoriesSync"));
        sync->setIcon(kit::icon(QStringLiteral("sync"), kit::primary(this), 24));
        sync->setToolTip(l10n::tr(QStringLiteral("syncData")));
        sync->setMinimumSize(44, 44);
        sync->setAutoRaise(true);
        header->addWidget(sync);
        connect(sync, &QToolButton::clicked, this, [this] {
            CatalogueSyncDialog::Options options;
            options.kind = CatalogueSyncDialog::Kind::Categories;
            // The dialog holds this callback, so it goes through a guarded pointer and does
            // nothing once the list is destroyed.
            const QPointer<CategoriesList> self(this);
            options.onFailedPull = [self] {
                if (self)
                    self->refresh();
            };
            CatalogueSyncDialog::open(this, m_state, std::move(options));
        });
    }
    column->addLayout(header);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("categoriesSearch"));
    m_search->setPlaceholderText(l10n::tr(QStringLiteral("search")));
    QAction *clear = m_search->addAction(kit::icon(QStringLiteral("close"), kit::textMuted(this), 20),
                                         QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("categoriesSearchClear"));
    m_search->setMinimumHeight(44);
    column->addWidget(m_search);

    m_model = new CategoryListModel(this);
    // The delegate gets the negated flag: in picker mode it paints no buttons, and its hitAt()
    // then answers Row for every point.
    m_delegate = new CategoryRowDelegate(!m_options.selectOnly, this);
    m_rows = new QListView;
    m_rows->setObjectName(QStringLiteral("categoriesRows"));
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(m_delegate);
    // Holds because the delegate gives every row the same height; the view can then measure one
    // row instead of all.
    m_rows->setUniformItemSizes(true);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse events of an item view arrive at its viewport, so a filter on the view itself would
    // miss the releases.
    m_rows->viewport()->installEventFilter(this);
    kit::enableKineticScroll(m_rows);
    column->addWidget(m_rows, 1);

    m_fetch = std::make_unique<LatestSearch<Fetch, QList<Category>>>(
        this, &fetchCategories, [this](const QList<Category> &fetched) { showAnswer(fetched); },
        [this](const QString &message) {
            // A failure drops the previous answer as a whole, since list, keys and paths belong
            // together. It still counts as an answer, so the title shows the count of an empty
            // list instead of the dots.
            m_fetched.clear();
            m_keys.clear();
            m_paths = CategoryMap();
            m_hasAnswer = true;
            applyFilter();
            async::startDetached(failed(message), QStringLiteral("categories: failed fetch"));
        });

    // Each start() begins the pause anew: keystrokes at 0, 200 and 400 ms lead to one fetch, at
    // 700 ms.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kSearchPauseMs);
    connect(&m_debounce, &QTimer::timeout, this, &CategoriesList::refresh);
    // textEdited comes from the user's typing and not from clear() or setText(), which is why the
    // clear action below has to filter and fetch by itself.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_searchText = text;
        // What is already here is filtered at once; the middleware is asked after a pause.
        applyFilter();
        m_debounce.start();
    });
    connect(clear, &QAction::triggered, this, [this] {
        // No search at all, so the nameless show again (an emptied field still hides them).
        m_search->clear();
        m_searchText.reset();
        // A pause still running from earlier typing would bring a second fetch after the one
        // started here.
        m_debounce.stop();
        applyFilter();
        refresh();
    });
    // clicked carries the index but no position. The event filter sees the release before the view
    // does, so m_lastRelease already belongs to this tap.
    connect(m_rows, &QListView::clicked, this,
            [this](const QModelIndex &index) { tapped(index, m_lastRelease); });
    if (m_state)
        connect(m_state, &DataService::catalogueChanged, this, &CategoriesList::refresh);

    // Shows the empty list with the dots in the title until the first answer comes.
    applyFilter();
    refresh();
}

// Defined here, where LatestSearch is a complete type; the header only declares it, and the
// unique_ptr needs the whole type to delete it.
CategoriesList::~CategoriesList() = default;

QSize CategoriesList::sizeHint() const
{
    // A window 900 high gives 800, one 300 high gives 240 rather than 200, and a list that is its
    // own window takes 600.
    const QWidget *top = window();
    const int height = top && top != this ? top->height() - 100 : 600;
    return {kMaxWidth, qMax(240, height)};
}

CategoryForm *CategoriesList::openForm() const
{
    // The guarded pointer turns null when the form is deleted, so a closed and deleted form is not
    // handed out.
    return m_form;
}

bool CategoriesList::eventFilter(QObject *watched, QEvent *event)
{
    // Where the tap ended tells the row from its buttons.
    if (watched == m_rows->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_lastRelease = static_cast<QMouseEvent *>(event)->position().toPoint();
    // The release is only observed and goes on to the view, which needs it to emit clicked.
    return QWidget::eventFilter(watched, event);
}

void CategoriesList::refresh()
{
    // The search text is no part of the request: the whole list is asked for and applyFilter()
    // narrows it here.
    m_fetch->start(m_options.fetch, QStringLiteral("categories"));
}

void CategoriesList::showAnswer(const QList<Category> &fetched)
{
    m_fetched = fetched;
    // Built once per answer: a keystroke only filters.
    m_paths = Category::getMapWithPath(m_fetched);
    m_keys = category_rules::searchKeys(m_fetched);
    m_hasAnswer = true;
    applyFilter();
    Q_EMIT answered();
}

void CategoriesList::applyFilter()
{
    // The paths are those of the whole answer, not of the shown part, so a matching sub-category
    // keeps its path when its parent is filtered out.
    const QList<Category> shown = category_rules::filter(m_fetched, m_keys, m_searchText);
    m_model->setCategories(shown, m_paths);
    const QString count = m_hasAnswer ? category_rules::countText(shown.size()) : QStringLiteral("...");
    m_title->setText(l10n::tr(QStringLiteral("categories")) + QStringLiteral(" (") + count + u')');
}

QCoro::Task<> CategoriesList::failed(QString message)
{
    // The list may be destroyed while the alert is open. answered() therefore comes after the
    // await and only if the list still exists, whereas showAnswer() emits it at once.
    const QPointer<CategoriesList> self(this);
    AlertOptions options;
    options.context = this;
    options.title = l10n::tr(QStringLiteral("error"));
    co_await showAlertDialog(std::move(message), std::move(options));
    if (self)
        Q_EMIT answered();
}

void CategoriesList::tapped(const QModelIndex &index, const QPoint &point)
{
    const Category *category = m_model->categoryAt(index.row());
    if (!category)
        return;
    // Must be the same inset that the delegate's paint() applies to the item's rectangle, or the
    // buttons would react beside where they are drawn.
    const QRect rect = m_rows->visualRect(index).adjusted(4, 2, -4, -2);
    const bool offersChild = index.data(CategoryListModel::OffersChildRole).toBool();
    switch (m_delegate->hitAt(rect, point, offersChild)) {
    case CategoryRowDelegate::Hit::AddChild: {
        Category child;
        // The draft has a parent but no uuid, so the form treats it as new and places it under
        // this category.
        child.parentUuid = category->uuid;
        openCategoryForm(child, false);
        return;
    }
    case CategoryRowDelegate::Hit::Open:
        openCategoryForm(*category, true);
        return;
    case CategoryRowDelegate::Hit::Row:
        // onSelected takes over taps on the row alone; the open button leads to the form in either
        // case.
        if (m_options.onSelected)
            m_options.onSelected(*category);
        else
            openCategoryForm(*category, true);
        return;
    }
}

void CategoriesList::openCategoryForm(std::optional<Category> category, bool update)
{
    // A second tap while a form exists is ignored. m_form empties itself when the form is deleted,
    // which lets the next one open.
    if (m_form)
        return;
    auto *form = new CategoryForm(
        std::move(category), [this, update](CategoryForm *from, const Category &composed) {
            async::startDetached(store(QPointer<CategoryForm>(from), composed, update),
                                 QStringLiteral("categories: store"));
        },
        m_state);
    m_form = form;
    MyModalOptions options;
    options.anchor = QStringLiteral("kategorije");
    async::startDetached(myModal(this, form, std::move(options)), QStringLiteral("category form"));
}

QCoro::Task<> CategoriesList::store(QPointer<CategoryForm> form, Category category, bool update)
{
    const QPointer<CategoriesList> self(this);
    if (!form || form->isStoring())
        co_return;
    // Set before the first await, so a second call for the same form stops at the isStoring()
    // check above.
    form->setStoring(true);
    QString failure;
    try {
        if (update)
            co_await PosMwUtils::updateCategory(std::move(category));
        else
            co_await PosMwUtils::addCategory(std::move(category));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The form can be closed while the middleware works, so it is checked again before it is
    // touched.
    if (!form)
        co_return;
    form->setStoring(false);
    // After a failure the form stays open with its fields and an enabled confirm button, so the
    // user can try again.
    if (!failure.isEmpty()) {
        AlertOptions options;
        options.context = form;
        options.title = l10n::tr(QStringLiteral("error"));
        co_await showAlertDialog(std::move(failure), std::move(options));
        co_return;
    }
    // m_state is a member of the list, so the list has to be alive before it is read.
    if (self && m_state)
        m_state->updateClients();
    secondary_page::close(form);
}
