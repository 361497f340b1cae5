/*
 * Maps route names to functions that build pages. table() pairs each name with builders, most of
 * which look their screen up in the catalog when the route is opened, not when the table is made.
 * install() gives a navigator that table plus a generated route, through which buildShell() makes
 * the home layout for the empty name. A wrongly typed argument to the shell or to the buyer form's
 * pane throws instead of being converted.
 */
#include "app/routes.h"

#include "ui/layouts/home_layout.h"
#include "ui/screens/help_page.h"
#include "ui/screens/screen_factories.h"

#include <stdexcept>

namespace routes {

namespace {

// The catalog and the name are captured by value, since the navigator calls the builder after this
// function has returned.
Navigator::Builder screen(const ScreenCatalogPtr &catalog, const QString &name, int ownBottomBarIndex = -1)
{
    return [catalog, name, ownBottomBarIndex](const QVariantMap &arguments) {
        ScreenArgs args;
        args.ownBottomBarIndex = ownBottomBarIndex;
        args.routeArguments = arguments;
        return screens::create(catalog.get(), name, args);
    };
}

bool isInteger(const QVariant &value)
{
    // The stored type is tested because toInt() would also convert: the text "2" or the double 2.0
    // is refused here.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<Navigator::Route> table(const ScreenCatalogPtr &catalog)
{
    // The third field is the builder for the pane; left empty, the route names no separate form
    // for it.
    return {
        {QStringLiteral("loading"), screen(catalog, screens::kLoader), {}},
        {QStringLiteral("login"), screen(catalog, screens::kLogin), {}},
        {QStringLiteral("intro"), screen(catalog, screens::kIntroPage), {}},
        {QStringLiteral("info"), screen(catalog, screens::kInfo, 3), {}},
        {QStringLiteral("reports"), screen(catalog, screens::kReports, 2), {}},
        {QStringLiteral("transactions"), screen(catalog, screens::kTransactions, 1), {}},
        {QStringLiteral("settings"), screen(catalog, screens::kSettings, 4), {}},
        {QStringLiteral("articles"), screen(catalog, screens::kArticles), {}},
        // In the pane the bare form, without the edit screen's own title bar.
        {QStringLiteral("articleForm"), screen(catalog, screens::kArticleEdit), screen(catalog, screens::kArticleForm)},
        {QStringLiteral("help"), [](const QVariantMap &) { return new HelpPage; }, {}},
        {QStringLiteral("clients"), screen(catalog, screens::kClients), {}},
        {QStringLiteral("clientsForm"), screen(catalog, screens::kClientEdit),
         [catalog](const QVariantMap &arguments) -> QWidget * {
             // A missing argument yields an invalid QVariant, so it throws just as the text "true"
             // does.
             if (arguments.value(QStringLiteral("isNewClient")).typeId() != QMetaType::Bool)
                 throw std::invalid_argument("the buyer form needs the truth value \"isNewClient\"");
             return screen(catalog, screens::kClientForm)(arguments);
         }},
        {QStringLiteral("cardPin"), screen(catalog, screens::kCardPin), {}},
    };
}

QStringList names()
{
    QStringList out;
    // An empty catalog is enough: the builders are made but not called.
    for (const Navigator::Route &route : table({}))
        out << route.name;
    return out;
}

QWidget *buildShell(const QString &name, const QVariantMap &arguments, const sales::Parts &sales,
                    const ScreenCatalogPtr &catalog)
{
    if (!name.isEmpty())
        return nullptr;
    // Stays empty for a missing or null argument, and HomeLayout then receives no index.
    std::optional<int> selectedIndex;
    if (arguments.contains(QStringLiteral("selectedIndex"))) {
        const QVariant value = arguments.value(QStringLiteral("selectedIndex"));
        if (!value.isNull()) {
            if (!isInteger(value))
                throw std::invalid_argument("the shell's \"selectedIndex\" must be an integer");
            selectedIndex = value.toInt();
        }
    }
    return new HomeLayout(selectedIndex, sales, catalog);
}

void install(Navigator *navigator, ScreenCatalogPtr catalog, sales::Parts sales)
{
    navigator->setRoutes(table(catalog));
    // The handler keeps its own sales parts and catalog pointer and passes them to each shell it
    // builds.
    navigator->setGeneratedRoute([catalog, sales = std::move(sales)](const QString &name, const QVariantMap &arguments) {
        return buildShell(name, arguments, sales, catalog);
    });
}

} // namespace routes
