/*
 * Registers the catalogue's screens as factories and opens its two modal editors. A factory builds
 * a new widget at each call and takes what it shows from the route arguments. The article list's
 * page reaches the editors through its two bar buttons, with the page itself as the context they
 * open over. The data service is captured as a plain pointer, so it has to outlive the registered
 * factories.
 */
#include "ui/screens/articles/article_screens.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/my_modal.h"
#include "ui/models/article_list_model.h"
#include "ui/screens/sales/articles_list.h"
#include "ui/screens/screen_factories.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/articles/article_form.h"
#include "ui/widgets/articles/categories_list.h"
#include "ui/widgets/articles/stock_editor.h"
#include "ui/widgets/shell/app_bar_page.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::optional<Article> articleArgument(const QVariantMap &arguments, const QString &key)
{
    const QVariant value = arguments.value(key);
    // A missing key gives an invalid variant, which cannot be converted either, so absent and
    // wrongly typed arguments both end as no article.
    if (!value.canConvert<Article>())
        return std::nullopt;
    return value.value<Article>();
}

// The form is made without a parent; whoever receives it has to place it in a layout or give it an
// owner. Both the framed page and the pane use it, so they read the same arguments.
ArticleForm *bareForm(DataService *state, const ScreenArgs &args)
{
    ArticleForm::Options options;
    options.article = articleArgument(args.routeArguments, QStringLiteral("article"));
    options.parentArticle = articleArgument(args.routeArguments, QStringLiteral("parentArticle"));
    return new ArticleForm(state, std::move(options));
}

QToolButton *action(const QString &name, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(kit::icon(icon, theme::primary(), 24));
    button->setToolTip(tip);
    // At least 44 by 44, so the 24 pixel icon is easy to hit with a finger.
    button->setMinimumSize(44, 44);
    button->setAutoRaise(true);
    return button;
}

} // namespace

void registerArticleScreens(ScreenCatalog &catalog, DataService *state)
{
    catalog.add(screens::kArticles, [state](const ScreenArgs &) -> QWidget * {
        auto *list = new ArticlesList(state, {});
        // The buttons come before the page because the page takes them in its bar; their actions
        // are connected after it, since they need the finished page as context.
        QWidget *categories = action(QStringLiteral("articlesCategories"), QStringLiteral("account_tree"),
                                     l10n::tr(QStringLiteral("categories")));
        QWidget *stock = action(QStringLiteral("articlesStock"), QStringLiteral("grid_view"),
                                l10n::tr(QStringLiteral("setQuantity")));
        // Centred and at most 600 wide, with a margin from the window's edges.
        auto *body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(10, 6, 10, 6);
        list->setMaximumWidth(600);
        row->addWidget(list);
        QWidget *shown = app_bar_page::page(l10n::tr(QStringLiteral("articles")), body, {categories, stock});
        // With the page as the connection's context, the link goes when the page does and the
        // lambda cannot run with a dangling page. The cast holds because action() returns a
        // QToolButton.
        QObject::connect(static_cast<QToolButton *>(categories), &QToolButton::clicked, shown,
                         [shown, state] { articles_menu::openCategories(shown, state); });
        auto *modes = new QMenu(shown);
        // Each entry captures its own mode by value, so the entries stay independent after the
        // loop has ended. The menu is a child of the page and is deleted with it.
        for (const stock_rules::Mode mode : {stock_rules::Mode::Add, stock_rules::Mode::Sub, stock_rules::Mode::Set}) {
            QAction *entry = modes->addAction(l10n::tr(stock_rules::titleKey(mode)));
            entry->setObjectName(stock_rules::titleKey(mode));
            QObject::connect(entry, &QAction::triggered, shown,
                             [shown, state, mode] { articles_menu::openStockEditor(shown, state, mode); });
        }
        auto *stockButton = static_cast<QToolButton *>(stock);
        stockButton->setMenu(modes);
        // The button has no click action of its own: a press opens the menu at once.
        stockButton->setPopupMode(QToolButton::InstantPopup);
        return shown;
    });
    catalog.add(screens::kArticleEdit, [state](const ScreenArgs &args) -> QWidget * {
        // A route without a title gives an empty one in the bar.
        return app_bar_page::page(args.routeArguments.value(QStringLiteral("title")).toString(),
                                  app_bar_page::scrolledCentred(bareForm(state, args)));
    });
    catalog.add(screens::kArticleForm, [state](const ScreenArgs &args) -> QWidget * {
        return bareForm(state, args);
    });
}

namespace articles_menu {

void openCategories(QWidget *context, DataService *state)
{
    auto *list = new CategoriesList(state, {});
    MyModalOptions options;
    options.anchor = QStringLiteral("kategorije");
    options.isScrollable = false;
    // The sheet runs on by itself and this function returns at once, so a caller cannot tell from
    // the return that the list was closed.
    async::startDetached(myModal(context, list, std::move(options)), QStringLiteral("categories"));
}

void openStockEditor(QWidget *context, DataService *state, stock_rules::Mode mode)
{
    auto *editor = new StockEditor(state, mode);
    MyModalOptions options;
    options.anchor = QStringLiteral("lager");
    // A short window scrolls to the keypad.
    options.isScrollable = true;
    async::startDetached(myModal(context, editor, std::move(options)), QStringLiteral("stock editor"));
}

} // namespace articles_menu
