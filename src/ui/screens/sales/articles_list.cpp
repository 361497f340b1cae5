/*
 * Shows the article list with its search field, sort buttons and category choice, and acts on a
 * tapped row according to the mode. A change of text, sort, category or catalogue leads to
 * search(), which builds a request from the current fields; the runner's signal then brings the
 * rows to showAnswer() or the error to showFailure(). While the list is hidden a search is only
 * noted, and showEvent() makes up for it. Each answer also starts a reload of the categories, and
 * in the picker a lookup of parent names. These coroutines can outlast the widget, so they check a
 * QPointer after waiting.
 */
#include "ui/screens/sales/articles_list.h"

#include "ui/dialogs/owned_sheet.h"
#include "ui/widgets/articles/categories_list.h"

#include "core/localization/localization.h"
#include "core/middleware/catalogue_lookups.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/services/data_service.h"
#include "core/platform/async_utils.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/screens/clients/catalogue_sync_dialog.h"
#include "ui/widgets/articles/article_form.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/models/article_list_model.h"
#include "ui/screens/sales/article_row_delegate.h"
#include "core/services/article_sale.h"
#include "ui/utils/article_image_provider.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScroller>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    // Without focus of its own, a tapped button leaves the cursor in the search field, and the
    // focus handling in eventFilter() is not set off.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// A select callback makes the list a picker even when forSale is set. The initialisers of m_mode
// and m_runner read m_options, so it must stay declared before them in the class. The state is
// used at once and must not be null.
ArticlesList::ArticlesList(DataService *state, Options options, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_options(std::move(options))
    , m_mode(m_options.onSelect ? article_search::Mode::Picker
                                : (m_options.forSale ? article_search::Mode::Sale : article_search::Mode::Catalogue))
    , m_runner(new article_search::Runner(m_options.search, this))
    , m_model(new ArticleListModel(this))
    , m_delegate(new ArticleRowDelegate(this))
{
    setObjectName(QStringLiteral("articlesList"));
    // The orders have to be read before the sort buttons are refreshed and the first search is
    // built, both at the end of this constructor.
    m_orders = article_search::readOrders(m_state->prefs());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *searchRow = new QHBoxLayout;
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("articleSearchField"));
    m_searchField->setPlaceholderText(l10n::tr(QStringLiteral("search")));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->addAction(kit::icon(QStringLiteral("search"), theme::iconColor(), 20), QLineEdit::LeadingPosition);
    m_searchField->setMinimumHeight(theme::kTouchTarget);
    m_searchField->installEventFilter(this);
    m_sortByNumber = toolButton(QStringLiteral("sortByNumber"), QStringLiteral("123"), this);
    m_sortByName = toolButton(QStringLiteral("sortByName"), QStringLiteral("A–Z"), this);
    searchRow->addWidget(m_searchField, 1);
    searchRow->addWidget(m_sortByNumber);
    searchRow->addWidget(m_sortByName);
    column->addLayout(searchRow);

    auto *headerRow = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("articleCount"));
    m_categoryLabel = new QLabel(this);
    m_categoryLabel->setObjectName(QStringLiteral("categoryPath"));
    m_categoryLabel->setMaximumWidth(200);
    QPalette primaryText = m_categoryLabel->palette();
    primaryText.setColor(QPalette::WindowText, theme::primary());
    m_categoryLabel->setPalette(primaryText);
    QFont small = m_categoryLabel->font();
    small.setPixelSize(12);
    m_categoryLabel->setFont(small);
    m_chooseCategory = toolButton(QStringLiteral("chooseCategory"), QStringLiteral("☰"), this);
    m_chooseCategory->setToolTip(l10n::tr(QStringLiteral("selectCategoryTitle")));
    m_clearCategory = toolButton(QStringLiteral("clearCategory"), QString(), this);
    m_clearCategory->setIcon(kit::icon(QStringLiteral("close"), theme::primary(), 20));
    m_add = toolButton(QStringLiteral("addArticle"), QString(), this);
    m_add->setIcon(kit::icon(QStringLiteral("plus"), theme::primary(), 22));
    headerRow->addWidget(m_count);
    headerRow->addStretch(1);
    headerRow->addWidget(m_categoryLabel);
    headerRow->addWidget(m_chooseCategory);
    headerRow->addWidget(m_clearCategory);
    headerRow->addWidget(m_add);
    // The test is on forSale and not on the mode, so a picker opened without forSale has the sync
    // button too.
    if (!m_options.forSale) {
        m_sync = toolButton(QStringLiteral("articleSync"), QString(), this);
        m_sync->setIcon(kit::icon(QStringLiteral("sync"), theme::primary(), 22));
        m_sync->setToolTip(l10n::tr(QStringLiteral("syncData")));
        headerRow->addWidget(m_sync);
        connect(m_sync, &QToolButton::clicked, this, [this] {
            CatalogueSyncDialog::Options sync;
            sync.kind = CatalogueSyncDialog::Kind::Articles;
            CatalogueSyncDialog::open(this, m_state, std::move(sync));
        });
    }
    column->addLayout(headerRow);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("articleRows"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    // Holds only because the delegate gives each row the same height; rows of differing height
    // would be laid out wrongly.
    m_view->setUniformItemSizes(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are never selected: a tap works through the pressed and clicked signals below.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->viewport()->setAutoFillBackground(false);
    QScroller::grabGesture(m_view->viewport(), QScroller::LeftMouseButtonGesture);
    // These properties are a copy and need setting back on the scroller. With both overshoot
    // policies off, the list stops at its ends.
    QScrollerProperties props = QScroller::scroller(m_view->viewport())->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    QScroller::scroller(m_view->viewport())->setScrollerProperties(props);
    m_delegate->setShowArrow(!m_options.forSale);
    column->addWidget(m_view, 1);
    m_noData = new QLabel(l10n::tr(QStringLiteral("noData")), this);
    m_noData->setObjectName(QStringLiteral("articleNoData"));
    m_noData->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noData->setMinimumHeight(ArticleRowDelegate::kRowHeight);
    m_noData->hide();
    column->addWidget(m_noData, 1);

    // Clearing the field also changes its text, so the clear button starts a search as typing
    // does.
    connect(m_searchField, &QLineEdit::textChanged, this, [this] { search(); });
    connect(m_sortByNumber, &QToolButton::clicked, this, [this] {
        // The new order is stored before searching, so a list created later starts with the same
        // sort.
        m_orders = article_search::sortByNumber(m_orders);
        article_search::storeOrders(m_state->prefs(), m_orders);
        refreshSortButtons();
        search();
    });
    connect(m_sortByName, &QToolButton::clicked, this, [this] {
        m_orders = article_search::sortByName(m_orders);
        article_search::storeOrders(m_state->prefs(), m_orders);
        refreshSortButtons();
        search();
    });
    connect(m_chooseCategory, &QToolButton::clicked, this,
            [this] { chooseCategory(); });
    connect(m_clearCategory, &QToolButton::clicked, this, [this] { selectCategory(QString()); });
    connect(m_add, &QToolButton::clicked, this, &ArticlesList::addArticle);
    // A tap beside the search field ends its typing (and gives the keypad its keys back).
    connect(m_view, &QListView::pressed, m_searchField, [this] { m_searchField->clearFocus(); });
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The row answers a moment after the tap, as the kit's rows do.
        const QPersistentModelIndex row(index);
        QTimer::singleShot(100, this, [this, row] {
            if (row.isValid())
                tapped(row);
        });
    });
    connect(m_runner, &article_search::Runner::answered, this, &ArticlesList::showAnswer);
    connect(m_runner, &article_search::Runner::failed, this, &ArticlesList::showFailure);
    // Completes the delegate's request for a missing picture: once the cache reports a change, the
    // visible rows are painted again and find it.
    connect(ArticleImageCache::instance(), &ArticleImageCache::imageChanged, m_view->viewport(),
            qOverload<>(&QWidget::update));
    // A line on the bill changes no row: only a changed catalogue is searched again.
    connect(m_state, &DataService::catalogueChanged, this, &ArticlesList::search);

    // The category controls stay hidden until loadCategories() has found something to choose from.
    m_categoryLabel->hide();
    m_chooseCategory->hide();
    m_clearCategory->hide();
    refreshSortButtons();
    refreshHeader();
    // A list not yet shown only marks this search as pending; the request goes out from
    // showEvent().
    search();
    async::startDetached(loadCategories(), QStringLiteral("Article categories"));
}

void ArticlesList::addArticle()
{
    // Without a save callback the form opens as a route of its own. With one it opens in a modal
    // that hands the saved article to the caller.
    if (!m_options.onArticleSaved) {
        AdaptiveLayoutRoute::pushNamed(this, QStringLiteral("articleForm"), {{QStringLiteral("title"), QString()}});
        return;
    }
    // A sheet also on a large window: the sale goes on with the saved article.
    ArticleForm::Options form;
    form.onSaved = m_options.onArticleSaved;
    auto *page = new ArticleForm(m_state, std::move(form));
    MyModalOptions options;
    options.asModalOnLarge = true;
    async::startDetached(myModal(this, page, std::move(options)), QStringLiteral("New article"));
}

QSize ArticlesList::sizeHint() const
{
    return {400, 500};
}

void ArticlesList::search()
{
    // A list in a tab that is not shown asks again when it is shown.
    if (!isVisible()) {
        m_searchPending = true;
        return;
    }
    m_searchPending = false;
    // Read again for each search, so a changed setting reaches the rows without the list being
    // rebuilt.
    m_delegate->setShowQuantity(m_state->showQuantityOnArticleCard());
    m_runner->start(article_search::buildRequest(m_mode, m_searchField->text(), m_orders, m_categoryUuid));
}

void ArticlesList::selectCategory(const QString &uuid)
{
    m_categoryUuid = uuid;
    // A uuid that is not among the offered categories still filters the search; only its path
    // stays empty and the label hidden.
    const Category *category = uuid.isEmpty() ? nullptr : m_categories.find(uuid);
    m_categoryPath = category ? category->path.value_or(QString()) : QString();
    refreshHeader();
    search();
}

void ArticlesList::showAnswer(const QList<Article> &answer)
{
    // The filter takes the text and category as they are now, not as they were when the request
    // was built.
    const QList<Article> rows
        = article_search::shownRows(m_mode, answer, m_searchField->text(), m_categoryUuid);
    // Both counts are needed: the size of the whole answer decides on "500+", the filtered size is
    // the number shown otherwise.
    m_answered = int(answer.size());
    m_rowsShown = int(rows.size());
    m_model->setArticles(rows);
    const bool empty = rows.isEmpty();
    m_view->setVisible(!empty);
    m_noData->setVisible(empty);
    refreshHeader();
    // Raised for every answer, even one that loads no names, so a lookup still running for earlier
    // rows is recognised as outdated.
    const int generation = ++m_parentGeneration;
    // Outside the picker shownRows() has already removed the variants, so no row there has a
    // parent to name.
    if (m_mode == article_search::Mode::Picker) {
        bool anyVariant = false;
        for (const Article &a : rows)
            anyVariant = anyVariant || a.parentUuid.has_value();
        if (anyVariant)
            async::startDetached(loadParentNames(rows, generation), QStringLiteral("Parent names"));
    }
    async::startDetached(loadCategories(), QStringLiteral("Article categories"));
    Q_EMIT rowsShown();
}

// The rows are taken by value because the coroutine goes on after showAnswer() has returned and
// its list is gone.
QCoro::Task<> ArticlesList::loadParentNames(QList<Article> rows, int generation)
{
    QPointer<ArticlesList> self(this);
    QHash<QString, QString> names;
    try {
        names = co_await ArticleLookup::getParentNames(rows);
    } catch (const std::exception &error) {
        qWarning("Parent names: %s", error.what());
    }
    // The widget is tested first, since reading m_parentGeneration needs it alive. If a second
    // answer arrives during the wait, generation 1 no longer equals 2 and the old names are
    // dropped. After a failed lookup the model receives an empty map.
    if (!self || generation != m_parentGeneration)
        co_return;
    m_model->setParentNames(names);
}

void ArticlesList::showFailure(const QString &message)
{
    // Setting the count to 0 makes the header read "(0)"; left unset after a failed first search
    // it would go on showing "...".
    m_answered = 0;
    m_rowsShown = 0;
    m_model->setArticles({});
    m_view->hide();
    m_noData->show();
    refreshHeader();
    AlertOptions options;
    options.context = this;
    options.title = l10n::tr(QStringLiteral("error"));
    async::startDetached(showAlertDialog(message, options), QStringLiteral("Search failure"));
    // Sent after a failure as well, so a listener learns that the search has ended either way.
    Q_EMIT rowsShown();
}

void ArticlesList::refreshHeader()
{
    m_count->setText(l10n::tr(QStringLiteral("articles")) + QStringLiteral(" (")
                     + article_search::countText(m_rowsShown, m_answered) + u')');
    // Categories count as offered only after a successful load that left at least one of them.
    const bool offered = m_categoriesLoaded && m_categories.size() > 0;
    m_categoryLabel->setVisible(offered && !m_categoryPath.isEmpty());
    // Eliding on the left keeps the end of a long path, where the category itself stands.
    m_categoryLabel->setText(
        m_categoryLabel->fontMetrics().elidedText(m_categoryPath, Qt::ElideLeft, m_categoryLabel->maximumWidth()));
    // The two buttons exclude each other: choosing shows while no category is set, clearing while
    // one is.
    m_chooseCategory->setVisible(offered && m_categoryUuid.isEmpty());
    m_clearCategory->setVisible(offered && !m_categoryUuid.isEmpty());
}

void ArticlesList::refreshSortButtons()
{
    const bool name = article_search::byName(m_orders);
    const bool down = article_search::descending(m_orders);
    // Only the leading column can show its reversed text. With the number descending the buttons
    // read "321" and "A–Z"; with the name descending, "123" and "Z–A".
    m_sortByNumber->setText(!name && down ? QStringLiteral("321") : QStringLiteral("123"));
    m_sortByName->setText(name && down ? QStringLiteral("Z–A") : QStringLiteral("A–Z"));
    QPalette on = m_sortByName->palette();
    on.setColor(QPalette::ButtonText, theme::primary());
    QPalette off = m_sortByName->palette();
    off.setColor(QPalette::ButtonText, theme::onSurface());
    m_sortByName->setPalette(name ? on : off);
    m_sortByNumber->setPalette(name ? off : on);
    m_sortByName->setProperty("highlighted", name);
    m_sortByNumber->setProperty("highlighted", !name);
}

// Runs at construction and again after each answer, so the categories follow the catalogue. A
// result replaces the earlier map as a whole.
QCoro::Task<> ArticlesList::loadCategories()
{
    // Taken before the first co_await, as the widget may be deleted while the categories are on
    // their way; no member may be touched after the wait until this is checked.
    QPointer<ArticlesList> self(this);
    QList<Category> list;
    try {
        // Not a conditional expression: GCC 12 evaluates both awaits of one.
        if (m_options.categories)
            list = co_await m_options.categories();
        else
            list = co_await PosMwUtils::getCategories();
    } catch (const std::exception &) {
        co_return; // not reported: the controls stay as they were
    }
    if (!self)
        co_return;
    CategoryMap offered;
    for (const Category &c : Category::getMapWithPath(list).values) {
        // A category counted as having 0 articles is left out. One without a count is taken as 1
        // and stays, as its contents are unknown.
        if (c.uuid && c.articlesCount.value_or(1) != 0)
            offered.insert(*c.uuid, c);
    }
    m_categories = offered;
    m_categoriesLoaded = true;
    // With nothing left to offer, the clear button would be hidden while the filter stayed on, so
    // the selection is dropped here. This cannot loop: the search it starts reloads the
    // categories, but by then the uuid is empty.
    if (m_categories.size() == 0 && !m_categoryUuid.isEmpty()) {
        selectCategory(QString());
        co_return;
    }
    // Picks up a renamed or moved category. A selected one that is no longer offered keeps its
    // earlier path.
    if (const Category *selected = m_categories.find(m_categoryUuid))
        m_categoryPath = selected->path.value_or(QString());
    // Built from the full list and not from the offered map, so rows can show the path of a
    // category that cannot be chosen.
    QHash<QString, QString> paths;
    for (const Category &c : Category::getMapWithPath(list).values) {
        if (c.uuid)
            paths.insert(*c.uuid, c.path.value_or(QString()));
    }
    m_model->setCategoryPaths(paths);
    refreshHeader();
}

void ArticlesList::chooseCategory()
{
    // The callback is made before the picker exists, so it shares this holder, which is filled
    // once the picker is created. The inner QPointer turns null if the sheet is deleted first.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    CategoriesList::Options options;
    options.selectOnly = true;
    options.onSelected = [this, sheet](const Category &category) {
        selectCategory(category.uuid.value_or(QString()));
        owned_sheet::close(*sheet);
    };
    auto *picker = new CategoriesList(m_state, std::move(options));
    // A window 700 px high gives a picker of at least 620 px; below 280 px the minimum stays at
    // 200.
    picker->setMinimumHeight(std::max(200, window()->height() - 80));
    *sheet = picker;
    MyModalOptions modal;
    modal.anchor = QStringLiteral("kategorije");
    owned_sheet::open(this, picker, std::move(modal), QStringLiteral("Category choice"));
}

void ArticlesList::tapped(const QModelIndex &index)
{
    // The pointer leads into the model's rows and is good only until they are replaced, so it is
    // used at once and not kept.
    const Article *article = m_model->articleAt(index.row());
    if (!article)
        return;
    switch (m_mode) {
    case article_search::Mode::Picker:
        // Picker mode is set only when onSelect is given, so the call needs no test for an empty
        // function.
        m_options.onSelect(*article);
        return;
    case article_search::Mode::Sale:
        async::startDetached(addToBill(*article), QStringLiteral("Article from the list"));
        return;
    case article_search::Mode::Catalogue:
        AdaptiveLayoutRoute::pushNamed(this, QStringLiteral("articleForm"),
                                       {{QStringLiteral("title"), QString()},
                                        {QStringLiteral("article"), QVariant::fromValue(*article)}});
        return;
    }
}

// Takes its own copy of the article: the sale can wait while a new answer replaces the model's
// rows.
QCoro::Task<> ArticlesList::addToBill(Article article)
{
    // The variant choice, then the line with the keypad's pending values.
    article_sale::SaleEntry entry;
    entry.source = article_sale::SaleSource::List;
    QCoro::Task<std::optional<article_sale::AddResult>> selling
        = article_sale::sellResolved(this, std::move(article), entry);
    co_await std::move(selling);
}

// Reached by presses on the list's free areas; those on rows go to the view, whose pressed signal
// clears the focus in the same way.
void ArticlesList::mousePressEvent(QMouseEvent *event)
{
    m_searchField->clearFocus();
    QWidget::mousePressEvent(event);
}

void ArticlesList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks a widget visible before it sends the show event, so search() gets past its own
    // visibility test here.
    if (m_searchPending)
        search();
}

// Watches focus changes without consuming them: the base class's result is returned, so the search
// field still handles its events.
bool ArticlesList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchField) {
        // While the search field is typed into, the keypad leaves the focus to it.
        if (event->type() == QEvent::FocusIn)
            m_state->setLegacyInputFocus(false);
        else if (event->type() == QEvent::FocusOut)
            m_state->setLegacyInputFocus(true);
    }
    return QWidget::eventFilter(watched, event);
}
